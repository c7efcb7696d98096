#pragma once
// A quest file held by another program: a connection of its own with the write lock taken.

#include "runtimeerror.h"
#include "testhelpers.h"

#include <SQLiteCpp/Database.h>

#include <QFile>
#include <QString>

#include <optional>
#include <utility>

namespace virn::testing {

/// The run-time error that `operation` raises while another connection holds the file at
/// `path` locked for writing, or nothing when it raises none. The lock is given back after.
template <typename F>
std::optional<RuntimeError> raisedWhileLocked(const QString& path, F&& operation)
{
    SQLite::Database other(QFile::encodeName(path).toStdString(), SQLite::OPEN_READWRITE);
    other.exec("BEGIN EXCLUSIVE");
    std::optional<RuntimeError> error = raisedBy(std::forward<F>(operation));
    other.exec("ROLLBACK");
    return error;
}

} // namespace virn::testing
