/*
 * Checks how questtable detects a quest file's format: a freshly created quest reads as SQLite,
 * and createQuestFile throws rather than replace it. A missing path and files holding empty,
 * plain-text or cut-short SQLite or Jet header bytes are refused, each with its own error code.
 */
#include "questtable.h"
#include "runtimeerror.h"
#include "tempquest.h"
#include "testhelpers.h"

#include <gtest/gtest.h>

#include <QFile>

using namespace virn;
using virn::testing::TempQuestDir;

namespace {

// Opening with WriteOnly truncates the file, so each loop case fully replaces the bytes at the
// same path. ASSERT_TRUE inside this void helper returns only from the helper, not from the test.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Yields the error code detectFormat throws, or 0 when it throws nothing, so format errors compare
// as plain numbers.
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
    EXPECT_THROW(questtable::createQuestFile(dir.filePath()), RuntimeError);
}

TEST(QuestTable, UnknownFilesAreRefusedByTheirBytes)
{
    TempQuestDir dir;
    EXPECT_EQ(formatError(dir.filePath("missing.mdb")), err::kFileNotFound);
    const struct
    {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"empty", {}},
        {"text", "Это просто текст, а не квест.\n"},
        {"truncated sqlite header", "SQLite format 3"},
        {"truncated jet page", QByteArray("\0\1\0\0Standard Jet DB\0\1", 21)},
    };
    // Every case reuses the quest's default path, so only the current case's bytes are on disk
    // when detectFormat reads it.
    for (const auto& c : cases) {
        writeFile(dir.filePath(), c.bytes);
        EXPECT_EQ(formatError(dir.filePath()), err::kUnrecognizedFormat) << c.name;
    }
}
