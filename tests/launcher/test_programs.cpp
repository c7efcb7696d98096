// Starting the player and the editor for real: stand-in programs (shell scripts found in
// PATH) record the folder they were started in and what data.mdb is there.
#include "launcherapp.h"
#include "programs.h"
#include "questlibrary.h"

#include "launchertesting.h"
#include "standintest.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

using namespace virn::launcher;
using namespace virn::testing;

namespace {

// Adds to StandInTest a log file whose path the scripts receive as VIRN_TEST_LOG.
class ProgramsTest : public StandInTest
{
protected:
    void SetUp() override
    {
        StandInTest::SetUp();
        setForStandIns("VIRN_TEST_LOG", log());
    }

    QString log() const { return path("log.txt"); }

    // A stand-in for `program`: it writes its working folder and where its data.mdb leads.
    void standIn(const QString& program, int exitStatus = 0)
    {
        // The script writes to a .tmp file and then moves it, so record() never reads a
        // half-written log; readlink prints data.mdb's target, or "file" when data.mdb is no link.
        writeStandIn(program,
                     QStringLiteral("#!/bin/sh\n"
                                    "{ echo \"$0\"; pwd; readlink data.mdb || echo file; } "
                                    "> \"$VIRN_TEST_LOG.tmp\"\n"
                                    "mv \"$VIRN_TEST_LOG.tmp\" \"$VIRN_TEST_LOG\"\n"
                                    "exit %1\n")
                         .arg(exitStatus)
                         .toUtf8());
    }

    // The stand-in's record: its program, its working folder, its data.mdb's link target.
    QStringList record(int waitMs = 0) const
    {
        // With waitMs 0 the loop checks only once; the log is then read as lines, empty if it was
        // never written.
        QDeadlineTimer deadline(waitMs);
        while (!QFile::exists(log()) && !deadline.hasExpired())
            QThread::msleep(20);
        return QString::fromUtf8(fileBytes(log())).split('\n', Qt::SkipEmptyParts);
    }
};

TEST_F(ProgramsTest, ProgramsAreFoundInPathAndStartedInTheQuestFolder)
{
    standIn(kEditor);
    makeQuest(path("квест"), {"Начало"});
    // findProgram gives the full path in bin(), the folder the scripts are written to.
    EXPECT_EQ(findProgram(kEditor), QDir(bin()).filePath(kEditor));
    SystemPrograms().start(kEditor, path("квест"), {});
    // "file": the quest folder's own data.mdb is a plain file, so the editor starts there with no
    // link.
    EXPECT_EQ(record(10000), QStringList({QDir(bin()).filePath(kEditor), path("квест"), "file"}));
}

// The launcher knows whether the editor it started still runs: a real process, followed after
// the launcher has let it go.
TEST_F(ProgramsTest, AStartedProgramIsFollowedUntilItEnds)
{
    // This script touches the log and then loops until the file named by its first argument
    // exists.
    writeStandIn(kEditor, "#!/bin/sh\n"
                          "touch \"$VIRN_TEST_LOG\"\n"
                          "while [ ! -e \"$1\" ]; do sleep 0.05; done\n");
    const QString release = path("release");
    // The release path is passed as the program's argument.
    const std::unique_ptr<Started> editor = SystemPrograms().start(kEditor, temp.path(), {release});
    ASSERT_NE(editor, nullptr);
    // Waits for the log, so running() is checked once the script has started.
    record(10000); // it has started
    EXPECT_TRUE(editor->running());

    writeFile(release, "");
    QDeadlineTimer deadline(10000);
    while (editor->running() && !deadline.hasExpired())
        QThread::msleep(20);
    EXPECT_FALSE(editor->running()) << "ended";
}

TEST_F(ProgramsTest, AMissingProgramIsReportedInRussian)
{
    // Only bin() is searched, and no player script was written there.
    qputenv("PATH", QFile::encodeName(bin()));
    EXPECT_TRUE(findProgram(kPlayer).isEmpty());
    try {
        SystemPrograms().start(kPlayer, temp.path(), {});
        // Reached only if start did not throw.
        ADD_FAILURE() << "started";
    } catch (const LauncherError& error) {
        EXPECT_TRUE(error.message().startsWith("Не найдена программа «virn»"));
    }
}

TEST_F(ProgramsTest, AFileOfAnotherNameIsPlayedThroughALinkThatLastsWhileThePlayerRuns)
{
    // The script exits with status 3.
    standIn(kPlayer, 3);
    makeQuestFile(path("загрузки/квест.mdb"), {"Начало"});
    const FileState before = FileState::of(path("загрузки/квест.mdb"));

    EXPECT_EQ(playFile(path("загрузки/квест.mdb")), 3) << "the player's exit status";
    // Read with no wait: playFile returns once the player has ended, so the log is already there.
    const QStringList seen = record();
    ASSERT_EQ(seen.size(), 3);
    // The working folder is a different, temporary one; its data.mdb links to the file's canonical
    // path, and the folder is removed after the player ends.
    EXPECT_NE(seen[1], path("загрузки")) << "a private folder";
    EXPECT_EQ(seen[2], QFileInfo(path("загрузки/квест.mdb")).canonicalFilePath());
    EXPECT_FALSE(QFileInfo::exists(seen[1])) << "removed once the player has ended";
    EXPECT_EQ(FileState::of(path("загрузки/квест.mdb")), before);
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(ProgramsTest, ADataMdbIsPlayedInPlace)
{
    standIn(kPlayer);
    makeQuest(path("квест"), {"Начало"});
    EXPECT_EQ(playFile(path("квест/data.mdb")), 0);
    EXPECT_EQ(record(10000), QStringList({QDir(bin()).filePath(kPlayer), path("квест"), "file"}));
}

TEST_F(ProgramsTest, AFileThatIsNoQuestGetsAMessageAndNoPlayer)
{
    standIn(kPlayer);
    writeFile(path("письмо.txt"), "Привет!\n");
    makeFifo(path("канал"));
    for (const char* name : {"письмо.txt", "канал"}) {
        SCOPED_TRACE(name);
        messages.clear();
        const FileState before = FileState::of(path(name));
        // A non-quest file returns 1, gives one message naming it, and is left unchanged.
        EXPECT_EQ(playFile(path(name)), 1);
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages[0].contains(QString::fromUtf8(name))) << messages[0].toStdString();
        EXPECT_EQ(FileState::of(path(name)), before);
    }
    EXPECT_TRUE(record().isEmpty()) << "the player was never started";
}

} // namespace
