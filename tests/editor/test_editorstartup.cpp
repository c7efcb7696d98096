// The editor started on a working folder whose data.mdb is not a quest it can open: the
// data-error box is a real modal box with its own event loop, answered by a key press, and the
// editor goes on without a current row. Each case runs in a child process, so that a crash
// shows as the case's own failure.
#include "controls.h"
#include "datacontrol.h"
#include "filerights.h"
#include "frmvirn.h"
#include "tempquest.h"
#include "testhelpers.h"
#include "textbox.h"

#include <SQLiteCpp/Database.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <random>

using namespace virn;
using namespace virn::editor;
using virn::testing::TempQuestDir;
using virn::testing::writeFile;

namespace {

void sqlite(const QString& path, const char* sql)
{
    SQLite::Database db(QFile::encodeName(path).toStdString(),
                        SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    db.exec(sql);
}

// The working folder cannot be written to: a folder without write rights, and, for root, who
// writes anywhere, a process that has given up the rights that pass over a file's permissions.
// It stays root, so that it still reaches its build tree in a private folder.
void makeFolderReadOnly(const QString& path)
{
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                                QFile::ExeGroup | QFile::ReadOther |
                                                QFile::ExeOther));
    ASSERT_TRUE(virn::testing::dropFileRightsOverride());
    QFile probe(QDir(path).filePath(QStringLiteral("probe")));
    ASSERT_FALSE(probe.open(QIODevice::WriteOnly)) << "the folder still takes a new file";
}

const struct BadFile
{
    const char* name;
    void (*make)(const TempQuestDir& dir);
} kBadFiles[] = {
    {"EmptyFile", [](const TempQuestDir& dir) { writeFile(dir.filePath(), {}); }},
    {"TextFile",
     [](const TempQuestDir& dir) {
         writeFile(dir.filePath(), "Это не квест, а письмо.\nВторая строка.\n");
     }},
    {"RandomBytes",
     [](const TempQuestDir& dir) {
         std::mt19937 random(9);
         QByteArray bytes(8192, '\0');
         for (char& byte : bytes)
             byte = static_cast<char>(random());
         writeFile(dir.filePath(), bytes);
     }},
    {"SqliteWithoutTheTable",
     [](const TempQuestDir& dir) {
         sqlite(dir.filePath(), "CREATE TABLE rooms (ID INTEGER PRIMARY KEY, capt TEXT);");
     }},
    {"TableWithMissingColumns",
     [](const TempQuestDir& dir) {
         sqlite(dir.filePath(), "CREATE TABLE virn (ID INTEGER PRIMARY KEY, capt TEXT, hist "
                                "TEXT); INSERT INTO virn (capt, hist) VALUES ('Дом', 'Дом.');");
     }},
    {"FolderNamedDataMdb",
     [](const TempQuestDir& dir) { ASSERT_TRUE(QDir(dir.path()).mkdir("data.mdb")); }},
    {"ReadOnlyFolderWithoutAQuest",
     [](const TempQuestDir& dir) { makeFolderReadOnly(dir.path()); }},
};

void PrintTo(const BadFile& bad, std::ostream* out)
{
    *out << bad.name;
}

class BadFileAtStartUp : public ::testing::TestWithParam<BadFile>
{
};

// Runs in the child: the editor on the bad file, its box answered with Enter on the real box.
// Prints what a parent can check and exits 0 when the editor carried on.
void runEditorOnBadFile(const BadFile& bad)
{
    TempQuestDir dir;
    bad.make(dir);
    if (::testing::Test::HasFatalFailure())
        std::_Exit(2);

    frmvirn window;
    int boxes = 0;
    bool overTheEditor = true;
    QElapsedTimer upFor;
    QTimer answer;
    answer.setInterval(20);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            upFor.invalidate();
            return;
        }
        // Left open a while, as a reading author does: the box's loop runs what is pending.
        if (!upFor.isValid())
            upFor.start();
        if (upFor.elapsed() < 150)
            return;
        upFor.invalidate();
        ++boxes;
        std::fprintf(stderr, "box: %s\n", qPrintable(box->text()));
        // The box comes over the editor's window, which is on the screen by then.
        const QWindow* shown = window.windowHandle();
        if (!shown || !shown->isVisible() || box->parentWidget() != &window ||
            !window.frameGeometry().contains(box->frameGeometry().center()))
            overTheEditor = false;
        QTest::keyClick(box, Qt::Key_Return);
    });
    answer.start();

    window.show();
    QTest::qWait(400); // the editor's own events after the box, as a user would leave it

    auto& data = virn::testing::control<DataControl>(window, "datPrimaryRS");
    auto& capt = virn::testing::control<TextBox>(window, "txtFields(0)");
    std::fprintf(stderr, "boxes %d, over the editor %d, visible %d, caption [%s], box [%s] %s\n",
                 boxes, overTheEditor, window.isVisible(), qPrintable(data.Caption()),
                 qPrintable(capt.text()), capt.isReadOnly() ? "read-only" : "editable");
    // The author can still use the window: the buttons and the bar answer without a row.
    virn::testing::control<QPushButton>(window, "CmdUpdate").click();
    virn::testing::control<QPushButton>(window, "cmdAdd").click();
    QTest::qWait(100);
    window.close();
    QTest::qWait(50);
    answer.stop();
    std::fprintf(stderr, "closed\n");
    std::fflush(stderr);
}

void startEditorOnBadFile(const BadFile& bad)
{
    runEditorOnBadFile(bad);
    std::_Exit(0);
}

} // namespace

TEST_P(BadFileAtStartUp, ShowsTheDataErrorBoxOverTheEditorThenCarriesOnWithoutARow)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(startEditorOnBadFile(GetParam()), ::testing::ExitedWithCode(0),
                "box: .+\n.*boxes [1-9][0-9]*, over the editor 1, visible 1, caption \\[ \\], "
                "box \\[\\] read-only\n.*closed\n");
}

INSTANTIATE_TEST_SUITE_P(Editor, BadFileAtStartUp, ::testing::ValuesIn(kBadFiles),
                         [](const auto& info) { return std::string(info.param.name); });
