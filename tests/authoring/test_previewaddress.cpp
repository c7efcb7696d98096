#include "previewaddress.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace virn::authoring;

namespace {

// Loopback host, a port and a twenty-character path token; each rejected case below changes
// exactly one of these parts.
const QString kAddress = QStringLiteral("http://127.0.0.1:40123/abcdefGHIJ0123456789/");

class PreviewAddress : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Both temporary folders must exist before the environment is changed, so a failure here
        // leaves XDG_RUNTIME_DIR as it was.
        ASSERT_TRUE(runtime.isValid() && folder.isValid());
        saved = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        quest = QDir(folder.path()).filePath(QStringLiteral("квест.yaml"));
        // The quest file is created, empty, because previewAddressFile gives an empty string for a
        // quest file that does not exist.
        QFile file(quest);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    void TearDown() override { qputenv("XDG_RUNTIME_DIR", saved); }

    QTemporaryDir runtime;
    QTemporaryDir folder;
    QString quest;
    QByteArray saved;
};

} // namespace

// Written by one program, found by another under any spelling of the path, private to the
// user, gone when removed.
TEST_F(PreviewAddress, IsFoundUnderTheCanonicalPathAndRemoved)
{
    ASSERT_TRUE(writePreviewAddress(quest, kAddress));
    const QString file = previewAddressFile(quest);
    EXPECT_TRUE(file.startsWith(runtime.path() + QStringLiteral("/virn/")));
    struct stat info = {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &info), 0);
    // Only the permission bits are compared; the mask drops the file-type bits from st_mode.
    EXPECT_EQ(info.st_mode & 0777, 0600U);
    ASSERT_EQ(
        ::stat(QFile::encodeName(runtime.path() + QStringLiteral("/virn")).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700U);

    // The folder is reached again through "." and "..", so the lookup has to resolve the path
    // before it derives the record's name.
    const QString otherSpelling = folder.path() + QStringLiteral("/./../") +
                                  QFileInfo(folder.path()).fileName() +
                                  QStringLiteral("/квест.yaml");
    EXPECT_EQ(runningPreviewAddress(otherSpelling), kAddress);
    // The room goes into a query: room 7 turns the address into kAddress followed by "?room=7".
    EXPECT_EQ(playFromRoomAddress(*runningPreviewAddress(quest), 7), kAddress + "?room=7");

    removePreviewAddress(quest);
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_EQ(runningPreviewAddress(quest), std::nullopt);
}

// What a killed preview or another hand left behind is no address to open.
TEST_F(PreviewAddress, StaleOrForeignFilesAreIgnored)
{
    // The child exits at once and is reaped, so its pid belongs to a process that has already
    // ended.
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);

    const QString file = previewAddressFile(quest);
    ASSERT_FALSE(file.isEmpty());
    // Each record holds an address line and then a process-id line. Cases that are wrong only in
    // the address use pid 1, which is always running, so the address is the only reason they are
    // rejected.
    const struct
    {
        QByteArray text;
        const char* what;
    } cases[] = {
        {kAddress.toUtf8() + "\n" + QByteArray::number(child) + "\n", "process gone"},
        {"http://evil.example:80/abcdefGHIJ0123456789/\n1\n", "not the loopback address"},
        {"http://127.0.0.1:40123/short/\n1\n", "token too short"},
        {kAddress.toUtf8() + "\n", "no process id"},
    };
    for (const auto& item : cases) {
        QFile out(file);
        // Truncate makes each case replace the previous content completely.
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(item.text);
        out.close();
        EXPECT_EQ(runningPreviewAddress(quest), std::nullopt) << item.what;
    }
    EXPECT_EQ(previewAddressFile(QDir(folder.path()).filePath(QStringLiteral("нет.yaml"))),
              QString());
}
