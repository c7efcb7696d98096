#include "launcherapp.h"

#include "launcherwindow.h"
#include "messagebox.h"
#include "programs.h"
#include "questlibrary.h"

#include <QApplication>
#include <QCommandLineParser>

namespace virn::launcher {

int playFile(const QString& file)
{
    try {
        const PlayFolder folder(file);
        if (!folder.isPrivate()) {
            SystemPrograms().start(kPlayer, folder.path(), {});
            return 0;
        }
        return runProgram(kPlayer, folder.path());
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
    parser.addPositionalArgument(QStringLiteral("файл"),
                                 QStringLiteral("Файл квеста, в который сразу начать играть."),
                                 QStringLiteral("[файл]"));
    parser.process(app);
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1) {
        ui::messageBox(QStringLiteral("Можно открыть только один файл квеста за раз."));
        return 1;
    }
    if (!files.isEmpty())
        return playFile(files.front());

    try {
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
