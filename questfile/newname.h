#pragma once

#include <QByteArray>
#include <QString>

#include <sys/types.h>

// The names of the quest files that the programs make: how an error names one, and giving a
// finished file a name that nothing may hold yet, so that a quest file appears whole under its
// name or not at all and never takes the place of anything.
namespace virn::newname {

/// The name by which an error names the file at `path`: its name without the folder.
QString displayName(const QString& path);

/// True when `a` and `b` are one file: the same file once links are followed (a second hard
/// link too). False when either is missing.
bool isSameFile(const QString& a, const QString& b);

/// The Russian reason for the errno value of a failed file operation.
QString ioReason(int error);

/// Gives the file `from` the further name `to`: a hard link, or a copy with mode `mode` on a
/// file system without them. Fails with EEXIST when anything has the name `to` (a dangling
/// link too), which it never replaces. Returns 0, or the errno value of the failure, having
/// left nothing at `to`.
int addName(const QByteArray& from, const QByteArray& to, mode_t mode);

/// Renames `from` to `to`. Without `replace` it fails with EEXIST when anything has the name
/// `to`, even when another program makes it in the meantime; on a file system without the atomic
/// form it adds the name as addName() does and then removes `from`. Returns 0, or the errno
/// value.
int moveName(const QByteArray& from, const QByteArray& to, bool replace);

} // namespace virn::newname
