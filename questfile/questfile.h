#pragma once

#include "connectionstring.h"
#include "questtable.h"
#include "rowsource.h"
#include "sqlitefile.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace virn {

/// A query "select <fields> from <table>", as the player's store and the editor's data control name
/// the rows they read.
struct SelectQuery
{
    /// The fields as the query spells them; empty for "*", every field.
    QStringList fields;
    QString table;

    /// Reads `text`, blanks and a bracketed table name allowed; raises 3131 for any other text.
    static SelectQuery parse(const QString& text);
};

/// A quest file, checked and ready to give the rows of its tables. Every program opens a quest
/// file for reading through this one class, whatever the file's format.
class QuestFile
{
public:
    /// The file that the connection text's `Data Source` names. Checks the provider (3706 when
    /// it is not available) and the file: 3024 when it is missing, 3343 when the provider
    /// cannot read its format. The user name, password and options of a connection text are
    /// not used.
    static QuestFile open(const QString& connectionText);
    /// The file at `path` as `provider` opens it, with the checks of open(connection text); for
    /// the tools, which name a file rather than a connection: the path is taken as it stands,
    /// whatever characters it holds.
    static QuestFile open(const QString& provider, const QString& path);
    /// The file at `path`, of any format that the programs read; for the tools, which name a
    /// file rather than a connection.
    static QuestFile openPath(const QString& path);

    const QString& path() const { return m_path; }
    questtable::FileFormat format() const { return m_format; }
    bool isOwnFormat() const { return m_format == questtable::FileFormat::Sqlite; }

    /// The rows of table `table`; 3078 when the file has no such table. `access` says how a
    /// failure of the database library of our own format is reported.
    std::unique_ptr<RowSource> rows(const QString& table,
                                    sqlitefile::Access access = sqlitefile::Access::Reading) const;

private:
    QuestFile(QString path, questtable::FileFormat format);

    QString m_path;
    questtable::FileFormat m_format;
};

} // namespace virn
