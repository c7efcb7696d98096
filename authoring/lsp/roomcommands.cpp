// The commands of the server's code actions: the room-safe edits, applied by the client as one
// edit of the whole document, and playing from a room in the live preview.
#include "lspserver.h"

#include "protocoljson.h"
#include "roomactions.h"
#include "roomedit.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QUrl>

namespace virn::lsp {

namespace {

// The protocol's message types for window/showMessage and window/showMessageRequest: 2 marks a
// warning, 3 an information message.
constexpr int kMessageWarning = 2;
constexpr int kMessageInfo = 3;

// Turns an ASCII or UTF-8 literal into a QString; used for the protocol's keys and method names.
QString str(const char* text)
{
    return QString::fromUtf8(text);
}

// The number in a choice's title such as «На место 5».
std::optional<int> numberIn(const QJsonValue& choice)
{
    // Compiled once and shared by every call; it takes the first run of digits, so «На место 5»
    // gives 5, and a title with no digits, or a null choice from a dismissed question, gives
    // nullopt.
    static const QRegularExpression number(QStringLiteral("(\\d+)"));
    const QRegularExpressionMatch match = number.match(choice[str("title")].toString());
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1).toInt();
}

// The button's title is also the value compared when the client answers, so the question and the
// check must use this same constant.
const QString kForce = QStringLiteral("Всё равно");

} // namespace

// The preview command takes the room first and the document second; every other command takes the
// document's address first and the room second. An unknown command is only reported after the
// document and room checks pass.
QJsonValue LspServer::executeCommand(const QJsonObject& params)
{
    const QString command = params[str("command")].toString();
    const QJsonArray arguments = params[str("arguments")].toArray();
    if (command == kPlayFromRoomCommand) {
        // A missing or non-numeric argument reads as 0, so it fails the room < 1 check below
        // instead of reaching the preview.
        const int room = arguments.at(0).toInt();
        if (room < 1)
            throw RequestError{errc::kInvalidParams, QStringLiteral("нет номера комнаты")};
        playFromRoom(arguments.at(1).toString(), room);
        return QJsonValue();
    }
    const QString uri = arguments.at(0).toString();
    const int room = arguments.at(1).toInt();
    Document* document = documentNamed(uri);
    if (!document || room < 1)
        throw RequestError{errc::kInvalidParams,
                           QStringLiteral("нужны открытый документ и номер комнаты")};
    // Every command here starts with force false; a forced retry only comes from the author's
    // answer in refuseRoomEdit. A move without a third argument asks the author for the place
    // first.
    if (command == kInsertRoomCommand)
        insertRoom(uri, room);
    else if (command == kMoveRoomCommand)
        moveRoom(uri, room,
                 arguments.size() > 2 ? std::optional<int>(arguments.at(2).toInt()) : std::nullopt,
                 false);
    else if (command == kDeleteRoomCommand)
        deleteRoom(uri, room, false);
    else
        throw RequestError{errc::kInvalidParams, QStringLiteral("неизвестная команда ") + command};
    // The command's result is always null: the edit itself reaches the client through a separate
    // workspace/applyEdit request.
    return QJsonValue();
}

// Sends one WorkspaceEdit that replaces the whole document with `newText`, under `label`; the
// client's answer is ignored. A document closed in the meantime is skipped without a message.
void LspServer::applyRoomEdit(const QString& uri, const QString& label, const QByteArray& newText)
{
    Document* document = documentNamed(uri);
    if (!document)
        return;
    const QJsonObject edit{
        {str("changes"),
         QJsonObject{{uri, QJsonArray{wholeDocumentEdit(document->text, newText)}}}}};
    request(str("workspace/applyEdit"), {{str("label"), label}, {str("edit"), edit}},
            [](const QJsonValue&) {});
}

// With `forceMakesIt` false the warnings are only shown; otherwise the author is asked, and
// `forced` runs only when they pick kForce. «Отмена» or a dismissed question does nothing.
void LspServer::refuseRoomEdit(const document::RoomEdit& edit, bool forceMakesIt,
                               const std::function<void()>& forced)
{
    // Only an edit that force makes possible is offered again.
    if (!forceMakesIt) {
        showMessage(kMessageWarning, edit.warnings.join(u'\n'));
        return;
    }
    // The edit would change what a script does: the author decides.
    request(str("window/showMessageRequest"),
            {{str("type"), kMessageWarning},
             {str("message"), edit.warnings.join(u'\n')},
             {str("actions"), QJsonArray{QJsonObject{{str("title"), kForce}},
                                         QJsonObject{{str("title"), str("Отмена")}}}}},
            [forced](const QJsonValue& choice) {
                if (choice[str("title")].toString() == kForce)
                    forced();
            });
}

