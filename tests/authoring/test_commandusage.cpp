/*
 * Runs the virnquest program with each case's arguments in a fresh temporary folder, which a
 * callback may first fill with files, and checks the exit status and that an expected piece of
 * Russian text appears on the standard error, or on the output when the status is 0. Every file of
 * the folder is read before and after the run, so a case not marked as writing fails if any file
 * changes, appears or disappears. Status 2 goes with wrong command lines and with files that
 * cannot be read or written, 0 with help, the version and the commands that succeed.
 */
#include "tempquest.h"
#include "testhelpers.h"
#include "virnquestrun.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <map>

using virn::testing::ProgramRun;
using virn::testing::Rights;
using virn::testing::TempQuestDir;
using virn::testing::virnquest;

namespace {

// ASSERT inside this void helper only returns from the helper, so a failed write is reported but
// the test goes on to run the program.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // write returns how many bytes went out, so a short write fails here as well as a failed one.
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Every file below `folder`, hidden ones too, with its bytes.
std::map<QString, QByteArray> filesIn(const QString& folder)
{
    // Keys are paths relative to the folder, which lets the maps from before and after a run be
    // compared directly.
    std::map<QString, QByteArray> files;
    // Hidden and system files are read too, so a leftover hidden file written by the program also
    // counts as a change.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files[QDir(folder).relativeFilePath(path)] = virn::testing::fileBytes(path);
    }
    return files;
}

// The first room ends the game with "end 2", its other choices are "non" with empty scripts, and
// the second room has only a title, which makes two rooms, as ImportSaysWhatItWrote expects.
const char* const kTwoRooms = "- capt: Начало\n  hist: Дорога.\n  q1: Дальше\n  q2: non\n"
                              "  q3: non\n  q4: non\n  d1: end 2\n  d2: ''\n  d3: ''\n  d4: ''\n"
                              "  thing: non\n  dthing: ''\n- capt: Конец\n";

// Cases that give no quest file and still name «data.mdb» in their text rely on this copy.
void demoQuest(const QString& folder)
{
    ASSERT_TRUE(QFile::copy(QStringLiteral(VIRN_DEMO_QUEST), folder + QStringLiteral("/data.mdb")));
}

// A folder "ro" that its owner may read but not write, and the top folder open to nobody.
void readOnlyFolder(const QString& folder)
{
    ASSERT_TRUE(QDir(folder).mkdir(QStringLiteral("ro")));
    // Read and search for everyone, with no write bit; only the owner's write is added to the top
    // folder below.
    const auto readable = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup |
                          QFile::ReadOther | QFile::ExeOther;
    // The top folder stays writable by its owner, so the test can still add files there and remove
    // the folder later.
    ASSERT_TRUE(QFile::setPermissions(folder, readable | QFile::WriteOwner));
    // Nobody may write into "ro", which the export and import cases use to make writing fail.
    ASSERT_TRUE(QFile::setPermissions(folder + QStringLiteral("/ro"), readable));
}

struct UsageCase
{
    const char* name;
    QStringList arguments;
    // The exit status the program must end with.
    int status;
    const char* says; ///< on the standard error, or output for status 0
    // Runs in the empty folder before the program starts; most cases leave it null.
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
    // The snapshot is taken after prepare, so the prepared files form the baseline that the run
    // must leave alone.
    const auto before = filesIn(dir.path());
    const ProgramRun run = virnquest(GetParam().arguments, dir.path(), GetParam().rights);
    EXPECT_EQ(run.status, GetParam().status) << run.err.toStdString();
    // The expected text only has to be contained in the output, so a case may quote just part of a
    // long message.
    const QString text = GetParam().status == 0 ? run.out : run.err;
    EXPECT_TRUE(text.contains(QString::fromUtf8(GetParam().says))) << text.toStdString();
    if (!GetParam().writes) {
        EXPECT_EQ(filesIn(dir.path()), before) << "should change no file";
    }
    // Gives the owner write rights on "ro" again so the temporary folder can be removed; in cases
    // without "ro" the call fails and its result is ignored.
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
                      // The demo quest goes into the top folder, which stays writable; only "ro"
                      // refuses writes.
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
                      // The quest text is written before "ro" is made read-only, into the top
                      // folder that stays writable.
                      writeFile(folder + QStringLiteral("/quest.yaml"), kTwoRooms);
                      readOnlyFolder(folder);
                  },
                  Rights::Unprivileged},
        UsageCase{"ImportSaysWhatItWrote",
                  {"import", "quest.yaml"},
                  0,
                  "data.mdb: 2 комнаты\n",
                  [](const QString& folder) {
                      // Marked as writing, because the import creates data.mdb next to the text.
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
                      // The file has to stay unchanged, since the case is not marked as writing,
                      // so the refusal also shows that the file was not replaced.
                      writeFile(folder + QStringLiteral("/мой.yaml"), "мои комнаты\n");
                  }}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
