/*
 * Parses connection texts into provider, data source and mode, and decides whether a named data
 * provider may be used. A process-wide set of lowercased names records the providers that
 * setAvailable() has switched off; require() consults it after checking the name against the two
 * served providers.
 */
#include "connectionstring.h"

#include "runtimeerror.h"

#include <QSet>

namespace virn {

namespace {

// A function-local static: created on first use and kept for the whole run, starting empty so
// every served provider is available.
QSet<QString>& unavailableProviders()
{
    static QSet<QString> names;
    return names;
}

bool isServed(const QString& name)
{
    return name.compare(providers::kJet4, Qt::CaseInsensitive) == 0 ||
           name.compare(providers::kJet351, Qt::CaseInsensitive) == 0;
}

} // namespace

ConnectionString ConnectionString::parse(const QString& text)
{
    ConnectionString result;
    // Empty parts such as ";;" are dropped, and a part without "=" is skipped; a key given twice
    // keeps its last value.
    const auto pairs = text.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString& pair : pairs) {
        const qsizetype eq = pair.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QString key = pair.left(eq).trimmed();
        // Only the first "=" splits, so a value may itself contain "=".
        const QString value = pair.mid(eq + 1).trimmed();
        if (key.compare(QLatin1String("Provider"), Qt::CaseInsensitive) == 0)
            result.provider = value;
        else if (key.compare(QLatin1String("Data Source"), Qt::CaseInsensitive) == 0)
            result.dataSource = value;
        else if (key.compare(QLatin1String("Mode"), Qt::CaseInsensitive) == 0)
            result.mode = value;
    }
    return result;
}

bool ConnectionString::readOnly() const
{
    bool read = false;
    bool write = false;
    for (const QString& part : mode.split(QLatin1Char('|'))) {
        const QString word = part.trimmed();
        if (word.compare(QLatin1String("Read"), Qt::CaseInsensitive) == 0)
            read = true;
        else if (word.compare(QLatin1String("Write"), Qt::CaseInsensitive) == 0 ||
                 word.compare(QLatin1String("ReadWrite"), Qt::CaseInsensitive) == 0)
            write = true;
    }
    // For example "Read" gives true, "Read|Write" and "ReadWrite" give false, and an empty mode
    // gives false.
    return read && !write;
}

namespace providers {

void require(const QString& name)
{
    // Names are kept lowercased, so a differently cased name still matches its entry.
    if (!isServed(name) || unavailableProviders().contains(name.toLower()))
        throw err::providerNotFound();
}

void requireReadable(const QString& name, questtable::FileFormat format, const QString& fileName)
{
    // Only the 3.51 provider with a Jet 4 file is refused; every other pairing passes.
    if (format == questtable::FileFormat::Jet4 && name.compare(kJet351, Qt::CaseInsensitive) == 0)
        throw err::unrecognizedFormat(fileName);
}

void setAvailable(const QString& name, bool available)
{
    if (available)
        unavailableProviders().remove(name.toLower());
    else
        unavailableProviders().insert(name.toLower());
}

} // namespace providers

} // namespace virn