// Relies on executeCommand having already found the document. Insertion is never retried with
// force, so a refusal is final here.
void LspServer::insertRoom(const QString& uri, int room)
{
    const document::RoomEdit edit =
        document::insertRoomAfter(documentNamed(uri)->text.text(), room, false);
    if (edit.refused) {
        showMessage(kMessageWarning, edit.warnings.join(u'\n'));
        return;
    }
    applyRoomEdit(uri, QStringLiteral("Вставить комнату после %1").arg(room), edit.text);
    // Warnings of an edit that went ahead are shown as information after the edit has been sent.
    if (!edit.warnings.isEmpty())
        showMessage(kMessageInfo, edit.warnings.join(u'\n'));
}

void LspServer::moveRoom(const QString& uri, int room, std::optional<int> position, bool force)
{
    Document* document = documentNamed(uri);
    if (!document)
        return;
    if (!position) {
        // Where to: the client offers the places as the buttons of a question.
        analyse(*document);
        const int count = document->analysis.quest().roomCount();
        QJsonArray places;
        // The candidates are the first place, both neighbours and the last place, kept in range,
        // without the room itself and without repeats. Room 2 of 3 gives 1, 1, 3, 3, hence «На
        // место 1» and «На место 3»; room 1 of 3 gives «На место 2» and «На место 3».
        for (const int place : {1, room - 1, room + 1, count}) {
            if (place >= 1 && place <= count && place != room &&
                !places.contains(
                    QJsonObject{{str("title"), QStringLiteral("На место %1").arg(place)}}))
                places.append(
                    QJsonObject{{str("title"), QStringLiteral("На место %1").arg(place)}});
        }
        // Only a quest of a single room leaves no place to offer.
        if (places.isEmpty()) {
            showMessage(kMessageInfo, QStringLiteral("Комнату %1 некуда переместить").arg(room));
            return;
        }
        request(str("window/showMessageRequest"),
                {{str("type"), kMessageInfo},
                 {str("message"), QStringLiteral("Куда переместить комнату %1?").arg(room)},
                 {str("actions"), places}},
                [this, uri, room](const QJsonValue& choice) {
                    // The answer re-enters moveRoom with the chosen place, still unforced, so the
                    // edit is checked against the text as it is when the author answers.
                    if (const auto place = numberIn(choice))
                        moveRoom(uri, room, *place, false);
                });
        return;
    }
    const document::RoomEdit edit =
        document::moveRoom(document->text.text(), room, *position, force);
    const QString label =
        QStringLiteral("Переместить комнату %1 на место %2").arg(room).arg(*position);
    if (edit.refused) {
        // A second, forced attempt tells whether force alone would make the move possible. The
        // forced retry re-reads the document, so it acts on the text as it is at the moment the
        // author answers.
        refuseRoomEdit(
            edit,
            !force && !document::moveRoom(document->text.text(), room, *position, true).refused,
            [this, uri, room, position] { moveRoom(uri, room, position, true); });
        return;
    }
    applyRoomEdit(uri, label, edit.text);
    if (!edit.warnings.isEmpty())
        showMessage(kMessageInfo, edit.warnings.join(u'\n'));
}

void LspServer::deleteRoom(const QString& uri, int room, bool force)
{
    Document* document = documentNamed(uri);
    if (!document)
        return;
    const document::RoomEdit edit = document::deleteRoom(document->text.text(), room, force);
    if (edit.refused) {
        // Same two-step check as moveRoom: forcing is offered only when an unforced delete was
        // refused and a forced one would not be.
        refuseRoomEdit(edit,
                       !force && !document::deleteRoom(document->text.text(), room, true).refused,
                       [this, uri, room] { deleteRoom(uri, room, true); });
        return;
    }
    applyRoomEdit(uri, QStringLiteral("Удалить комнату %1").arg(room), edit.text);
    if (!edit.warnings.isEmpty())
        showMessage(kMessageInfo, edit.warnings.join(u'\n'));
}

void LspServer::playFromRoom(const QString& uri, int room)
{
    // A URI that is no local file gives an empty path, and then the preview is not asked at all.
    const QString path = QUrl(uri).toLocalFile();
    const std::optional<QString> address =
        m_preview && !path.isEmpty() ? m_preview(path, room) : std::nullopt;
    if (!address) {
        // With no path to name, the hint shows a placeholder file name the author must replace.
        const QString file = path.isEmpty() ? QStringLiteral("ФАЙЛ.yaml") : path;
        showMessage(kMessageInfo,
                    QStringLiteral("Предпросмотр не запущен. Запустите его командой: virnquest "
                                   "preview --watch %1 --start %2")
                        .arg(file)
                        .arg(room));
        return;
    }
    // window/showDocument with external true asks the client to open the address in an outside
    // program; clients that cannot do this get the address as a message instead.
    if (m_clientShowsDocuments) {
        request(str("window/showDocument"), {{str("uri"), *address}, {str("external"), true}},
                [](const QJsonValue&) {});
        return;
    }
    showMessage(kMessageInfo,
                QStringLiteral("Предпросмотр с комнаты %1: %2").arg(room).arg(*address));
}

} // namespace virn::lsp
