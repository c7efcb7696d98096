#pragma once

#include "playtestreport.h"

#include <functional>

// Automatic random play of a quest through the real engine.
namespace virn::playtest {

/// Plays `options.games` games of the quest file at `path`; `progress` is told after each
/// game. Raises the run-time errors the player raises for a file it cannot open.
Report play(const QString& path, const Options& options,
            const std::function<void(qint64)>& progress = {});

} // namespace virn::playtest
