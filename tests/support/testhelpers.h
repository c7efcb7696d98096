#pragma once

#include "runtimeerror.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <cctype>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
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

/// Writes `bytes` into the file at `path`, replacing what it held, and makes its folder. Raises
/// std::runtime_error when it cannot, which fails the test that asked.
inline void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(bytes) != bytes.size() || !file.flush())
        throw std::runtime_error("cannot write " + path.toStdString());
}

/// A case's readable name as GoogleTest takes it for a parameterised test: each run of
/// characters other than ASCII letters and digits becomes one "_", none at either end.
inline std::string caseName(std::string_view text)
{
    std::string name;
    bool gap = false;
    for (const char c : text) {
        if (std::isalnum(static_cast<unsigned char>(c)) && static_cast<unsigned char>(c) < 0x80) {
            if (gap && !name.empty())
                name += '_';
            name += c;
            gap = false;
        } else {
            gap = true;
        }
    }
    return name.empty() ? std::string("case") : name;
}

} // namespace virn::testing
