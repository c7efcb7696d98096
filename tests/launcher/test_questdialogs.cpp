// The launcher's dialogs over its window: the name of a new quest, refused and corrected in the
// open dialog, and the open dialog, its start, a quest folder chosen and its columns in Russian;
// Enter after a button's dialog has chosen a quest.
#include "launcherwindow.h"

#include "launcherwindowtesting.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QInputDialog>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <QTreeView>
#include <QTreeWidget>
#include <QWindow>

using namespace virn::launcher;
using namespace virn::testing;
namespace ui = virn::ui;

namespace {

TEST_F(LauncherWindowTest, TheNewQuestDialogStaysOpenWithTheTextWhileTheNameIsRefused)
{
    open();
    // The dialog runs its own event loop; it is answered from inside that loop.
    QString asked;
    QStringList seen;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        asked = dialog->labelText();
        for (const char* name : {"Мой квест", "../вне"}) {
            dialog->setTextValue(QString::fromUtf8(name));
            dialog->accept();
            seen << QString("%1 [%2]").arg(dialog->isVisible() ? "open" : "closed",
                                           dialog->textValue());
        }
        dialog->setTextValue("  Из окна  ");
        dialog->accept();
        seen << (dialog->isVisible() ? "open" : "closed");
    });
    button("newQuest").click();
    EXPECT_TRUE(asked.startsWith("Название квеста"));
    EXPECT_EQ(seen, QStringList({"open [Мой квест]", "open [../вне]", "closed"}));
    EXPECT_EQ(messages, QStringList({checkNewQuestName(user(), "Мой квест"),
                                     checkNewQuestName(user(), "../вне")}))
        << "each refusal told, over the dialog";
    EXPECT_EQ(programs.started,
              QStringList({"virn-launcher --run-editor in " + user() + "/Из окна"}))
        << "blanks around the name dropped";
    EXPECT_EQ(window->currentQuest()->title, "Из окна");

    QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
    button("newQuest").click();
    EXPECT_EQ(programs.started.size(), 1) << "cancelled: nothing made";
}

TEST_F(LauncherWindowTest, TheOpenDialogStartsInTheHomeAndTakesAQuestFolder)
{
    makeQuest(path("elsewhere/Чужой"), {"Там"});
    open();
    QString started;
    QStringList filters;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        started = dialog->directory().absolutePath();
        filters = dialog->nameFilters();
        dialog->setDirectory(path("elsewhere"));
        dialog->selectFile(path("elsewhere/Чужой"));
        static_cast<QDialog*>(dialog)->accept(); // as the Open button does
    });
    button("open").click();
    EXPECT_EQ(started, QDir::homePath());
    EXPECT_EQ(filters.value(0), "Файлы квестов (*.mdb)");
    EXPECT_EQ(window->currentQuest()->folder, path("elsewhere/Чужой"));
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(LauncherWindowTest, TheOpenDialogsColumnsReadInRussian)
{
    // Qt's Russian texts, as the window kit installs them in a Russian session: a translator
    // owned by the application.
    auto* russian = new QTranslator(QCoreApplication::instance());
    const std::unique_ptr<QTranslator> owned(russian);
    if (!russian->load(QLocale(QLocale::Russian), "qtbase", "_",
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        GTEST_SKIP() << "Qt's Russian translations are not installed";
    QCoreApplication::installTranslator(russian);
    QDir().mkpath(path("elsewhere/Папка"));
    makeQuestFile(path("elsewhere/квест.mdb"), {"Там"});
    open();
    QStringList columns;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        auto* view = dialog->findChild<QTreeView*>("treeView");
        ASSERT_NE(view, nullptr);
        auto* files = qobject_cast<QFileSystemModel*>(dialog->findChild<QFileSystemModel*>());
        ASSERT_NE(files, nullptr);
        QSignalSpy loaded(files, &QFileSystemModel::directoryLoaded);
        dialog->setDirectory(path("elsewhere"));
        while (view->model()->rowCount(view->rootIndex()) < 2 && loaded.wait(10000)) {
        }
        const QAbstractItemModel& model = *view->model();
        for (int column = 0; column < model.columnCount(); ++column)
            columns << model.headerData(column, Qt::Horizontal).toString();
        for (int row = 0; row < model.rowCount(view->rootIndex()); ++row)
            columns << model.index(row, 0, view->rootIndex()).data().toString() + ": " +
                           model.index(row, 2, view->rootIndex()).data().toString();
        dialog->reject();
    });
    button("open").click();
    QCoreApplication::removeTranslator(russian);
    ASSERT_GE(columns.size(), 5);
    EXPECT_EQ(columns.mid(0, 5),
              QStringList({"Имя", "Размер", "Тип", "Дата изменения", "Папка: Папка"}))
        << columns.join('\n').toStdString();
}

TEST_F(LauncherWindowTest, AfterAButtonHasChosenAQuestEnterOpensItNotThatButtonAgain)
{
    // Each button clicked through the window, its dialog answered, then Enter on the window,
    // whose list shows the quest that the button chose.
    struct Case
    {
        const char* button;
        const char* before; // the quest chosen before the click; null: the first
        const char* typed;  // into the name dialog; null for the question of deleting
        const char* chosen; // the quest chosen after it; null: the neighbour of the deleted one
    };
    const Case cases[] = {
        {"newQuest", nullptr, "Новый", "Новый"},
        {"rename", "Мой квест", "Другое", "Другое"},
        {"delete", "Новый", nullptr, nullptr},
    };
    // The desktop's trash, in a home of the test's own.
    QDir().mkpath(path("home/.local/share"));
    const QByteArray savedHome = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(path("home/.local/share")));
    int asked = 0;
    ui::testing::setQuestionHandler([&](const ui::testing::ShownMessage&) { return asked++; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        programs.endAll();
        programs.started.clear();
        asked = 0;
        open();
        if (c.before) {
            ASSERT_TRUE(window->selectQuest(user() + "/" + c.before));
        }
        QWindow* shown = window->windowHandle();
        ASSERT_NE(shown, nullptr);
        QTimer answer;
        answer.setSingleShot(true);
        QObject::connect(&answer, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            dialog->setTextValue(QString::fromUtf8(c.typed));
            QTest::keyClick(dialog->windowHandle(), Qt::Key_Return);
        });
        if (c.typed)
            answer.start(0);
        QPushButton& pressed = button(c.button);
        QTest::mouseClick(shown, Qt::LeftButton, Qt::NoModifier,
                          pressed.mapTo(window.get(), pressed.rect().center()));
        ASSERT_EQ(QApplication::activeModalWidget(), nullptr);
        ASSERT_NE(window->currentQuest(), nullptr);
        const QString chosen = window->currentQuest()->folder;
        if (c.chosen)
            EXPECT_EQ(chosen, user() + "/" + c.chosen);
        else
            EXPECT_NE(chosen, user() + "/" + c.before);
        const QStringList before = programs.started;

        // Should Enter open a dialog again, it is closed and told.
        QStringList reopened;
        QTimer close;
        QObject::connect(&close, &QTimer::timeout, [&] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                reopened << modal->windowTitle();
                modal->close();
            }
        });
        close.start(50);
        QTest::keyClick(shown, Qt::Key_Return);
        close.stop();
        EXPECT_EQ(programs.started, before + QStringList("virn in " + chosen));
        EXPECT_EQ(reopened, QStringList());
        EXPECT_EQ(asked, c.typed ? 0 : 1) << "deleting asked once";
        EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    }
    savedHome.isEmpty() ? qunsetenv("XDG_DATA_HOME") : qputenv("XDG_DATA_HOME", savedHome);
}

} // namespace
