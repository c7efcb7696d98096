#pragma once

#include "runtimeerror.h"

#include <QByteArray>
#include <QFile>
#include <QString>

namespace virn::testing {

/// The number of the run-time error that `operation` raises, or 0 when it raises none.
template <typename F> int errorOf(F&& operation)
{
    try {
        operation();
    } catch (const RuntimeError& e) {
        return e.number();
    }
    return 0;
}

/// The whole content of a file, or nothing when it cannot be read.
inline QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace virn::testing
