// The editor's lock across launcher processes, for real: the launcher that runs the editor
// (the built virn-launcher with a stand-in editor found in PATH) holds the quest's lock, which
// a launcher window sees; the lock of a launcher that was killed is stale and taken over.
#include "editorlock.h"
#include "launcherapp.h"
#include "launcherwindow.h"
#include "programs.h"

#include "launcherwindowtesting.h"
#include "standintest.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <fcntl.h>
#include <unistd.h>

using namespace virn::launcher;
using namespace virn::testing;

namespace {

class EditorLockTest : public StandInTest
{
protected:
    void SetUp() override
    {
        StandInTest::SetUp();
        if (HasFatalFailure())
            return;
        makeQuest(quest(), {"Первая комната"});
        // The stand-in editor says it has started, then waits until the test lets it go.
        ASSERT_EQ(::mkfifo(QFile::encodeName(release()).constData(), 0600), 0);
        writeStandIn("Virnedit", "#!/bin/sh\necho started\nread line < \"$VIRN_TEST_RELEASE\"\n");
        setForStandIns("VIRN_TEST_RELEASE", release());
    }
    void TearDown() override
    {
        window.reset();
        for (auto& holder : holders) {
            if (holder->state() != QProcess::NotRunning)
                holder->kill();
            holder->waitForFinished();
        }
        letEditorsGo();
        StandInTest::TearDown();
    }

    QString quest() const { return path("quests/Мой квест"); }
    QString release() const { return path("release"); }
    QString lockFile() const { return QDir(quest()).filePath(kEditorLockFile); }

    // The launcher that runs the editor on the quest, started as a launcher window starts it;
    // returns once its editor runs.
    QProcess& startHolder()
    {
        holders.push_back(std::make_unique<QProcess>());
        QProcess& holder = *holders.back();
        holder.setProgram(QStringLiteral(VIRN_LAUNCHER_PROGRAM));
        holder.setArguments({kRunEditorOption});
        holder.setWorkingDirectory(quest());
        holder.setProcessChannelMode(QProcess::SeparateChannels);
        holder.start();
        EXPECT_TRUE(holder.waitForStarted());
        EXPECT_TRUE(holder.waitForReadyRead(30000)) << "the editor never started";
        EXPECT_EQ(holder.readAllStandardOutput(), "started\n");
        return holder;
    }
    // Lets the stand-in editor that waits (or is about to) end.
    void letEditorGo()
    {
        // Opened without O_NONBLOCK, this waits for the editor to open its end.
        QFile fifo(release());
        ASSERT_TRUE(fifo.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        ASSERT_EQ(fifo.write("\n"), 1);
    }
    // Ends every stand-in editor that still waits.
    void letEditorsGo()
    {
        for (;;) {
            const int fd = ::open(QFile::encodeName(release()).constData(), O_WRONLY | O_NONBLOCK);
            if (fd < 0)
                return; // nobody reads: none waits
            const bool written = ::write(fd, "\n", 1) == 1;
            ::close(fd);
            if (!written)
                return;
        }
    }

    LauncherWindow& openWindow()
    {
        window = std::make_unique<LauncherWindow>(programs, path("quests"), path("installed"));
        EXPECT_TRUE(window->selectQuest(quest()));
        return *window;
    }

    RecordingPrograms programs;
    std::unique_ptr<LauncherWindow> window;
    std::vector<std::unique_ptr<QProcess>> holders;
};

TEST_F(EditorLockTest, AQuestOpenUnderAnotherLauncherIsNotOpenedAgain)
{
    QProcess& holder = startHolder();
    EXPECT_TRUE(EditorLock::isHeld(quest()));
    // An hour-old lock of a running launcher still holds: an author may edit for hours.
    QFile lock(lockFile());
    ASSERT_TRUE(lock.open(QIODevice::ReadWrite));
    ASSERT_TRUE(lock.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                                 QFileDevice::FileModificationTime));
    lock.close();
    EXPECT_TRUE(EditorLock::isHeld(quest()));

    LauncherWindow& w = openWindow();
    w.edit();
    w.renameCurrent("Другое");
    EXPECT_TRUE(programs.started.isEmpty());
    ASSERT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages[0].startsWith("Квест «Первая комната» (папка «Мой квест») уже открыт в "
                                       "редакторе"))
        << messages[0].toStdString();
    EXPECT_TRUE(messages[1].contains("Закройте редактор, чтобы переименовать"));
    EXPECT_TRUE(QFileInfo(quest()).isDir());

    // A second launcher asked to run the editor there says so and starts none.
    messages.clear();
    EXPECT_EQ(runEditor(quest()), 1);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains("уже открыт в редакторе"));

    // Once the editor has ended, its launcher gives the lock up.
    letEditorGo();
    ASSERT_TRUE(holder.waitForFinished(30000));
    EXPECT_EQ(holder.exitCode(), 0);
    EXPECT_FALSE(QFileInfo::exists(lockFile()));
    EXPECT_FALSE(EditorLock::isHeld(quest()));
    messages.clear();
    w.edit();
    EXPECT_EQ(programs.started, QStringList("virn-launcher --run-editor in " + quest()));
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(EditorLockTest, TheLockOfALauncherThatWasKilledIsStaleAndTakenOver)
{
    QProcess& holder = startHolder();
    holder.kill();
    ASSERT_TRUE(holder.waitForFinished(30000));
    ASSERT_TRUE(QFileInfo::exists(lockFile())) << "left behind";
    // Its editor may still run, but nothing holds the lock any more.
    LauncherWindow& w = openWindow();
    w.edit();
    EXPECT_EQ(programs.started, QStringList("virn-launcher --run-editor in " + quest()));
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();

    // A real launcher takes the stale lock over and runs the editor.
    letEditorGo();
    QProcess& next = startHolder();
    EXPECT_TRUE(EditorLock::isHeld(quest()));
    letEditorGo();
    ASSERT_TRUE(next.waitForFinished(30000));
    EXPECT_FALSE(EditorLock::isHeld(quest()));
}

} // namespace
