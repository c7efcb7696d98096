// The files that the commands write: never a file replaced without --force, never the quest
// file itself, nothing left beside the target, and the quest's texts exactly as stored.
#include "questbuilder.h"
#include "tempquest.h"
#include "testhelpers.h"
#include "virnquestrun.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

using virn::testing::insertRooms;
using virn::testing::ProgramRun;
using virn::testing::Rights;
using virn::testing::RoomRow;
using virn::testing::TempQuestDir;
using virn::testing::virnquest;

namespace {

// These are the author's own bytes, written into each target so that a refused run can be checked
// to have left them exactly as they were.
const QByteArray kMine = "мои комнаты, мои комментарии\n";
// Two rooms as text without IDs; the first gives every field and ends at room 2.
const char* const kTwoRooms = "- capt: Начало\n  hist: Дорога.\n  q1: Дальше\n  q2: non\n"
                              "  q3: non\n  q4: non\n  d1: end 2\n  d2: ''\n  d3: ''\n  d4: ''\n"
                              "  thing: non\n  dthing: ''\n- capt: Конец\n";

// The names in `folder`, hidden ones too.
QStringList namesIn(const QString& folder)
{
    // System entries are listed too, so a stray file of any kind that a command leaves shows up
    // when the lists are compared.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

struct OverwriteCase
{
    const char* name;
    QStringList arguments; ///< --force is added for the second run
    const char* target;
    const char* writes; ///< a part of what the command writes there
};

class Overwrite : public ::testing::TestWithParam<OverwriteCase>
{
};

TEST_P(Overwrite, OnlyWithForceAndNothingLeftBeside)
{
    const OverwriteCase& c = GetParam();
    TempQuestDir dir;
    // The text quest.yaml is written beside the quest for the Import case, then the target is
    // filled with kMine; in the Export case the target is quest.yaml itself.
    dir.createQuest(insertRooms({RoomRow{}, RoomRow{}}));
    virn::testing::writeFile(dir.filePath(QStringLiteral("quest.yaml")), kTwoRooms);
    const QString target = dir.filePath(QString::fromUtf8(c.target));
    virn::testing::writeFile(target, kMine);
    // The names are taken after the target exists, so the forced run must leave exactly these: no
    // backup and no temporary file.
    const QStringList before = namesIn(dir.path());

    // The command runs with the folder as its working directory, so relative names resolve there,
    // and the refusal names the target as it was given.
    const ProgramRun refused = virnquest(c.arguments, dir.path());
    EXPECT_EQ(refused.status, 2);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("файл «%1» уже есть; чтобы заменить его, "
                                                    "укажите --force")
                                         .arg(QString::fromUtf8(c.target))))
        << refused.err.toStdString();
    EXPECT_EQ(virn::testing::fileBytes(target), kMine) << "should be left as it was";

    const ProgramRun forced = virnquest(c.arguments + QStringList{"--force"}, dir.path());
    EXPECT_EQ(forced.status, 0) << forced.err.toStdString();
    EXPECT_TRUE(virn::testing::fileBytes(target).contains(c.writes));
    EXPECT_EQ(namesIn(dir.path()), before) << "should leave nothing beside it";
}

// Each fragment is a mark of the kind of file written, such as the SQLite header of the .mdb made
// by Import.
INSTANTIATE_TEST_SUITE_P(
    Commands, Overwrite,
    ::testing::Values(
        OverwriteCase{"Export", {"export", "-o", "quest.yaml"}, "quest.yaml", "- ID: 1\n"},
        OverwriteCase{"New", {"new", "мой.yaml"}, "мой.yaml", "# Начало квеста Virn"},
        OverwriteCase{"Publish", {"publish", "-o", "page.html"}, "page.html", "<!DOCTYPE html>"},
        OverwriteCase{
            "Import", {"import", "quest.yaml", "-o", "other.mdb"}, "other.mdb", "SQLite format 3"}),
    [](const auto& info) { return std::string(info.param.name); });

// The quest file by every spelling of its name: an output there would destroy it.
struct SameFileCase
{
    const char* name;
    QStringList arguments; ///< "@" stands for the spelling
    const char* says;
};

class SameFile : public ::testing::TestWithParam<SameFileCase>
{
};

