/*
 * Tests the conversion of legacy Access quest files, both through convertQuest called directly and
 * through runConvert given command-line arguments. A conversion in place keeps the original bytes
 * beside the quest under its name with ".jet" added, and leaves an SQLite file with the same rooms
 * as the original. A conversion with -o writes only its target, and it exits with status 2 rather
 * than replace an existing file unless --force is given. Failures are checked by the error number
 * and text that convertQuest raises.
 */
#include "commands.h"
#include "convertcommand.h"
#include "questtable.h"
#include "tempquest.h"
#include "testhelpers.h"
#include "textform.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

using virn::testing::errorOf;
using virn::testing::fileBytes;
using virn::testing::fixtureDir;
using virn::testing::TempQuestDir;

namespace {

// Gives the path of a legacy fixture; for example, "legacy-jet4.mdb" becomes fixtureDir() followed
// by /legacy/legacy-jet4.mdb.
QString fixture(const char* name)
{
    return fixtureDir() + QStringLiteral("/legacy/") + QString::fromUtf8(name);
}

TEST(Convert, inPlaceKeepsTheOriginalBesideAsTheEditorDoes)
{
    TempQuestDir dir;
    ASSERT_TRUE(QFile::copy(fixture("legacy-jet4.mdb"), dir.filePath()));
    // The rooms are read before the conversion, so the rooms read afterwards can be compared with
    // those of the Jet file itself.
    const virn::Quest jet = virn::textform::readQuestFile(dir.filePath());

    // An empty output path with false converts in place, and the returned path is where the
    // original bytes were kept.
    const QString kept = virn::authoring::convertQuest(dir.filePath(), {}, false);
    EXPECT_EQ(kept, dir.filePath() + QStringLiteral(".jet"));
    EXPECT_EQ(fileBytes(kept), fileBytes(fixture("legacy-jet4.mdb")));
    EXPECT_EQ(virn::questtable::detectFormat(dir.filePath()), virn::questtable::FileFormat::Sqlite);
    EXPECT_EQ(virn::textform::readQuestFile(dir.filePath()).rooms, jet.rooms);
}

TEST(Convert, toAnotherFileLeavesTheOriginalAndRefusesToOverwrite)
{
    TempQuestDir dir;
    const QString out = dir.filePath(QStringLiteral("new.mdb"));
    EXPECT_EQ(virn::authoring::runConvert({QStringLiteral("virnquest convert"),
                                           fixture("legacy-jet4-deleted.mdb"), QStringLiteral("-o"),
                                           out}),
              0);
    // Converting the -deleted fixture to a new file must give the same rooms as reading that
    // fixture directly.
    EXPECT_EQ(virn::textform::readQuestFile(out).rooms,
              virn::textform::readQuestFile(fixture("legacy-jet4-deleted.mdb")).rooms);
    // Only the converted file is left: no copy, no kept original.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("new.mdb")});

    const QByteArray before = fileBytes(out);
    // A second conversion onto the existing file, without --force, exits with status 2 and must
    // not touch a byte of it.
    EXPECT_EQ(virn::authoring::runConvert({QStringLiteral("virnquest convert"),
                                           fixture("legacy-jet4.mdb"), QStringLiteral("-o"), out}),
              2);
    EXPECT_EQ(fileBytes(out), before);
    EXPECT_EQ(virn::authoring::runConvert({QStringLiteral("virnquest convert"),
                                           fixture("legacy-jet4.mdb"), QStringLiteral("-o"), out,
                                           QStringLiteral("--force")}),
              0);
    // With --force the target now holds the rooms of legacy-jet4.mdb, which has 5, in place of the
    // first conversion's rooms.
    EXPECT_EQ(virn::textform::readQuestFile(out).roomCount(), 5);
}

TEST(Convert, anOutputThatCannotBeWrittenIsNamedAsTheAuthorGaveIt)
{
    TempQuestDir dir;
    // The target's folder "нет" does not exist, so the write fails; the message names only the
    // file's last part, as the author typed it, and says that the folder is missing.
    const auto error = virn::testing::raisedBy([&] {
        virn::authoring::convertQuest(fixture("legacy-jet4.mdb"),
                                      dir.filePath(QStringLiteral("нет/новый.mdb")), false);
    });
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->number(), virn::err::kWriteFailed);
    EXPECT_EQ(error->description(),
              QStringLiteral("Не удается записать в файл «новый.mdb»: папки нет."));
    // The temporary folder started empty, so any entry found here is a partial file or folder left
    // by the failed write.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{})
        << "nothing made";
}

TEST(Convert, refusesFilesThatAreNoAccessQuest)
{
    TempQuestDir dir;
    dir.createQuest();
    // The file made by createQuest is refused with kWriteFailed, a Jet 3 fixture is refused with
    // kTableNotFound, and a missing input given to runConvert exits with status 2.
    EXPECT_EQ(errorOf([&] { virn::authoring::convertQuest(dir.filePath(), {}, false); }),
              virn::err::kWriteFailed);
    EXPECT_EQ(
        errorOf([&] { virn::authoring::convertQuest(fixture("jet3-cp1251.mdb"), {}, false); }),
        virn::err::kTableNotFound);
    EXPECT_EQ(virn::authoring::runConvert(
                  {QStringLiteral("virnquest convert"), dir.filePath(QStringLiteral("нет.mdb"))}),
              2);
}

} // namespace
