/*
 * Tests drive a LauncherWindow over real quest folders in a temporary folder. RecordingPrograms
 * replaces Programs: each start is logged as "program arguments in folder" and returns a
 * FakeStarted whose running() reads a flag that endAll clears. LauncherWindowTest builds a
 * read-only installed quest with three rooms and a user quest with one, and collects the text of
 * every message shown. open() builds and shows the window, and list(), button() and rows() find
 * its widgets by object name.
 */
#pragma once
// The launcher window's test fixture: the window on Qt's offscreen platform over real quest
// folders, with the programs it starts recorded instead of started.

#include "launcherwindow.h"
#include "programs.h"

#include "launchertesting.h"
#include "messagebox.h"
#include "modalwindow.h"
#include "qtprinters.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <memory>
#include <vector>

namespace virn::testing {

using namespace virn::launcher;

// A started program that runs until the test ends it.
class FakeStarted : public Started
{
public:
    explicit FakeStarted(std::shared_ptr<bool> runs) : m_runs(std::move(runs)) {}
    bool running() const override { return *m_runs; }

private:
    // The flag is shared with RecordingPrograms::runs, so endAll makes every started program stop
    // reporting as running.
    std::shared_ptr<bool> m_runs;
};

class RecordingPrograms : public Programs
{
public:
    std::unique_ptr<Started> start(const QString& program, const QString& folder,
                                   const QStringList& arguments) override
    {
        // With no arguments, the join leaves a trailing space that trimmed removes. Program "p"
        // with arguments {"-x"} in folder "/q" records "p -x in /q".
        started << QStringList({program, arguments.join(' ')}).join(' ').trimmed() + " in " +
                       folder;
        runs.push_back(std::make_shared<bool>(true));
        return std::make_unique<FakeStarted>(runs.back());
    }
    void endAll()
    {
        for (const auto& run : runs)
            *run = false;
    }
    QStringList started;
    std::vector<std::shared_ptr<bool>> runs;
};

class LauncherWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(temp.isValid());
        makeQuest(installed() + "/demo", {"Ночная дорога", "Крыльцо", "Дом"});
        makeReadOnly(installed() + "/demo/data.mdb", false);
        makeReadOnly(installed() + "/demo", true);
        makeQuest(user() + "/Мой квест", {"Первая комната"});
        virn::ui::testing::setMessageHandler(
            [this](const virn::ui::testing::ShownMessage& message) { messages << message.text; });
    }
    void TearDown() override
    {
        window.reset();
        virn::ui::testing::reset();
    }

    QString path(const QString& relative) const { return QDir(temp.path()).filePath(relative); }
    QString user() const { return path("user/quests"); }
    QString installed() const { return path("installed/quests"); }

    LauncherWindow& open(LauncherMode mode = LauncherMode::Play)
    {
        window = std::make_unique<LauncherWindow>(programs, user(), installed(), mode);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return *window;
    }
    QTreeWidget& list() const { return *window->findChild<QTreeWidget*>("quests"); }
    QPushButton& button(const char* name) const
    {
        return *window->findChild<QPushButton*>(QLatin1String(name));
    }
    // Each top-level row becomes its four columns joined with " | ".
    QStringList rows() const
    {
        QStringList result;
        for (int i = 0; i < list().topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = list().topLevelItem(i);
            result << QStringList{item->text(0), item->text(1), item->text(2), item->text(3)}.join(
                " | ");
        }
        return result;
    }

    QTemporaryDir temp;
    RecordingPrograms programs;
    std::unique_ptr<LauncherWindow> window;
    QStringList messages;
};

} // namespace virn::testing
