/*
 * Plays up to the requested number of games of one quest file through a GameLoop that fills the
 * returned Report, calling progress after each finished game.
 */
#include "playtest.h"

#include "playtestloop.h"
#include "playtestquest.h"

namespace virn::playtest {

Report play(const QString& path, const Options& options,
            const std::function<void(qint64)>& progress)
{
    Report report;
    report.file = path;
    report.options = options;
    PlaytestQuest quest(path);
    GameLoop loop(report, options, quest);
    for (qint64 g = 0; g < options.games; ++g) {
        // A false result stops the run early, and finish below still runs.
        if (!loop.playGame())
            break;
        if (progress)
            progress(g + 1);
    }
    loop.finish();
    return report;
}

} // namespace virn::playtest
