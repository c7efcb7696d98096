#include "questbuilder.h"
#include "tempquest.h"
#include "testhelpers.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <map>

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

enum class Rights
{
    Own,
    /// For root, who writes anywhere, the program runs as nobody, so that a folder's rights hold.
    Unprivileged,
};

// The real program, run in `folder`.
ProgramRun virnquest(const QStringList& arguments, const QString& folder,
                     Rights rights = Rights::Own)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    if (rights == Rights::Unprivileged && ::geteuid() == 0) {
        process.setChildProcessModifier([] {
            constexpr uid_t kNobody = 65534;
            if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
                ::_exit(99);
        });
    }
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
    QFile file(dir.filePath("text.mdb"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("это не квест\n");
    file.close();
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

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Every file below `folder`, hidden ones too, with its bytes.
std::map<QString, QByteArray> filesIn(const QString& folder)
{
    std::map<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files[QDir(folder).relativeFilePath(path)] = virn::testing::fileBytes(path);
    }
    return files;
}

const char* const kTwoRooms = "- capt: Начало\n  hist: Дорога.\n  q1: Дальше\n  q2: non\n"
                              "  q3: non\n  q4: non\n  d1: end 2\n  d2: ''\n  d3: ''\n  d4: ''\n"
                              "  thing: non\n  dthing: ''\n- capt: Конец\n";

void demoQuest(const QString& folder)
{
    ASSERT_TRUE(QFile::copy(QStringLiteral(VIRN_DEMO_QUEST), folder + QStringLiteral("/data.mdb")));
}

// A folder "ro" that its owner may read but not write, and the top folder open to nobody.
void readOnlyFolder(const QString& folder)
{
    ASSERT_TRUE(QDir(folder).mkdir(QStringLiteral("ro")));
    const auto readable = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup |
                          QFile::ReadOther | QFile::ExeOther;
    ASSERT_TRUE(QFile::setPermissions(folder, readable | QFile::WriteOwner));
    ASSERT_TRUE(QFile::setPermissions(folder + QStringLiteral("/ro"), readable));
}

struct UsageCase
{
    const char* name;
    QStringList arguments;
    int status;
    const char* says; ///< on the standard error, or output for status 0
    void (*prepare)(const QString& folder) = nullptr;
    Rights rights = Rights::Own;
    bool writes = false; ///< otherwise no file of the folder may change
};

class Usage : public ::testing::TestWithParam<UsageCase>
{
};

TEST_P(Usage, ExitStatusAndRussianText)
{
    TempQuestDir dir;
    if (GetParam().prepare)
        GetParam().prepare(dir.path());
    const auto before = filesIn(dir.path());
    const ProgramRun run = virnquest(GetParam().arguments, dir.path(), GetParam().rights);
    EXPECT_EQ(run.status, GetParam().status) << run.err.toStdString();
    const QString text = GetParam().status == 0 ? run.out : run.err;
    EXPECT_TRUE(text.contains(QString::fromUtf8(GetParam().says))) << text.toStdString();
    if (!GetParam().writes) {
        EXPECT_EQ(filesIn(dir.path()), before) << "should change no file";
    }
    QFile::setPermissions(dir.path() + QStringLiteral("/ro"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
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
        UsageCase{"Version", {"--version"}, 0, "virnquest 1."},
        UsageCase{"HelpCommand", {"help"}, 0, "Команды:"},
        UsageCase{"HelpOfACommand", {"help", "map"}, 0, "--format=ВИД"},
        UsageCase{"HelpOfAnUnknownCommand", {"help", "play"}, 2, "неизвестная команда «play»"},
        UsageCase{"ExportIntoAReadOnlyFolder",
                  {"export", "-o", "ro/quest.yaml"},
                  2,
                  "virnquest export: не удается записать «ro/quest.yaml»: нет прав на запись в "
                  "папку «ro».",
                  [](const QString& folder) {
                      demoQuest(folder);
                      readOnlyFolder(folder);
                  },
                  Rights::Unprivileged},
        UsageCase{"ExportBelowAFile",
                  {"export", "-o", "data.mdb/quest.yaml"},
                  2,
                  "не удается записать «data.mdb/quest.yaml»: «data.mdb» — не папка, а файл.",
                  demoQuest},
        UsageCase{"ExportIntoAMissingFolder",
                  {"export", "-o", "нет/quest.yaml"},
                  2,
                  "не удается записать «нет/quest.yaml»: папки «нет» нет.",
                  demoQuest},
        UsageCase{"ConvertOfOurFormatDoesNothing",
                  {"convert"},
                  0,
                  "«data.mdb» уже в нашем формате: переводить нечего, ничего не записано.",
                  demoQuest},
        UsageCase{"ConvertOfOurFormatWritesNoOutput",
                  {"convert", "-o", "out.mdb"},
                  0,
                  "«data.mdb» уже в нашем формате",
                  demoQuest},
        UsageCase{"ImportIntoAReadOnlyFolderNamesTheTarget",
                  {"import", "quest.yaml", "-o", "ro/data.mdb"},
                  2,
                  "virnquest: ro/data.mdb: Ошибка выполнения '3051': Не удается записать в файл "
                  "«data.mdb»: нет прав на запись в папку.",
                  [](const QString& folder) {
                      writeFile(folder + QStringLiteral("/quest.yaml"), kTwoRooms);
                      readOnlyFolder(folder);
                  },
                  Rights::Unprivileged},
        UsageCase{"ImportSaysWhatItWrote",
                  {"import", "quest.yaml"},
                  0,
                  "data.mdb: 2 комнаты\n",
                  [](const QString& folder) {
                      writeFile(folder + QStringLiteral("/quest.yaml"), kTwoRooms);
                  },
                  Rights::Own,
                  true},
        UsageCase{"PlaytestOnAFolderNamesIt",
                  {"playtest", "квесты"},
                  2,
                  "virnquest: квесты: Ошибка выполнения '3343': Нераспознанный формат базы данных "
                  "«квесты»: это не обычный файл.",
                  [](const QString& folder) { QDir(folder).mkdir(QStringLiteral("квесты")); }},
        UsageCase{"UnclosedQuoteAtItsLine",
                  {"import", "quest.yaml"},
                  2,
                  "virnquest import: quest.yaml, строка 3: кавычка не закрыта в этой строке: "
                  "текст в кавычках тянется до строки 5",
                  [](const QString& folder) {
                      writeFile(folder + QStringLiteral("/quest.yaml"),
                                "- capt: Начало\n  q1: Дальше\n  d1: \"% 2\n  q2: non\n"
                                "  d2: msg \"Ой\"\n");
                  }},
        UsageCase{
            "EmptyQuestFile",
            {"check"},
            2,
            "virnquest: data.mdb: Ошибка выполнения '3343': Файл «data.mdb» пуст: в нём нет "
            "базы данных квеста.",
            [](const QString& folder) { writeFile(folder + QStringLiteral("/data.mdb"), {}); }},
        UsageCase{
            "EmptyQuestFilePlaytested",
            {"playtest", "пусто.mdb"},
            2,
            "Файл «пусто.mdb» пуст",
            [](const QString& folder) { writeFile(folder + QStringLiteral("/пусто.mdb"), {}); }},
        UsageCase{
            "EmptyText",
            {"import", "quest.yaml"},
            2,
            "virnquest import: quest.yaml: файл пуст, в нём нет ни одной комнаты",
            [](const QString& folder) { writeFile(folder + QStringLiteral("/quest.yaml"), {}); }},
        UsageCase{"NewWritesTheStarter",
                  {"new"},
                  0,
                  "quest.yaml: начало квеста",
                  nullptr,
                  Rights::Own,
                  true},
        UsageCase{"NewNeverReplacesAFile",
                  {"new", "мой.yaml"},
                  2,
                  "файл «мой.yaml» уже есть; чтобы заменить его, укажите --force",
                  [](const QString& folder) {
                      writeFile(folder + QStringLiteral("/мой.yaml"), "мои комнаты\n");
                  }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ProgramHelp, HelpCommandShowsWhatTheHelpOptionShows)
{
    TempQuestDir dir;
    EXPECT_EQ(virnquest({"help"}, dir.path()).out, virnquest({"--help"}, dir.path()).out);
    for (const char* command :
         {"new", "check", "rooms", "map", "playtest", "export", "import", "convert"}) {
        const ProgramRun help = virnquest({"help", command}, dir.path());
        const ProgramRun option = virnquest({command, "--help"}, dir.path());
        EXPECT_EQ(help.status, 0) << command;
        EXPECT_FALSE(help.out.isEmpty()) << command;
        EXPECT_EQ(help.out, option.out) << command;
    }
}

TEST(NewQuest, ImportedAndCheckedHasNoErrorNorWarning)
{
    TempQuestDir dir;
    ASSERT_EQ(virnquest({"new"}, dir.path()).status, 0);
    const ProgramRun import = virnquest({"import", "quest.yaml"}, dir.path());
    ASSERT_EQ(import.status, 0) << import.err.toStdString();
    const ProgramRun check = virnquest({"check", "--format=json"}, dir.path());
    EXPECT_EQ(check.status, 0) << check.out.toStdString();
    const QJsonObject report = QJsonDocument::fromJson(check.out.toUtf8()).object();
    EXPECT_EQ(report.value(QStringLiteral("errors")).toInt(-1), 0);
    EXPECT_EQ(report.value(QStringLiteral("warnings")).toInt(-1), 0);
    // Only the notes that name its endings: every quest that ends has them.
    for (const QJsonValue finding : report.value(QStringLiteral("findings")).toArray()) {
        EXPECT_EQ(finding.toObject().value(QStringLiteral("code")).toString(),
                  QStringLiteral("V023"))
            << finding.toObject().value(QStringLiteral("line")).toString().toStdString();
    }
    // Every command of the scripts, a hidden choice and a secret action are in it.
    const QString text = QString::fromUtf8(virn::testing::fileBytes(dir.filePath("quest.yaml")));
    for (const char* part :
         {"\"% ", "msg ", "rndm ", "rand ", "end ", ": non", "thing: посвистеть"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << part;
    EXPECT_EQ(virnquest({"new"}, dir.path()).status, 2); // should not replace it
    EXPECT_EQ(virnquest({"new", "--force"}, dir.path()).status, 0);
}
