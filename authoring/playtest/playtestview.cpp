/*
 * Snapshots the window's fields into a State and hashes it, so the play loop can spot a repeated
 * state in a QHash.
 */
#include "playtestview.h"

#include <QHashFunctions>

namespace virn::playtest {

PlaytestView::State PlaytestView::state(int room, const QString& thing) const
{
    return {room, title, action, thing, captions, shown, actionVisible, goEnabled};
}

size_t qHash(const PlaytestView::State& state, size_t seed)
{
    // Packs the four shown flags and the two control flags into one number. For example, shown
    // {1,0,1,1} with the action visible and Go disabled gives 11 * 4 + 2 = 46.
    size_t flags = 0;
    for (const bool shown : state.shown)
        flags = flags * 2 + (shown ? 1 : 0);
    flags = flags * 4 + (state.actionVisible ? 2 : 0) + (state.goEnabled ? 1 : 0);
    return qHashMulti(seed, state.room, state.title, state.action, state.thing, state.captions[0],
                      state.captions[1], state.captions[2], state.captions[3], flags);
}

} // namespace virn::playtest