TEST_P(SameFile, IsRefusedEvenWithForce)
{
    TempQuestDir dir;
    dir.createQuest(insertRooms({RoomRow{}}));
    // The folder sub must exist for sub/../data.mdb to name the quest through the file system.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    // A hard link shares the quest's data under another path, so only comparing the files
    // themselves, not their names, can catch it.
    ASSERT_TRUE(QFile::link(dir.filePath(), dir.filePath(QStringLiteral("link.mdb"))));
    ASSERT_EQ(::link(QFile::encodeName(dir.filePath()).constData(),
                     QFile::encodeName(dir.filePath(QStringLiteral("hard.mdb"))).constData()),
              0);
    const QByteArray quest = virn::testing::fileBytes(dir.filePath());
    // Every spelling, whether relative, dotted, through a folder and back, absolute, a symbolic
    // link or a hard link, must be refused with status 2 even with --force, and must leave the
    // quest's bytes unchanged.
    for (const QString& spelling : {QStringLiteral("data.mdb"), QStringLiteral("./data.mdb"),
                                    QStringLiteral("sub/../data.mdb"), dir.filePath(),
                                    QStringLiteral("link.mdb"), QStringLiteral("hard.mdb")}) {
        QStringList arguments = GetParam().arguments;
        arguments.replaceInStrings(QStringLiteral("@"), spelling);
        const ProgramRun run = virnquest(arguments, dir.path());
        EXPECT_EQ(run.status, 2) << spelling.toStdString();
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(GetParam().says)))
            << spelling.toStdString() << ": " << run.err.toStdString();
        EXPECT_EQ(virn::testing::fileBytes(dir.filePath()), quest) << spelling.toStdString();
        // The symbolic link must not have been replaced by a regular file.
        EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("link.mdb"))).isSymLink());
    }
}

// Map is given no --force and is refused all the same.
INSTANTIATE_TEST_SUITE_P(Commands, SameFile,
                         ::testing::Values(SameFileCase{"Publish",
                                                        {"publish", "-o", "@", "--force"},
                                                        "страница не может заменить файл квеста"},
                                           SameFileCase{"Export",
                                                        {"export", "-o", "@", "--force"},
                                                        "текст не может заменить файл квеста"},
                                           SameFileCase{"Map",
                                                        {"map", "-o", "@"},
                                                        "карта не может заменить файл квеста"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A field that begins with U+FEFF (a zero-width no-break space, the byte order mark) keeps it.
TEST(QuestTexts, ALeadingByteOrderMarkIsKeptByExportAndPublish)
{
    TempQuestDir dir;
    RoomRow first;
    // Both cases are checked: text after the mark, and a story that is the mark alone.
    first.capt = QStringLiteral("\uFEFFНачало");
    first.hist = QStringLiteral("\uFEFF");
    first.choice(1, QStringLiteral("\uFEFFДальше"), QStringLiteral("% 1"));
    dir.createQuest(insertRooms({first}));

    const ProgramRun exported = virnquest({"export"}, dir.path());
    ASSERT_EQ(exported.status, 0) << exported.err.toStdString();
    // Written as an escape, which a YAML reader cannot take for a byte order mark.
    EXPECT_TRUE(exported.out.contains(QStringLiteral("capt: \"\\ufeff\\u041d")))
        << exported.out.toStdString();
    // A story made of the mark alone is still quoted and escaped, not written empty.
    EXPECT_TRUE(exported.out.contains(QStringLiteral("hist: \"\\ufeff\"\n")));
    EXPECT_TRUE(exported.out.contains(QStringLiteral("q1: \"\\ufeff\\u0414")));

    // Back to a quest file: the same texts.
    virn::testing::writeFile(dir.filePath(QStringLiteral("quest.yaml")), exported.out.toUtf8());
    // Importing the escaped text and exporting it again must give the same text, so the escapes
    // turn back into the same characters.
    ASSERT_EQ(virnquest({"import", "quest.yaml", "-o", "back.mdb"}, dir.path()).status, 0);
    EXPECT_EQ(virnquest({"export", "back.mdb"}, dir.path()).out, exported.out);

    const ProgramRun published = virnquest({"publish", "-o", "page.html"}, dir.path());
    ASSERT_EQ(published.status, 0) << published.err.toStdString();
    const QByteArray page = virn::testing::fileBytes(dir.filePath(QStringLiteral("page.html")));
    // The page holds the raw character inside the quotes of its strings, not an escape.
    EXPECT_TRUE(page.contains(QStringLiteral("\"\uFEFFНачало\"").toUtf8()));
    EXPECT_TRUE(page.contains(QStringLiteral("\"\uFEFFДальше\"").toUtf8()));
}

} // namespace
