#include "questbuilder.h"
#include "tempquest.h"
#include "testhelpers.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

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
ProgramRun
virnquest(const QStringList& arguments, const QString& folder, Rights rights = Rights::Own,
          const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.setProcessEnvironment(environment);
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

// The text of the one element `tag` of `page` whose start tag begins with `start`.
QByteArray elementText(const QByteArray& page, const QByteArray& start, const QByteArray& tag)
{
    const qsizetype from = page.indexOf(start);
    if (from < 0)
        return {};
    const qsizetype body = page.indexOf('>', from) + 1;
    return page.mid(body, page.indexOf("</" + tag + ">", body) - body);
}

QByteArray sha256Source(const QByteArray& text)
{
    return "'sha256-" + QCryptographicHash::hash(text, QCryptographicHash::Sha256).toBase64() + "'";
}

TEST_F(Program, PublishWritesOnePageBesideTheQuestNamedAfterItsFolder)
{
    RoomRow first;
    first.capt = QStringLiteral("</script><!-- «Ёлка» <img onerror=x>");
    first.choice(1, "Дальше", "% 2");
    dir.createQuest(insertRooms({first, RoomRow{}}));
    const ProgramRun run = virnquest({"publish"}, dir.path());
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    const QString name = QFileInfo(dir.path()).fileName() + QStringLiteral(".html");
    const QByteArray page = virn::testing::fileBytes(dir.filePath(name));
    EXPECT_TRUE(QFileInfo(dir.filePath(name)).permissions() & QFile::ReadOther);

    // Nothing loaded from elsewhere; the policy allows the inline style and script alone.
    EXPECT_FALSE(page.contains(" src=")) << "a script of its own file";
    EXPECT_FALSE(page.contains(" href="));
    const QByteArray style = elementText(page, "<style>", "style");
    const QByteArray script = elementText(page, "<script>", "script");
    ASSERT_FALSE(style.isEmpty());
    // One strict classic script, with no module syntax left.
    ASSERT_TRUE(script.startsWith("\"use strict\";")) << script.left(80).toStdString();
    EXPECT_FALSE(QString::fromUtf8(script).contains(
        QRegularExpression(QStringLiteral(R"(\b(import|export)\b)"))))
        << "module syntax is left in the script";
    const QByteArray policy = "default-src 'none'; script-src " + sha256Source(script) +
                              "; style-src " + sha256Source(style) + ";";
    EXPECT_TRUE(page.contains(policy)) << page.left(600).toStdString();
    EXPECT_FALSE(page.contains("unsafe-inline"));

    // The quest's texts stay inside its data elements: the page has its four elements only.
    EXPECT_EQ(page.count("</script>"), 3);
    EXPECT_EQ(page.count("<!--"), 0);
    const QByteArray data =
        elementText(page, "<script type=\"application/json\" id=\"quest\"", "script");
    EXPECT_TRUE(page.contains("id=\"quest-start\" data-sha256=\"" +
                              QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex() +
                              "\">"));
    EXPECT_TRUE(page.contains("<title>" + QFileInfo(dir.path()).fileName().toUtf8() + "</title>"));
    EXPECT_TRUE(data.startsWith("{\"v\":1,\"start\":1,")) << data.left(80).toStdString();
    EXPECT_TRUE(data.contains("«Ёлка»"));
}

TEST_F(Program, PublishReplacesAPageOnlyWithForce)
{
    dir.createQuest(insertRooms({RoomRow{}, RoomRow{}}));
    ASSERT_EQ(QFile::link(QStringLiteral("nowhere.html"), dir.filePath("dangling.html")), true);
    {
        QFile old(dir.filePath("page.html"));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    for (const char* output : {"page.html", "dangling.html"}) {
        const ProgramRun run = virnquest({"publish", "-o", output}, dir.path());
        EXPECT_EQ(run.status, 2) << output;
        EXPECT_TRUE(run.err.contains(QStringLiteral("уже есть; чтобы заменить его, укажите "
                                                    "--force")))
            << run.err.toStdString();
    }
    EXPECT_EQ(virn::testing::fileBytes(dir.filePath("page.html")), "old");
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("nowhere.html")));

    const ProgramRun forced =
        virnquest({"publish", "-o", "page.html", "--force", "--start", "2"}, dir.path());
    EXPECT_EQ(forced.status, 0) << forced.err.toStdString();
    EXPECT_TRUE(
        virn::testing::fileBytes(dir.filePath("page.html")).contains("{\"v\":1,\"start\":2,"));
    // Nothing is left beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 3);
}

