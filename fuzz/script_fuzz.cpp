// Feeds arbitrary text to the script tokenizer and to RunScript over a small quest. Run-time
// errors are the scripts' expected way to fail; anything else (a crash, a hang, a sanitizer
// report) is a fault.
#include "recordingview.h"
#include "runtimeerror.h"
#include "tempquest.h"
#include "textf.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

struct World
{
    virn::testing::TempQuestDir dir{virn::testing::TempQuestDir::Entry::StayOut};
    std::unique_ptr<virn::testing::GameFixture> game;

    World()
    {
        dir.createQuest(
            "INSERT INTO virn (capt, hist, q1, q2, q3, q4, d1, d2, d3, d4, thing, dthing) "
            "VALUES ('a', 'h', 'x', 'non', 'z', NULL, '% 2', '', '', '', 't', ''),"
            "('b', 'h2', 'non', 'y', 'non', 'non', '% 1', '', '', '', 'non', ''),"
            "('c', NULL, 'x', 'y', 'z', 'w', '', '', '', '', 't', '')");
        const virn::testing::CurrentFolder inQuestFolder(dir.path());
        game = std::make_unique<virn::testing::GameFixture>();
        game->game.StartGame();
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static World world;
    // The quest's folder is the working directory only while an input runs, so that the
    // fuzzer's own relative paths stay valid.
    const virn::testing::CurrentFolder inQuestFolder(world.dir.path());
    const QString script =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    try {
        // Walking the statement starts finds what ParseStatement finds by counting.
        const qint16 separators = virn::CountSeparators(script);
        qsizetype start = 0;
        for (qint16 i = -1; i <= separators + 1 && i < 64; ++i) {
            const virn::StatementParts parts = virn::ParseStatement(i, script);
            if (i > 0)
                start = virn::nextStatementStart(script, start);
            if (i >= 0 && virn::statementAt(script, start) != parts)
                __builtin_trap();
        }
        virn::SplitAlternatives(script);
    } catch (const virn::RuntimeError&) {
    }

    auto& f = *world.game;
    f.view.calls.clear();
    f.view.messages.clear();
    f.random.draws = {size % 2 ? 0.75f : 0.25f, 0.6f, 0.1f};
    try {
        f.game.NewGame();
        f.game.RunScript(script);
    } catch (const virn::RuntimeError&) {
    }
    return 0;
}
