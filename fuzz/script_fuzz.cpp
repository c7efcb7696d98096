// Feeds arbitrary text to the script tokenizer and to RunScript over a small quest. Run-time
// errors are the scripts' expected way to fail; anything else (a crash, a hang, a sanitizer
// report) is a fault.
#include "questtable.h"
#include "recordingview.h"
#include "runtimeerror.h"
#include "textf.h"

#include <SQLiteCpp/Database.h>

#include <QDir>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

struct World
{
    QTemporaryDir dir;
    std::unique_ptr<virn::testing::GameFixture> game;

    World()
    {
        const QString previous = QDir::currentPath();
        QDir::setCurrent(dir.path());
        virn::questtable::createQuestFile(dir.filePath("data.mdb"));
        SQLite::Database db(dir.filePath("data.mdb").toStdString(), SQLite::OPEN_READWRITE);
        db.exec("INSERT INTO virn (capt, hist, q1, q2, q3, q4, d1, d2, d3, d4, thing, dthing) "
                "VALUES ('a', 'h', 'x', 'non', 'z', NULL, '% 2', '', '', '', 't', ''),"
                "('b', 'h2', 'non', 'y', 'non', 'non', '% 1', '', '', '', 'non', ''),"
                "('c', NULL, 'x', 'y', 'z', 'w', '', '', '', '', 't', '')");
        game = std::make_unique<virn::testing::GameFixture>();
        game->game.StartGame();
        QDir::setCurrent(previous);
    }
};

// The quest's folder is the working directory only while an input runs, so that the fuzzer's
// own relative paths stay valid.
struct InQuestFolder
{
    QString previous = QDir::currentPath();
    explicit InQuestFolder(const QTemporaryDir& dir) { QDir::setCurrent(dir.path()); }
    ~InQuestFolder() { QDir::setCurrent(previous); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static World world;
    const InQuestFolder inQuestFolder(world.dir);
    const QString script =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    try {
        const qint16 separators = virn::CountSeparators(script);
        for (qint16 i = -1; i <= separators + 1 && i < 64; ++i)
            virn::ParseStatement(i, script);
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
