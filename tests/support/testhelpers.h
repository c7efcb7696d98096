#pragma once

#include "runtimeerror.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <optional>
#include <utility>

namespace virn::testing {

/// The run-time error that `operation` raises, or nothing when it raises none. Exceptions of
/// other types pass through.
template <typename F> std::optional<RuntimeError> raisedBy(F&& operation)
{
    try {
        operation();
    } catch (const RuntimeError& e) {
        return e;
    }
    return std::nullopt;
}

/// The number of the run-time error that `operation` raises, or 0 when it raises none.
template <typename F> int errorOf(F&& operation)
{
    const std::optional<RuntimeError> error = raisedBy(std::forward<F>(operation));
    return error ? error->number() : 0;
}

/// The whole content of a file, or nothing when it cannot be read.
inline QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace virn::testing
