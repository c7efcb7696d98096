/*
 * Runs the virnquest program's publish and preview commands on a temporary quest folder and checks
 * what they produce. For publish, that is the single HTML page: its Content-Security-Policy
 * hashes, room text kept inside the JSON data element, the page's name, refusal to replace without
 * --force, and the messages for missing or read-only folders and for rooms that do not exist. For
 * preview, it checks the page opened through xdg-open, a page shared by the same quest, separate
 * pages for different quests, and cleanup when xdg-open is missing. elementText and sha256Source
 * rebuild from the page what the policy must contain.
 */
#include "questbuilder.h"
#include "tempquest.h"
#include "testhelpers.h"
#include "virnquestrun.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include <sys/stat.h>
#include <unistd.h>

using virn::testing::insertRooms;
using virn::testing::ProgramRun;
using virn::testing::Rights;
using virn::testing::RoomRow;
using virn::testing::TempQuestDir;
using virn::testing::virnquest;

namespace {

// Each test gets a fresh quest folder.
class Program : public ::testing::Test
{
protected:
    TempQuestDir dir;
};

} // namespace

// Returns the text between the end of the first tag that begins with `start` and the next closing
// `tag`, or an empty array when `start` is absent. For "<style>a{}</style>", body is 7 and the
// result is "a{}".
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
    // This is the form CSP uses to allow one inline element by its hash: a quoted 'sha256-'
    // followed by the base64 digest.
    return "'sha256-" + QCryptographicHash::hash(text, QCryptographicHash::Sha256).toBase64() + "'";
}

TEST_F(Program, PublishWritesOnePageBesideTheQuestNamedAfterItsFolder)
{
    RoomRow first;
    // The caption holds a closing script tag, a comment opener and markup, so the page passes only
    // if this text cannot leave its data element.
    first.capt = QStringLiteral("</script><!-- «Ёлка» <img onerror=x>");
    first.choice(1, "Дальше", "% 2");
    dir.createQuest(insertRooms({first, RoomRow{}}));
    const ProgramRun run = virnquest({"publish"}, dir.path());
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    // With no -o, the page is named after the quest's folder and written inside it.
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
    // The hashes cover exactly the bytes between the tags, so one changed byte in the style or
    // script breaks this match.
    const QByteArray policy = "default-src 'none'; script-src " + sha256Source(script) +
                              "; style-src " + sha256Source(style) + ";";
    EXPECT_TRUE(page.contains(policy)) << page.left(600).toStdString();
    EXPECT_FALSE(page.contains("unsafe-inline"));

    // The quest's texts stay inside its data elements: the page has its four elements only.
    EXPECT_EQ(page.count("</script>"), 3);
    // No comment opener appears anywhere, so the one in the caption must have been escaped inside
    // the JSON.
    EXPECT_EQ(page.count("<!--"), 0);
    const QByteArray data =
        elementText(page, "<script type=\"application/json\" id=\"quest\"", "script");
    // The quest-start element carries the hex SHA-256 of the quest data text.
    EXPECT_TRUE(page.contains("id=\"quest-start\" data-sha256=\"" +
                              QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex() +
                              "\">"));
    EXPECT_TRUE(page.contains("<title>" + QFileInfo(dir.path()).fileName().toUtf8() + "</title>"));
    EXPECT_TRUE(data.startsWith("{\"v\":1,\"start\":1,")) << data.left(80).toStdString();
    // The non-ASCII characters are stored as they are, not as escapes.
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
        // Status 2 in both cases, and the old page keeps its bytes.
        EXPECT_EQ(run.status, 2) << output;
        EXPECT_TRUE(run.err.contains(QStringLiteral("уже есть; чтобы заменить его, укажите "
                                                    "--force")))
            << run.err.toStdString();
    }
    EXPECT_EQ(virn::testing::fileBytes(dir.filePath("page.html")), "old");
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("nowhere.html")));

    // With --force the page is replaced, and --start 2 shows up as the start room in its data.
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
    // The quest file is moved into a subfolder under a name with two dots; only the last suffix
    // gives way, so Лес.v2.mdb becomes Лес.v2.html beside it.
    ASSERT_TRUE(QFile::rename(dir.filePath(), dir.filePath("квесты/Лес.v2.mdb")));
    const ProgramRun run = virnquest({"publish", "квесты/Лес.v2.mdb"}, dir.path());
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("квесты/Лес.v2.html")));
}

TEST_F(Program, PublishOfAQuestWithoutRoomsStartsNowhereElse)
{
    // createQuest with no rows makes a quest that has no rooms.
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
    // Writing into a folder that does not exist fails with status 2 and names that folder.
    const ProgramRun run = virnquest({"publish", "-o", "nofolder/page.html"}, dir.path());
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(run.err.contains(QStringLiteral("не удается записать «nofolder/page.html»: "
                                                "папки «nofolder» нет.")))
        << run.err.toStdString();
}