TEST_F(Program, PublishNamesThePageAfterTheQuestFileBesideIt)
{
    dir.createQuest(insertRooms({RoomRow{}}));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("квесты")));
    ASSERT_TRUE(QFile::rename(dir.filePath(), dir.filePath("квесты/Лес.v2.mdb")));
    const ProgramRun run = virnquest({"publish", "квесты/Лес.v2.mdb"}, dir.path());
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("квесты/Лес.v2.html")));
}

TEST_F(Program, PublishOfAQuestWithoutRoomsStartsNowhereElse)
{
    dir.createQuest();
    const ProgramRun run = virnquest({"publish", "--start", "1"}, dir.path());
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(run.err.contains(QStringLiteral("в квесте нет комнат, начать с комнаты 1 нельзя")))
        << run.err.toStdString();
    // Without --start it is the page of an empty quest, as the player shows one.
    EXPECT_EQ(virnquest({"publish"}, dir.path()).status, 0);
}

TEST_F(Program, PublishIntoAMissingFolderSaysWhy)
{
    dir.createQuest(insertRooms({RoomRow{}}));
    const ProgramRun run = virnquest({"publish", "-o", "nofolder/page.html"}, dir.path());
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(run.err.contains(QStringLiteral("не удается записать «nofolder/page.html»: "
                                                "папки нет.")))
        << run.err.toStdString();
}

// preview opens the page through xdg-open: a stand-in on PATH notes what it was given.
TEST_F(Program, PreviewOpensATemporaryPageAndPrintsItsPath)
{
    dir.createQuest(insertRooms({RoomRow{}}));
    const QString bin = dir.filePath("bin");
    ASSERT_TRUE(QDir().mkpath(bin));
    {
        QFile opener(bin + QStringLiteral("/xdg-open"));
        ASSERT_TRUE(opener.open(QIODevice::WriteOnly));
        opener.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$OPENED\"\n");
        opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PATH"), bin + QStringLiteral(":/usr/bin:/bin"));
    environment.insert(QStringLiteral("OPENED"), dir.filePath("opened"));
    environment.insert(QStringLiteral("TMPDIR"), dir.path());
    const ProgramRun run =
        virnquest({"preview", "--start", "1"}, dir.path(), Rights::Own, environment);
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    const QString path = run.out.trimmed();
    EXPECT_TRUE(path.startsWith(dir.path() + QStringLiteral("/virnquest-"))) << path.toStdString();
    EXPECT_TRUE(path.endsWith(QStringLiteral(".html")));
    EXPECT_TRUE(virn::testing::fileBytes(path).contains("Content-Security-Policy"));
    for (int i = 0; i < 100 && !QFileInfo::exists(dir.filePath("opened")); ++i)
        ::usleep(50000);
    EXPECT_EQ(QString::fromUtf8(virn::testing::fileBytes(dir.filePath("opened"))).trimmed(), path);

    environment.insert(QStringLiteral("PATH"), dir.filePath("none"));
    const ProgramRun without = virnquest({"preview"}, dir.path(), Rights::Own, environment);
    EXPECT_EQ(without.status, 2);
    EXPECT_TRUE(without.err.contains(QStringLiteral("нет программы xdg-open")))
        << without.err.toStdString();
    EXPECT_TRUE(QFileInfo::exists(without.out.trimmed()));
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
        UsageCase{"StartNotANumber",
                  {"publish", "--start", "x"},
                  2,
                  "значение --start должно быть целым числом больше нуля, а не «x»"},
        UsageCase{"StartOutsideTheQuest",
                  {"publish", "--start", "16", VIRN_DEMO_QUEST},
                  2,
                  "комнаты 16 в квесте нет: номера комнат от 1 до 15"},
        UsageCase{"PreviewStartOutsideTheQuest",
                  {"preview", "--start=99", VIRN_DEMO_QUEST},
                  2,
                  "комнаты 99 в квесте нет"},
        UsageCase{"PublishTwoFiles", {"publish", "a.mdb", "b.mdb"}, 2, "больше одного файла"},
        UsageCase{"PublishMissingQuest", {"publish"}, 2, "Ошибка выполнения '3024'"},
        UsageCase{"PublishHelp", {"publish", "--help"}, 0, "--start=N"},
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
