#pragma once

#include <QString>

#include <optional>

namespace virn::authoring {

/// Where a running live preview (`virnquest preview --watch FILE.yaml`) of a quest text file
/// leaves its address, so that another program of the same user (the language server's
/// «Играть с этой комнаты») can point a browser at it.
///
/// The file is `$XDG_RUNTIME_DIR/virn/preview-HASH.url` (without XDG_RUNTIME_DIR, the runtime
/// location of QStandardPaths, then `virn/` in it), HASH the hex SHA-256 of the quest file's
/// canonical path. The folder is made with mode 0700, the file with 0600: the address holds the
/// preview's secret token. The file holds two lines: the address
/// (`http://127.0.0.1:PORT/TOKEN/`) and the preview's process id; the preview removes it when
/// it ends, and a reader ignores a file whose process is gone (a preview that was killed).
///
/// An address from here plays the quest from room N at `playFromRoomAddress(address, N)`:
/// `http://127.0.0.1:PORT/TOKEN/?room=N`. Opening it in a browser shows the live page, which
/// starts a fresh game in room N and follows the file from there. The address serves only the
/// preview's own page on 127.0.0.1; any other path, token or Host is refused.

/// The file that holds the address of a preview of `questTextPath`, or an empty string when
/// the path cannot be resolved (the file does not exist) or there is no runtime folder.
QString previewAddressFile(const QString& questTextPath);

/// Writes `address` with this process's id for `questTextPath`, atomically (a new file renamed
/// into place), mode 0600. Returns false when it cannot.
bool writePreviewAddress(const QString& questTextPath, const QString& address);

/// Removes the file that writePreviewAddress wrote for `questTextPath`, when this process
/// wrote it.
void removePreviewAddress(const QString& questTextPath);

/// The address of the running preview of `questTextPath`, or nothing when there is none (no
/// file, a file of a process that is gone, a file not owned by this user, not an address of
/// 127.0.0.1).
std::optional<QString> runningPreviewAddress(const QString& questTextPath);

/// The address that makes the preview page at `address` (as runningPreviewAddress gives it)
/// play from room `room` (1 and up).
QString playFromRoomAddress(const QString& address, int room);

} // namespace virn::authoring
