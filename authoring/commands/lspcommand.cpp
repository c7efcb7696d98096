/*
 * Runs the language server over the standard input and output inside the Qt event loop. LspServer
 * gets three callbacks: one sends a message, one finishes with a status, and one finds the live
 * preview address for a room. StdioTransport then feeds it incoming frames and the end of the
 * stream. The server is built before the transport, so it reaches the transport through `output`,
 * which is set only once the transport exists. The shared `finished` flag stops frames from
 * reaching the server once an exit was asked for.
 */
#include "commandline.h"
#include "commands.h"
#include "lspserver.h"
#include "previewaddress.h"
#include "stdiotransport.h"

#include <QCoreApplication>

#include <csignal>
#include <unistd.h>

namespace virn::authoring {

int runLsp(const QStringList& arguments)
{
    // A maximum of zero files makes any positional argument a usage error.
    CommandLine line(QStringLiteral("lsp"), QString(),
                     QStringLiteral("Языковой сервер (LSP 3.17) для текстового вида квеста: "
                                    "находки проверки по мере набора, подсказки о комнатах, "
                                    "переход к комнате, ссылки, безопасные правки комнат.\n"
                                    "Говорит по стандартному вводу и выводу; его запускает "
                                    "редактор (см. man virnquest, раздел «Редакторы»)."),
                     0);
    if (const auto status = line.parse(arguments))
        return *status;
    // A client that went away makes writes fail rather than end the server unreported.
    std::signal(SIGPIPE, SIG_IGN);
    bool finished = false;
    lsp::StdioTransport* output = nullptr;
    lsp::LspServer server(
        [&](const QByteArray& message) {
            // While `output` is still null a message is dropped; once set, a failed send ends the
            // loop with status 1.
            if (output && !output->send(message)) {
                // The client is gone: nobody reads the answers.
                finished = true;
                QCoreApplication::exit(1);
            }
        },
        [&](int status) {
            // QCoreApplication::exit only ends exec when control returns to the loop, so
            // `finished` keeps frames still being handled from reaching the server.
            finished = true;
            QCoreApplication::exit(status);
        },
        // «Играть с этой комнаты» points the running live preview of the file at the room.
        [](const QString& path, int room) -> std::optional<QString> {
            // Without a running live preview of the file, no address is given for the room.
            const std::optional<QString> address = runningPreviewAddress(path);
            if (!address)
                return std::nullopt;
            return playFromRoomAddress(*address, room);
        });
    lsp::StdioTransport transport(
        STDIN_FILENO, STDOUT_FILENO,
        [&](const lsp::Frame& frame) {
            if (!finished)
                server.receive(frame);
        },
        [&] {
            if (!finished)
                server.streamClosed();
        });
    output = &transport;
    // exec returns the status passed to QCoreApplication::exit, and that becomes the command's
    // exit status.
    return QCoreApplication::exec();
}

} // namespace virn::authoring
