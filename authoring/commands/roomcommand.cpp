// virnquest room: rooms inserted, moved or deleted in a quest's text form, with every
// reference of every script renumbered.
#include "commandline.h"
#include "commands.h"
#include "roomedit.h"
#include "textfile.h"

namespace virn::authoring {

namespace {

// A room number as the command line gives it, or nothing after a usage error.
std::optional<int> roomNumber(const QString& text, const QString& what)
{
    // Any whole number from 0 up is accepted; 0 means before the first room for insert and is
    // checked against each action later.
    bool ok = false;
    const int n = text.toInt(&ok);
    if (!ok || n < 0) {
        usageError(QStringLiteral("room"),
                   QStringLiteral("%1 «%2» — не номер комнаты").arg(what, text));
        // usageError has already printed the message, so the caller only needs the empty result to
        // return kExitUsage.
        return std::nullopt;
    }
    return n;
}

} // namespace

int runRoom(const QStringList& arguments)
{
    // Up to four positional arguments are allowed: the action, one or two room numbers and the
    // file.
    CommandLine line(
        QStringLiteral("room"),
        QStringLiteral("insert N | move N M | delete N  ТЕКСТ [-o ТЕКСТ] [--force]"),
        QStringLiteral(
            "Меняет комнаты квеста в текстовом виде, перенумеровывая каждую ссылку на комнату "
            "(% N, end N,\nв том числе в вариантах rand) во всех сценариях; комментарии и "
            "оформление текста остаются.\n"
            "  insert N    вставить новую комнату после комнаты N (0 — перед первой)\n"
            "  move N M    переместить комнату N на место M\n"
            "  delete N    удалить комнату N\n"
            "Если изменение поменяет то, что делает сценарий (ссылка на удаляемую комнату, rndm "
            "при\nперестановке комнат 1 и 2), текст не меняется, пока не указан --force. Без -o "
            "текст\nзаменяется на месте. Статус 0 — изменено, 1 — изменение отклонено."),
        4);
    line.addOutputOption(QStringLiteral("записать новый текст в этот файл"),
                         QStringLiteral("ТЕКСТ"));
    line.addForceOption(QStringLiteral("изменить, даже если сценарии станут работать иначе"));
    if (const auto status = line.parse(arguments))
        return *status;
    const QStringList args = line.files();
    const QString action = args.value(0);
    // Only move takes a second number, so the file's position depends on the action.
    const int numbers = action == u"move" ? 2 : 1;
    if (action != u"insert" && action != u"move" && action != u"delete")
        return usageError(line.command(), action.isEmpty()
                                              ? QStringLiteral("не указано действие: insert, "
                                                               "move или delete")
                                              : QStringLiteral("действие «%1» неизвестно: "
                                                               "insert, move или delete")
                                                    .arg(action));
    // insert and delete take exactly three positional arguments and move takes four. A missing
    // file or number fails here.
    if (args.size() != numbers + 2)
        return usageError(line.command(),
                          QStringLiteral("нужны номер%1 комнаты и файл с текстом квеста")
                              .arg(numbers == 2 ? QStringLiteral("а") : QString()));
    const auto first = roomNumber(args.at(1), QStringLiteral("номер"));
    if (!first)
        return kExitUsage;
    std::optional<int> second;
    // The assignment inside the condition stores the place only for move and stops at the first
    // bad number.
    if (numbers == 2 && !(second = roomNumber(args.at(2), QStringLiteral("место"))))
        return kExitUsage;
    // The file always comes last, whatever the action.
    const QString& source = args.last();
    const std::optional<QByteArray> text = readTextFile(line.command(), source);
    if (!text)
        return kExitUsage;

    const bool force = line.force();
    document::RoomEdit edit;
    QString done;
    if (action == u"insert") {
        edit = document::insertRoomAfter(*text, *first, force);
        done = *first == 0 ? QStringLiteral("новая комната вставлена перед первой")
                           : QStringLiteral("новая комната вставлена после комнаты %1").arg(*first);
    } else if (action == u"move") {
        edit = document::moveRoom(*text, *first, *second, force);
        done = QStringLiteral("комната %1 перемещена на место %2").arg(*first).arg(*second);
    } else {
        edit = document::deleteRoom(*text, *first, force);
        done = QStringLiteral("комната %1 удалена").arg(*first);
    }
    // Warnings are printed even for an edit that succeeds, for example a forced problem or an ID
    // that was renumbered.
    for (const QString& warning : edit.warnings)
        printError(QStringLiteral("virnquest room: %1: %2").arg(source, warning));
    // Nothing is written when the edit is refused, and the --force hint is shown only when --force
    // was not given.
    if (edit.refused) {
        printError(QStringLiteral("virnquest room: %1: текст не изменён%2")
                       .arg(source, force ? QString()
                                          : QStringLiteral("; чтобы изменить его всё же, "
                                                           "укажите --force")));
        return kExitFindings;
    }
    // Without -o the output is the source itself, so the text is replaced in place.
    const QString output = line.output(source);
    if (!writeTextFile(line.command(), output, edit.text))
        return kExitUsage;
    // When the text went to standard output, the success message is left out so it does not mix
    // with the text.
    if (output != u"-")
        printOut(QStringLiteral("%1: %2").arg(output, done));
    return kExitOk;
}

} // namespace virn::authoring
