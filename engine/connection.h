#pragma once

#include "questfile.h"
#include "rowsource.h"

#include <QString>

#include <memory>
#include <optional>

namespace virn {

/// A connection to a quest file, named by a connection text such as
/// "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=data.mdb;Persist Security Info=False".
class Connection
{
public:
    void setConnectionString(const QString& text) { m_text = text; }
    const QString& connectionString() const { return m_text; }

    /// Checks the provider (3706 when it is not available) and the file named by
    /// `Data Source` in the working directory: 3024 when it is missing, 3343 when the
    /// provider cannot read its format. The user name, password and options are not used.
    void Open(const QString& user = {}, const QString& password = {}, int options = -1);
    /// Opens the file at `path` as Open opens the data source of a connection text with
    /// `provider`, with the same checks; for the tools, which name a file rather than a
    /// connection. The connection text is left as it was.
    void openFile(const QString& provider, const QString& path);

    /// The rows of the query "select * from <table>"; 3078 when the file has no such table.
    std::unique_ptr<RowSource> execute(const QString& source);

    /// Releases the file; the connection can be opened again.
    void Close();

private:
    QString m_text;
    std::optional<QuestFile> m_file;
};

} // namespace virn
