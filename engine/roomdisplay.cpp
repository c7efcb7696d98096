#include "roomdisplay.h"

#include "questtable.h"

namespace virn {

namespace {

// The two displays use different prefixes on purpose: room 1 reads "Virn 1.0-" at start and
// "Virn 1.0b-" after a new game.
const QString kFirstTitlePrefix = QStringLiteral("Virn 1.0-");
const QString kTitlePrefix = QStringLiteral("Virn 1.0b-");

QString choiceField(int n)
{
    return QStringLiteral("q%1").arg(n);
}

} // namespace

RoomDisplay::RoomDisplay(QuestStore& store, PlayerView& view) : m_store(store), m_view(view) {}

void RoomDisplay::FirstDisplay()
{
    if (m_store.Eof() || m_store.Bof())
        return;
    m_view.SetStory(asText(m_store.FieldValue(QStringLiteral("hist"))));
    m_view.SetTitle(appendTo(kFirstTitlePrefix, m_store.FieldValue(QStringLiteral("capt"))));
    // Choice 1 is never hidden here, even when it is "non".
    m_view.SetChoiceCaption(1, asText(m_store.FieldValue(choiceField(1))));
    for (int n = 2; n <= 4; ++n) {
        // A null never differs from "non": such a choice is hidden without an error.
        const NullableText caption = m_store.FieldValue(choiceField(n));
        if (caption && *caption != questtable::kNoChoice)
            m_view.SetChoiceCaption(n, *caption);
        else
            m_view.SetChoiceVisible(n, false);
    }
    m_curThing = asText(m_store.FieldValue(QStringLiteral("thing")));
}

void RoomDisplay::ShowRoom()
{
    if (m_store.Eof())
        return;
    m_view.SetStory(asText(m_store.FieldValue(QStringLiteral("hist"))));
    m_view.SetTitle(appendTo(kTitlePrefix, m_store.FieldValue(QStringLiteral("capt"))));
    for (int n = 1; n <= 4; ++n) {
        m_view.SetChoiceCaption(n, asText(m_store.FieldValue(choiceField(n))));
        m_view.SetChoiceVisible(n, m_view.GetChoiceCaption(n) != questtable::kNoChoice);
    }
    m_curThing = asText(m_store.FieldValue(QStringLiteral("thing")));
    // Also when choice 1 is hidden: the action box then holds "non".
    m_view.SetActionText(m_view.GetChoiceCaption(1));
    m_view.SelectChoice(1);
}

void RoomDisplay::GoToRoom(qint16 n)
{
    m_store.MoveFirst();
    m_store.Move(static_cast<qint32>(n) - 1);
    ShowRoom();
}

} // namespace virn
