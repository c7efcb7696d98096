#include "questbuilder.h"
#include "tempquest.h"
#include "testhelpers.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <sys/stat.h>
#include <unistd.h>

using virn::testing::insertRooms;
using virn::testing::RoomRow;
using virn::testing::TempQuestDir;

namespace {

struct ProgramRun
{
    int status = -1;
    QString out;
    QString err;
};

// The real program, run in `folder`.
ProgramRun virnquest(const QStringList& arguments, const QString& folder)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(QStringLiteral(VIRN_QUEST_PROGRAM), arguments);
    process.waitForFinished(120000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

class Program : public ::testing::Test
{
protected:
    void brokenQuest()
    {
        RoomRow first;
        first.choice(1, "Дальше", "end 2").choice(2, "Вниз", "msg \"Ой\"; % 40");
        dir.createQuest(insertRooms({first, RoomRow{}}));
    }

    TempQuestDir dir;
};

} // namespace

TEST_F(Program, CheckReportsAFaultAtItsRoomAndStatementWithStatus1)
{
    brokenQuest();
    const ProgramRun run = virnquest({"check"}, dir.path());
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.out.contains(QStringLiteral(
        "data.mdb: комната 1 (ID 1), d2, оператор 2: ошибка V003: «% 40» ведёт в комнату 40, а "
        "в квесте 2 комнаты;")))
        << run.out.toStdString();
    EXPECT_TRUE(run.out.endsWith(
        QStringLiteral("data.mdb: комнат: 2, ошибок: 1, предупреждений: 0, замечаний: 1\n")));
}

TEST_F(Program, CheckAsJson)
{
    brokenQuest();
    const ProgramRun run = virnquest({"check", "--format=json", "data.mdb"}, dir.path());
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.out.contains(QStringLiteral("\"code\": \"V003\""))) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("\"statement\": 2")));
    EXPECT_TRUE(run.out.contains(QStringLiteral("\"errors\": 1")));
}

TEST_F(Program, DemoQuestChecksWithStatus0)
{
    const ProgramRun run = virnquest({"check", QStringLiteral(VIRN_DEMO_QUEST)}, dir.path());
    EXPECT_EQ(run.status, 0) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("ошибок: 0")));
}

TEST_F(Program, RoomsListsNumbersChoicesAndEndings)
{
    brokenQuest();
    const ProgramRun run = virnquest({"rooms"}, dir.path());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out.toStdString(), "1. Комната (ID 1)\n"
                                     "   1) «Дальше» → 2, конец игры\n"
                                     "   2) «Вниз» — игрок остаётся в комнате\n"
                                     "2. Комната (ID 2) — концовка\n");
}

TEST_F(Program, MapWritesSvgAndNeverTheQuestFile)
{
    brokenQuest();
    const QByteArray quest = virn::testing::fileBytes(dir.filePath());
    const ProgramRun run = virnquest({"map", "-o", "map.svg"}, dir.path());
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    const QByteArray svg = virn::testing::fileBytes(dir.filePath("map.svg"));
    EXPECT_TRUE(svg.contains("<svg"));
    EXPECT_TRUE(svg.contains("1. Комната"));
    EXPECT_EQ(virnquest({"map", "-o", "data.mdb"}, dir.path()).status, 2);
    EXPECT_EQ(virn::testing::fileBytes(dir.filePath()), quest);
}

TEST_F(Program, MissingFileEndsWithThePlayersReportAndStatus2)
{
    const ProgramRun run = virnquest({"check"}, dir.path());
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err.toStdString(),
              "virnquest: data.mdb: Ошибка выполнения '3024': Не удается найти файл «data.mdb».\n");
}

TEST_F(Program, FileThatIsNoQuestEndsWithStatus2)
{
    virn::testing::writeFile(dir.filePath("text.mdb"), "это не квест\n");
    const ProgramRun run = virnquest({"map", "text.mdb"}, dir.path());
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(run.err.contains(QStringLiteral("Ошибка выполнения '3343'")))
        << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty());
}

TEST_F(Program, PipeNamedLikeTheQuestEndsWithStatus2AtOnce)
{
    // A real FIFO: opening it for reading would wait for a writer forever.
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath()).constData(), 0600), 0);
    const ProgramRun run = virnquest({"check"}, dir.path());
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(run.err.contains(QStringLiteral("это не файл квеста"))) << run.err.toStdString();
}

TEST_F(Program, FolderNamedLikeTheQuestEndsWithStatus2)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("data.mdb")));
    const ProgramRun run = virnquest({"rooms"}, dir.path());
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(run.err.contains(QStringLiteral("Ошибка выполнения '3343'")))
        << run.err.toStdString();
}

struct UsageCase
{
    const char* name;
    QStringList arguments;
    int status;
    const char* says; ///< on the standard error, or output for status 0
};

class Usage : public ::testing::TestWithParam<UsageCase>
{
};

TEST_P(Usage, ExitStatusAndRussianText)
{
    TempQuestDir dir;
    const ProgramRun run = virnquest(GetParam().arguments, dir.path());
    EXPECT_EQ(run.status, GetParam().status);
    const QString text = GetParam().status == 0 ? run.out : run.err;
    EXPECT_TRUE(text.contains(QString::fromUtf8(GetParam().says))) << text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    CommandLines, Usage,
    ::testing::Values(
        UsageCase{"NoCommand", {}, 2, "не указана команда"},
        UsageCase{"UnknownCommand", {"play"}, 2, "неизвестная команда «play»"},
        UsageCase{"UnknownOption", {"check", "--fast"}, 2, "неизвестный параметр «--fast»"},
        UsageCase{"UnknownFormat", {"check", "--format=xml"}, 2, "вид вывода «xml» неизвестен"},
        UsageCase{"MapFormat", {"map", "--format=png"}, 2, "вид карты «png» неизвестен"},
        UsageCase{"MissingValue", {"map", "-o"}, 2, "не указано значение"},
        UsageCase{"TwoFiles", {"rooms", "a.mdb", "b.mdb"}, 2, "больше одного файла"},
        UsageCase{"SemicolonInName", {"check", "a;b.mdb"}, 2, "не может содержать «;»"},
        UsageCase{"Help", {"--help"}, 0, "Команды:"},
        UsageCase{"CommandHelp", {"map", "--help"}, 0, "--format=ВИД"},
        UsageCase{"Version", {"--version"}, 0, "virnquest 1."}),
    [](const auto& info) { return std::string(info.param.name); });
