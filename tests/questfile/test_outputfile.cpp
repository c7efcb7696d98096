// The writer of plain output files: made beside its target, given the target's name or removed.
#include "outputfile.h"
#include "tempquest.h"
#include "testhelpers.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <sys/stat.h>

using virn::OutputFile;
using virn::testing::fileBytes;
using virn::testing::TempQuestDir;
using Placement = OutputFile::Placement;

namespace {

QStringList folderContents(const TempQuestDir& dir)
{
    // Hidden and system entries are listed too, so a leftover temporary file of any kind would
    // show.
    return QDir(dir.path())
        .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}

mode_t permissionsOf(const QString& path)
{
    // Zero-initialized. The result of stat is not checked, so a path that cannot be examined
    // yields mode 0.
    struct stat status
    {
    };
    ::stat(QFile::encodeName(path).constData(), &status);
    // Keeps the permission bits, including setuid, setgid and sticky, and drops the file-type
    // bits.
    return status.st_mode & 07777;
}

} // namespace

TEST(OutputFile, AppearsWholeOnlyWhenCommitted)
{
    TempQuestDir dir;
    const QString target = dir.filePath(QStringLiteral("страница.html"));
    {
        OutputFile file(target, Placement::NoReplace);
        // An error of 0 means the temporary file beside the target was created.
        ASSERT_EQ(file.error(), 0);
        ASSERT_TRUE(file.write("<!DOCTYPE html>"));
        EXPECT_FALSE(QFileInfo::exists(target)) << "should not have the name before commit()";
        // The temporary file lies beside the target and is named after it, followed by ".new-" and
        // a suffix.
        EXPECT_TRUE(file.temporaryPath().startsWith(QFile::encodeName(target) + ".new-"));
        ASSERT_TRUE(file.write("\n"));
        // Only commit gives the written file the target's name.
        ASSERT_TRUE(file.commit());
    }
    EXPECT_EQ(fileBytes(target), "<!DOCTYPE html>\n");
    EXPECT_EQ(folderContents(dir), QStringList{QStringLiteral("страница.html")});

    {
        OutputFile file(dir.filePath(QStringLiteral("другая.html")), Placement::Replace);
        ASSERT_TRUE(file.write("half"));
    } // never committed: removed
    // The uncommitted file left no temporary behind.
    EXPECT_EQ(folderContents(dir), QStringList{QStringLiteral("страница.html")});
}

TEST(OutputFile, NoReplaceKeepsWhatHasTheNameReplaceTakesItsPlace)
{
    TempQuestDir dir;
    const QString target = dir.filePath(QStringLiteral("quest.yaml"));
    virn::testing::writeFile(target, "мои комментарии");
    ASSERT_TRUE(QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner));
    {
        OutputFile file(target, Placement::NoReplace);
        // NoReplace refuses at construction with EEXIST when the name is taken, and every later
        // write and commit then fails.
        EXPECT_EQ(file.error(), EEXIST);
        EXPECT_FALSE(file.write("x"));
        EXPECT_FALSE(file.commit());
    }
    {
        // Another program takes the name while the file is written.
        const QString late = dir.filePath(QStringLiteral("late.yaml"));
        OutputFile file(late, Placement::NoReplace);
        ASSERT_TRUE(file.write("новое"));
        // The name is taken after writing has begun; commit must still fail with EEXIST and leave
        // the other file's bytes alone.
        virn::testing::writeFile(late, "чужое");
        EXPECT_FALSE(file.commit());
        EXPECT_EQ(file.error(), EEXIST);
        EXPECT_EQ(fileBytes(late), "чужое");
    }
    EXPECT_EQ(fileBytes(target), "мои комментарии");
    {
        OutputFile file(target, Placement::Replace);
        ASSERT_TRUE(file.write("новое"));
        ASSERT_TRUE(file.commit());
    }
    EXPECT_EQ(fileBytes(target), "новое");
    // Replace keeps the mode 0600 that was set on the file it replaced.
    EXPECT_EQ(permissionsOf(target), mode_t(0600)) << "should keep the permissions it replaced";
    EXPECT_EQ(folderContents(dir),
              (QStringList{QStringLiteral("late.yaml"), QStringLiteral("quest.yaml")}));
}

TEST(OutputFile, ALinkAtTheTargetIsReplacedNeverFollowed)
{
    TempQuestDir dir;
    const QString elsewhere = dir.filePath(QStringLiteral("elsewhere"));
    virn::testing::writeFile(elsewhere, "не трогать");
    const QString target = dir.filePath(QStringLiteral("page.html"));
    // The target is a symbolic link pointing to elsewhere.
    ASSERT_TRUE(QFile::link(elsewhere, target));
    OutputFile file(target, Placement::Replace);
    ASSERT_TRUE(file.write("страница"));
    ASSERT_TRUE(file.commit());
    // The link itself was replaced by a regular file, and the file it pointed to is unchanged.
    EXPECT_FALSE(QFileInfo(target).isSymLink());
    EXPECT_EQ(fileBytes(target), "страница");
    EXPECT_EQ(fileBytes(elsewhere), "не трогать");
}

TEST(OutputFile, AFolderThatIsMissingIsToldByItsError)
{
    TempQuestDir dir;
    OutputFile file(dir.filePath(QStringLiteral("нет/page.html")), Placement::Replace);
    // A missing parent folder is reported as ENOENT right from construction, and nothing is
    // created.
    EXPECT_EQ(file.error(), ENOENT);
    EXPECT_FALSE(file.commit());
    EXPECT_TRUE(folderContents(dir).isEmpty());
}
