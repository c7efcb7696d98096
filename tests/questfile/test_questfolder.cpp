// The folder in which a quest file is data.mdb, on real files: in place, or a private folder
// with a link (removed afterwards), and never a change to the file itself.
#include "questfolder.h"
#include "temporaryquestfile.h"

#include "oddfiles.h"
#include "questtable.h"
#include "runtimeerror.h"
#include "testhelpers.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <optional>

using namespace virn;
using namespace virn::testing;

namespace {

// Each test gets a fresh temporary folder; SetUp stops the test at once if it could not be made,
// so no path below points into nothing.
class QuestFolderTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(temp.isValid()); }
    // Resolves a relative path inside the test's folder; QTemporaryDir removes that folder with
    // everything in it when the fixture is destroyed.
    QString path(const QString& relative) const { return QDir(temp.path()).filePath(relative); }
    // A quest file of our own format, empty but for its table.
    QString quest(const QString& relative) const
    {
        // Parent folders are made first, since paths such as "квест/data.mdb" name a folder that
        // does not exist yet.
        QDir().mkpath(QFileInfo(path(relative)).absolutePath());
        createQuestFile(path(relative));
        return path(relative);
    }

    QTemporaryDir temp;
};

TEST_F(QuestFolderTest, ADataMdbIsUsedWhereItLiesUnlessAPrivateFolderIsAskedFor)
{
    const QString file = quest("квест/data.mdb");
    const QuestFolder own(file);
    EXPECT_FALSE(own.isPrivate());
    EXPECT_EQ(own.path(), path("квест"));
    EXPECT_EQ(own.filePath(), file);

    // With Use::Private even a file already named data.mdb gets a folder elsewhere, whose data.mdb
    // is a link resolving to the file's canonical path.
    const QuestFolder apart(file, QuestFolder::Use::Private);
    EXPECT_TRUE(apart.isPrivate());
    EXPECT_NE(apart.path(), path("квест"));
    EXPECT_EQ(QFileInfo(apart.filePath()).symLinkTarget(), QFileInfo(file).canonicalFilePath());
}

TEST_F(QuestFolderTest, AFileOfAnotherNameGetsAPrivateFolderThatGoesWithIt)
{
    const QString file = quest("файлы/Мой квест.mdb");
    // Through a link on the way, the stand-in still leads to the file itself.
    ASSERT_TRUE(QFile::link(path("файлы"), path("ярлык")));
    // The bytes are taken before any folder is made, so the comparison at the end shows the quest
    // file itself was never written.
    const QByteArray before = fileBytes(file);
    QString privatePath;
    {
        // The folder lives only in this block; its destruction at the closing brace is what the
        // check for removal after the block relies on.
        const QuestFolder folder(path("ярлык/Мой квест.mdb"));
        ASSERT_TRUE(folder.isPrivate());
        privatePath = folder.path();
        EXPECT_TRUE(QDir::isAbsolutePath(privatePath));
        const QFileInfo standIn(folder.filePath());
        EXPECT_EQ(standIn.fileName(), "data.mdb");
        EXPECT_TRUE(standIn.isSymLink());
        EXPECT_EQ(standIn.symLinkTarget(), QFileInfo(file).canonicalFilePath());
        EXPECT_EQ(questtable::detectFormat(standIn.filePath()), questtable::FileFormat::Sqlite);
        // The four group and other read and write bits, masked together, must come to an empty set
        // for the folder to be private to the user.
        EXPECT_EQ(QFileInfo(privatePath).permissions() &
                      (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
                  QFile::Permissions())
            << "private to the user";
    }
    EXPECT_FALSE(QFileInfo::exists(privatePath)) << "removed afterwards";
    EXPECT_EQ(fileBytes(file), before);
}

TEST_F(QuestFolderTest, WhatIsNoQuestFileIsRefusedNamingItAndLeftAsItWas)
{
    writeFile(path("notes.txt"), "Список покупок\n");
    ASSERT_TRUE(makeOddFile(OddFile::Fifo, path("pipe")));
    ASSERT_TRUE(QFile::link(path("нет такого"), path("в никуда.mdb")));
    struct Case
    {
        const char* name;
        int error;
    };
    // A text file and a fifo exist but hold no quest, so they are unrecognized; a missing name and
    // a link to nothing are both not found.
    const Case cases[] = {
        {"notes.txt", err::kUnrecognizedFormat},
        {"pipe", err::kUnrecognizedFormat},
        {"missing.mdb", err::kFileNotFound},
        {"в никуда.mdb", err::kFileNotFound},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(QString::fromUtf8(c.name));
        // The listing includes system entries, so the fifo and the dangling link are in it too,
        // and the comparison after the refusal shows nothing was made or removed.
        const QStringList before = QDir(temp.path()).entryList(QDir::AllEntries | QDir::System);
        std::optional<QuestFolder> folder;
        // Construction happens inside the lambda, so its RuntimeError is caught and returned here
        // instead of ending the test.
        const std::optional<RuntimeError> error = raisedBy([&] { folder.emplace(file); });
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->number(), c.error) << error->description().toStdString();
        // The description must contain the refused file's own name, so the user can tell which
        // file was meant.
        EXPECT_TRUE(error->description().contains(QFileInfo(file).fileName()))
            << error->description().toStdString();
        EXPECT_EQ(QDir(temp.path()).entryList(QDir::AllEntries | QDir::System), before);
    }
}

} // namespace
