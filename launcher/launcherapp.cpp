/*
 * Entry points of the launcher process. run() parses the command line and takes one of three
 * paths: the hidden editor option runs the editor in the current folder, a single file is played,
 * and with no file the user's quest root is prepared and the window runs until it is closed. A
 * LauncherError on any path is shown in a message box and turns into exit status 1.
 */
#include "launcherapp.h"

#include "editorlock.h"
#include "launcherwindow.h"
#include "messagebox.h"
#include "programs.h"
#include "questfolder.h"
#include "questlibrary.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>

namespace virn::launcher {

int playFile(const QString& file)
{
    try {
        const std::unique_ptr<QuestFolder> folder = playFolder(file);
        // A quest that needs no private folder goes to a detached player, and the launcher ends at
        // once with status 0.
        if (!folder->isPrivate()) {
            SystemPrograms().start(kPlayer, folder->path(), {});
            return 0;
        }
        // The unique_ptr holds the private folder until runProgram returns, so the folder outlasts
        // the player, whose exit status becomes the launcher's.
        return runProgram(kPlayer, folder->path());
    } catch (const LauncherError& error) {
        ui::messageBox(error.message());
        return 1;
    }
}

int runEditor(const QString& folder)
{
    // The lock object lives until this function returns, so it covers the whole editor run below.
    EditorLock lock(folder);
    // A folder in which no lock can be made is edited without one: the window that started
    // this run keeps its own count of the editors it started.
    if (!lock.take() && EditorLock::isHeld(folder)) {
        ui::messageBox(QStringLiteral("Квест в папке «%1» уже открыт в редакторе. Перейдите в его "
                                      "окно: второй редактор того же квеста не открывается.")
                           .arg(QDir::toNativeSeparators(folder)));
        return 1;
    }
    try {
        return runProgram(kEditor, folder);
    } catch (const LauncherError& error) {
        ui::messageBox(error.message());
        return 1;
    }
}

int run(QApplication& app)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Список квестов Virn: играть, редактировать, написать новый."));
    parser.addHelpOption();
    const QCommandLineOption edit(
        QStringLiteral("edit"),
        QStringLiteral("Выбрать квест для редактирования: Enter открывает его в редакторе."));
    parser.addOption(edit);
    // The option is registered as kRunEditorOption without its first two characters, while
    // startEditor passes kRunEditorOption whole as an argument.
    QCommandLineOption runEditorOption(kRunEditorOption.mid(2));
    runEditorOption.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(runEditorOption);
    parser.addPositionalArgument(QStringLiteral("файл"),
                                 QStringLiteral("Файл квеста, в который сразу начать играть."),
                                 QStringLiteral("[файл]"));
    parser.process(app);
    // Checked before the positional arguments, so an editor run ignores any file given with it.
    if (parser.isSet(runEditorOption))
        return runEditor(QDir::currentPath());
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1) {
        ui::messageBox(QStringLiteral("Можно открыть только один файл квеста за раз."));
        return 1;
    }
    if (!files.isEmpty())
        return playFile(files.front());

    try {
        // A root that cannot be prepared is reported, and the window still opens.
        prepareUserRoot(userQuestRoot(), installedQuestRoot());
    } catch (const LauncherError& error) {
        ui::messageBox(error.message());
    }
    SystemPrograms programs;
    LauncherWindow window(programs, userQuestRoot(), installedQuestRoot(),
                          parser.isSet(edit) ? LauncherMode::Edit : LauncherMode::Play);
    window.show();
    return app.exec();
}

} // namespace virn::launcher
