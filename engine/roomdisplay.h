#pragma once

#include "playerview.h"
#include "queststore.h"

namespace virn {

/// Whether a choice with this caption is shown: every caption but exactly "non".
bool showsChoice(QStringView caption);
/// Whether a room offers the choice whose caption field is `caption`: the field is no null
/// (which the display cannot read) and its text is shown.
bool offersChoice(const NullableText& caption);
/// Whether a room whose secret action field is `thing` has a secret action that Go can run:
/// every text does, "non" and the empty text included (Go compares curThing like a caption);
/// a null stops the display before the room is shown.
bool hasSecretAction(const NullableText& thing);

/// Puts the room under the store's cursor on the view. None of these catches an error: a
/// failed read stops the display at that step and the steps before it stay done.
class RoomDisplay
{
public:
    RoomDisplay(QuestStore& store, PlayerView& view);

    /// The first display at start: nothing at BOF or EOF; title "Virn 1.0-" + capt; choices
    /// 2 to 4 that are "non" or null are hidden and keep their caption; action text and
    /// selection untouched.
    void FirstDisplay();
    /// Shows the room under the cursor: nothing at EOF (BOF is not tested, so its first read
    /// fails there); title "Virn 1.0b-" + capt; every choice set and shown or hidden; action
    /// text set to choice 1's caption and choice 1 selected.
    void ShowRoom();
    /// MoveFirst, Move by n - 1 (without overflow), ShowRoom.
    void GoToRoom(qint16 n);

    /// The secret action of the room last shown; empty until a room is shown.
    const QString& curThing() const { return m_curThing; }

private:
    QuestStore& m_store;
    PlayerView& m_view;
    QString m_curThing;
};

} // namespace virn
