#include "roomdisplay.h"

#include "questtable.h"
#include "runtimeerror.h"

namespace virn {

namespace {

// The two displays use different prefixes on purpose: room 1 reads "Virn 1.0-" at start and
// "Virn 1.0b-" after a new game.
const QString kFirstTitlePrefix = QStringLiteral("Virn 1.0-");
const QString kTitlePrefix = QStringLiteral("Virn 1.0b-");

// The fields that a display shows, read from the file in one read of the current row. When the
// table lacks one of them, each is read as its step comes, so that the steps before the
// unknown field stay done, as they would with a read per field.
class ShownFields
{
public:
    explicit ShownFields(QuestStore& store) : m_store(store)
    {
        try {
            m_values = store.FieldValues(names());
        } catch (const RuntimeError& e) {
            if (e.number() != err::kItemNotFound)
                throw;
        }
    }

    NullableText hist() const { return value(0); }
    NullableText capt() const { return value(1); }
    /// Choice n, 1 to 4.
    NullableText caption(int n) const { return value(1 + n); }
    NullableText thing() const { return value(6); }

private:
    static const QStringList& names()
    {
        static const QStringList fields = {QStringLiteral("hist"), QStringLiteral("capt"),
                                           QStringLiteral("q1"),   QStringLiteral("q2"),
                                           QStringLiteral("q3"),   QStringLiteral("q4"),
                                           QStringLiteral("thing")};
        return fields;
    }

    NullableText value(int index) const
    {
        if (m_values.empty())
            return m_store.FieldValue(names().at(index));
        return m_values[static_cast<size_t>(index)];
    }

    QuestStore& m_store;
    std::vector<NullableText> m_values;
};

} // namespace

bool showsChoice(QStringView caption)
{
    return caption != questtable::kNoChoice;
}

bool offersChoice(const NullableText& caption)
{
    return caption && showsChoice(*caption);
}

bool hasSecretAction(const NullableText& thing)
{
    return thing.has_value();
}

RoomDisplay::RoomDisplay(QuestStore& store, PlayerView& view) : m_store(store), m_view(view) {}

void RoomDisplay::FirstDisplay()
{
    if (m_store.Eof() || m_store.Bof())
        return;
    const ShownFields room(m_store);
    m_view.SetStory(asText(room.hist()));
    m_view.SetTitle(appendTo(kFirstTitlePrefix, room.capt()));
    // Choice 1 is never hidden here, even when it is "non".
    m_view.SetChoiceCaption(1, asText(room.caption(1)));
    for (int n = 2; n <= 4; ++n) {
        // A null never differs from "non": such a choice is hidden without an error.
        const NullableText caption = room.caption(n);
        if (offersChoice(caption))
            m_view.SetChoiceCaption(n, *caption);
        else
            m_view.SetChoiceVisible(n, false);
    }
    m_curThing = asText(room.thing());
}

void RoomDisplay::ShowRoom()
{
    if (m_store.Eof())
        return;
    const ShownFields room(m_store);
    m_view.SetStory(asText(room.hist()));
    m_view.SetTitle(appendTo(kTitlePrefix, room.capt()));
    for (int n = 1; n <= 4; ++n) {
        m_view.SetChoiceCaption(n, asText(room.caption(n)));
        m_view.SetChoiceVisible(n, showsChoice(m_view.GetChoiceCaption(n)));
    }
    m_curThing = asText(room.thing());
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
