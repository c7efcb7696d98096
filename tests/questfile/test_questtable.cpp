/*
 * Tests of the quest table's format check and of making a new quest file, run on real files in
 * temporary folders. detectFormat is given a new quest, a missing file, byte images that only
 * begin like a SQLite or Jet file, and fifos, folders and sockets, and must answer each with the
 * expected error number, within a time limit wherever a reader could block. createQuestFile must
 * refuse any name already taken, even by a dangling link, and leave the link, its target and the
 * folder as they were. When it succeeds, data.mdb must be the only entry left.
 */
#include "jetfile.h"
#include "oddfiles.h"
#include "questtable.h"
#include "runtimeerror.h"
#include "temporaryquestfile.h"
#include "tempquest.h"
#include "testhelpers.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cctype>

#include <unistd.h>

using namespace virn;
using virn::testing::TempQuestDir;
using virn::testing::writeFile;

namespace {

// Runs the format check and gives back the error number it raised, so each case below is one
// comparison.
int formatError(const QString& path)
{
    return virn::testing::errorOf([&] { questtable::detectFormat(path); });
}

} // namespace

TEST(QuestTable, NewQuestFileIsOurFormatAndNeverOverwritten)
{
    TempQuestDir dir;
    dir.createQuest();
    EXPECT_EQ(questtable::detectFormat(dir.filePath()), questtable::FileFormat::Sqlite);
    // A second create on a name the first one just took must throw rather than overwrite that
    // quest.
    EXPECT_THROW(createQuestFile(dir.filePath()), RuntimeError);
}

TEST(QuestTable, UnknownFilesAreRefusedByTheirBytes)
{
    TempQuestDir dir;
    // A missing file is "not found"; every case below exists and is refused for its content
    // instead.
    EXPECT_EQ(formatError(dir.filePath("missing.mdb")), err::kFileNotFound);
    const struct
    {
        const char* name;
        // The two truncated cases begin like a SQLite header and a Jet page but stop well short of
        // a full one, so leading bytes alone must not be taken as the format.
        QByteArray bytes;
    } cases[] = {
        {"empty", {}},
        {"text", "Это просто текст, а не квест.\n"},
        {"truncated sqlite header", "SQLite format 3"},
        {"truncated jet page", QByteArray("\0\1\0\0Standard Jet DB\0\1", 21)},
    };
    for (const auto& c : cases) {
        // The same data.mdb is rewritten for each case, so each check sees only that case's bytes.
        writeFile(dir.filePath(), c.bytes);
        EXPECT_EQ(formatError(dir.filePath()), err::kUnrecognizedFormat) << c.name;
    }
}

class NotARegularFile : public ::testing::TestWithParam<virn::testing::OddFile>
{
};

TEST_P(NotARegularFile, IsNoQuestFileAndNothingWaitsForIt)
{
    TempQuestDir dir;
    ASSERT_TRUE(virn::testing::makeOddFile(GetParam(), dir.filePath()));
    const QString fifo = virn::testing::oddFileFifo(GetParam(), dir.filePath());
    // Opening a fifo for reading can block until a writer comes; the five-second limit turns such
    // a wait into a failed assertion instead of a hung test.
    const auto error = virn::testing::errorWithin(
        std::chrono::seconds(5), fifo, [&] { questtable::detectFormat(dir.filePath()); });
    ASSERT_TRUE(error.has_value()) << "the format check waited for a writer";
    EXPECT_EQ(*error, err::kUnrecognizedFormat);
    // The Jet reader must refuse the same files the same way, and without waiting either.
    EXPECT_EQ(virn::testing::errorWithin(std::chrono::seconds(5), fifo,
                                         [&] { jetfile::readTable(dir.filePath(), "virn"); }),
              err::kUnrecognizedFormat);
}

INSTANTIATE_TEST_SUITE_P(Kinds, NotARegularFile,
                         ::testing::Values(virn::testing::OddFile::Fifo,
                                           virn::testing::OddFile::LinkToFifo,
                                           virn::testing::OddFile::Folder,
                                           virn::testing::OddFile::Socket),
                         [](const auto& info) {
                             // Each instance is named from its kind, so a failure reports which
                             // kind of file was involved.
                             return virn::testing::caseName(virn::testing::oddFileName(info.param));
                         });

TEST(QuestTable, ANewQuestNeverTakesTheNameOfAnythingThatHasIt)
{
    const struct
    {
        const char* name;
        const char* linkTarget; // a symbolic link named data.mdb pointing here, or none
        // With a target, data.mdb is a dangling link; writing through it would create a file at
        // the target, which the checks below rule out.
        int error;
    } cases[] = {
        {"a link into a missing folder", "missing/quest.mdb", err::kFileNotFound},
        {"a link to a missing file in an existing folder", "quest.mdb", err::kFileNotFound},
        {"a text file", nullptr, err::kWriteFailed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempQuestDir dir;
        // The path in the file system's encoding, which ::symlink takes as bytes.
        const QByteArray path = QFile::encodeName(dir.filePath());
        if (c.linkTarget)
            ASSERT_EQ(::symlink(c.linkTarget, path.constData()), 0);
        else
            writeFile(dir.filePath(), "не квест");
        // Stays 0 when nothing is thrown; no case expects 0, so a create that wrongly succeeds
        // fails the comparison.
        int error = 0;
        QString description;
        try {
            createQuestFile(dir.filePath());
        } catch (const RuntimeError& e) {
            error = e.number();
            description = e.description();
        }
        EXPECT_EQ(error, c.error);
        // Each message names data.mdb, the name asked for, in guillemets, never the link's target.
        EXPECT_TRUE(description.contains(QStringLiteral("«data.mdb»")))
            << description.toStdString();
        if (c.linkTarget) {
            EXPECT_EQ(QFile::symLinkTarget(dir.filePath()), dir.filePath(c.linkTarget));
            // After the refusal the link still points where it did, and its target still does not
            // exist.
            EXPECT_FALSE(QFileInfo::exists(dir.filePath(c.linkTarget))) << "nothing made there";
        } else {
            QFile file(dir.filePath());
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), QByteArray("не квест"));
        }
        // Only data.mdb remains: no file used while creating is left beside it.
        EXPECT_EQ(
            QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
            QStringList{"data.mdb"})
            << "nothing left beside it";
    }
}

TEST(QuestTable, ANewQuestIsMadeWholeUnderAFreeName)
{
    TempQuestDir dir;
    createQuestFile(dir.filePath());
    EXPECT_EQ(questtable::detectFormat(dir.filePath()), questtable::FileFormat::Sqlite);
    // A successful create leaves the folder holding data.mdb alone.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
              QStringList{"data.mdb"});
}
