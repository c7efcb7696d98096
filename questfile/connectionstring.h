#pragma once

#include "questtable.h"

#include <QString>

namespace virn {

/// The parts of a connection text that our data-access layer uses, e.g.
/// "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=data.mdb;Persist Security Info=False".
struct ConnectionString
{
    QString provider;
    QString dataSource;
    QString mode;

    /// Reads `key=value;` pairs; key names are case-insensitive, unknown keys are ignored,
    /// blanks around keys and values are dropped.
    static ConnectionString parse(const QString& text);

    /// True when `Mode` asks for reading only ("Read", without "Write" or "ReadWrite").
    bool readOnly() const;
};

namespace providers {

inline const QString kJet4 = QStringLiteral("Microsoft.Jet.OLEDB.4.0");
inline const QString kJet351 = QStringLiteral("Microsoft.Jet.OLEDB.3.51");

/// Raises 3706 unless `name` is one of the providers that our engine serves and that is
/// available (names compared case-insensitively).
void require(const QString& name);

/// Raises 3343 when the provider cannot read a file of that format: the 3.51 provider knows
/// our own files and Jet 3, but not Jet 4.
void requireReadable(const QString& name, questtable::FileFormat format, const QString& fileName);

/// Makes a provider unavailable (or available again), as if it were not installed; for tests.
void setAvailable(const QString& name, bool available);

} // namespace providers

} // namespace virn
