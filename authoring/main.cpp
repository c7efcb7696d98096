// virnquest: tools for quest authors. The first argument names the command.
#include "commands.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

struct Command
{
    const char* name;
    int (*run)(const QStringList&);
    const char* summary;
};

const Command kCommands[] = {
    {"playtest", virn::authoring::runPlaytest,
     "играет квест случайным образом и сообщает, что встретилось"},
    {"export", virn::authoring::runExport, "записывает квест в текстовом виде"},
    {"import", virn::authoring::runImport, "собирает файл квеста из текстового вида"},
    {"convert", virn::authoring::runConvert, "переводит квест Access в наш формат"},
};

void print(std::FILE* stream, const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
}

QString usage()
{
    QString text = QStringLiteral("Использование: virnquest КОМАНДА [ПАРАМЕТРЫ] [ФАЙЛ]\n\n"
                                  "Команды:\n");
    for (const Command& command : kCommands)
        text += QStringLiteral("  %1  %2\n")
                    .arg(QString::fromUtf8(command.name).leftJustified(10),
                         QString::fromUtf8(command.summary));
    text += QStringLiteral("\nФАЙЛ — файл квеста, по умолчанию data.mdb в рабочей папке.\n"
                           "Справка по команде: virnquest КОМАНДА --help\n");
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("virnquest"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VIRN_VERSION));
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 2) {
        print(stderr, QStringLiteral("virnquest: не указана команда.\n\n") + usage());
        return 2;
    }
    const QString& name = arguments.at(1);
    if (name == QLatin1String("--help") || name == QLatin1String("-h") ||
        name == QLatin1String("help")) {
        print(stdout, usage());
        return 0;
    }
    if (name == QLatin1String("--version") || name == QLatin1String("-v")) {
        print(stdout, QStringLiteral("virnquest %1\n").arg(QCoreApplication::applicationVersion()));
        return 0;
    }
    for (const Command& command : kCommands) {
        if (name == QLatin1String(command.name))
            return command.run(QStringList{arguments.at(0) + QLatin1Char(' ') + name} +
                               arguments.mid(2));
    }
    print(stderr, QStringLiteral("virnquest: неизвестная команда «%1».\n\n").arg(name) + usage());
    return 2;
}
