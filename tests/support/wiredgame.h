#pragma once

#include "game.h"

namespace virn::testing {

/// A game wired to a view and a generator as the main window wires it: the view's click on a
/// choice comes back as PickChoice.
template <typename View, typename Random> struct WiredGame
{
    View view;
    Random random;
    Game game{view, random};

    WiredGame()
    {
        view.onClick = [this](int n) { game.PickChoice(n); };
    }
};

} // namespace virn::testing