// preview opens the page through xdg-open: a stand-in on PATH writes what it was given into a
// pipe, which the test reads as soon as the stand-in has run.
TEST_F(Program, PreviewOpensOnePagePerQuestAndPrintsItsPath)
{
    dir.createQuest(insertRooms({RoomRow{}}));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("other")));
    ASSERT_TRUE(QFile::copy(dir.filePath(), dir.filePath(QStringLiteral("other/data.mdb"))));
    const QString bin = dir.filePath("bin");
    ASSERT_TRUE(QDir().mkpath(bin));
    {
        QFile opener(bin + QStringLiteral("/xdg-open"));
        ASSERT_TRUE(opener.open(QIODevice::WriteOnly));
        // The script prints each argument on its own line into the file named by OPENED.
        opener.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$OPENED\"\n");
        opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    const QString opened = dir.filePath("opened");
    // A FIFO: opening it for reading blocks until the script opens it for writing, so the test
    // waits for exactly one run of xdg-open.
    ASSERT_EQ(::mkfifo(QFile::encodeName(opened).constData(), 0600), 0);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PATH"), bin + QStringLiteral(":/usr/bin:/bin"));
    environment.insert(QStringLiteral("OPENED"), opened);
    // TMPDIR inside the test folder keeps preview's page folder, virnquest-<euid>, where the test
    // can check and count it.
    environment.insert(QStringLiteral("TMPDIR"), dir.path());
    const auto preview = [&](const QStringList& arguments) {
        const ProgramRun run = virnquest(arguments, dir.path(), Rights::Own, environment);
        QFile pipe(opened);
        EXPECT_TRUE(pipe.open(QIODevice::ReadOnly)); // waits for the stand-in
        // The path given to xdg-open must equal the path printed on stdout.
        EXPECT_EQ(QString::fromUtf8(pipe.readAll()).trimmed(), run.out.trimmed());
        EXPECT_EQ(run.status, 0) << run.err.toStdString();
        return run.out.trimmed();
    };

    const QString path = preview({"preview", "--start", "1"});
    const QString folder = dir.filePath(QStringLiteral("virnquest-%1").arg(::geteuid()));
    EXPECT_EQ(QFileInfo(path).absolutePath(), folder);
    EXPECT_TRUE(path.endsWith(QStringLiteral(".html")));
    EXPECT_TRUE(virn::testing::fileBytes(path).contains("Content-Security-Policy"));
    EXPECT_EQ(QFileInfo(folder).permissions() & (QFile::ReadOther | QFile::ReadGroup), 0)
        << "other users should not read the quest";

    // The same quest by another name: its page again. Another quest: a page of its own.
    EXPECT_EQ(preview({"preview", dir.filePath()}), path);
    const QString other = preview({"preview", "other/data.mdb"});
    EXPECT_NE(other, path);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 2);

    // PATH now leads to a folder that does not exist, so no xdg-open is found.
    environment.insert(QStringLiteral("PATH"), dir.filePath("none"));
    const ProgramRun without = virnquest({"preview"}, dir.path(), Rights::Own, environment);
    EXPECT_EQ(without.status, 2);
    EXPECT_TRUE(without.err.contains(QStringLiteral("нет программы xdg-open")))
        << without.err.toStdString();
    // The page from the first preview is deleted once xdg-open cannot be run.
    EXPECT_FALSE(QFileInfo::exists(path)) << "should remove the page it made";
}

TEST_F(Program, PublishSaysWhatItWroteAndBesideAQuestThatCannotBeWrittenToGiveO)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("ro")));
    const QString quest = dir.filePath(QStringLiteral("ro/data.mdb"));
    virn::testing::TempQuestDir source;
    source.createQuest(insertRooms({RoomRow{}}));
    ASSERT_TRUE(QFile::copy(source.filePath(), quest));
    // Read and search for everyone, write for no one, so the folder beside the quest cannot take a
    // page.
    const auto readable = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup |
                          QFile::ReadOther | QFile::ExeOther;
    ASSERT_TRUE(QFile::setPermissions(dir.filePath(QStringLiteral("ro")), readable));

    const ProgramRun installed =
        virnquest({"publish", "ro/data.mdb"}, dir.path(), Rights::Unprivileged);
    EXPECT_EQ(installed.status, 2);
    // The default name comes from the folder, so ro/data.mdb gives ro/ro.html. The whole error
    // text is compared, including the -o hint.
    EXPECT_EQ(installed.err.toStdString(),
              "virnquest publish: не удается записать «ro/ro.html»: нет прав на запись в папку "
              "«ro». Укажите, куда записать страницу: virnquest publish -o СТРАНИЦА.html\n");

    const ProgramRun elsewhere = virnquest({"publish", "ro/data.mdb", "-o", "страница.html"},
                                           dir.path(), Rights::Unprivileged);
    EXPECT_EQ(elsewhere.status, 0) << elsewhere.err.toStdString();
    // On success stdout names the page and the number of rooms in it.
    EXPECT_EQ(elsewhere.out.toStdString(), "страница.html: страница квеста, 1 комната\n");
    // Write permission comes back so the temporary folder and its contents can be removed.
    QFile::setPermissions(dir.filePath(QStringLiteral("ro")), readable | QFile::WriteOwner);
}
