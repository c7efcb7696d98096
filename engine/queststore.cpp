/*
 * Keeps one connection and one keyset cursor over the table virn. Open and openFile both build
 * them through openCursor, unless a row opener is set, in which case Open builds the cursor from
 * the opener's rows and makes no connection. Every cursor operation goes through cursor(), so a
 * call before any Open or after Close raises object-not-set.
 */
#include "queststore.h"

#include "runtimeerror.h"

namespace virn {

const QString QuestStore::kConnection40 = QStringLiteral(
    "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=data.mdb;Persist Security Info=False");
const QString QuestStore::kConnection351 =
    QStringLiteral("Provider=Microsoft.Jet.OLEDB.3.51;Data Source=data.mdb;");

void QuestStore::Open(const QString& connectionString)
{
    if (m_rowOpener) {
        // The opener's rows take the place of the file's; no connection is made.
        m_recordset.reset();
        // The connection is dropped as well, so a later Close cannot close a connection left from
        // an earlier Open.
        m_connection.reset();
        auto recordset = std::make_unique<Recordset>();
        // If the opener raises, m_recordset is already empty, so the store is left closed and
        // isOpen is false.
        recordset->Open(m_rowOpener(connectionString));
        m_recordset = std::move(recordset);
        return;
    }
    openCursor([&connectionString](Connection& connection) {
        connection.setConnectionString(connectionString);
        connection.Open(QString(), QString(), -1);
    });
}

void QuestStore::openFile(const QString& provider, const QString& path)
{
    openCursor([&provider, &path](Connection& connection) { connection.openFile(provider, path); });
}

void QuestStore::openCursor(const std::function<void(Connection&)>& openConnection)
{
    // The earlier connection and cursor are dropped once the new ones take their place.
    m_recordset.reset();
    // The new connection is stored before it opens. If opening it or the query raises, m_recordset
    // stays empty, and cursor reads raise object-not-set.
    m_connection = std::make_unique<Connection>();
    openConnection(*m_connection);
    auto recordset = std::make_unique<Recordset>();
    recordset->Open(QStringLiteral("select * from virn"), *m_connection, Recordset::kKeyset,
                    Recordset::kReadOnly, -1);
    // The cursor is assigned only after its Open succeeds, so a failed query never leaves a
    // half-open cursor in the store.
    m_recordset = std::move(recordset);
}

Recordset& QuestStore::cursor() const
{
    // A closed store behaves as the run time does for an object that is not set.
    if (!m_recordset)
        throw err::objectNotSet();
    return *m_recordset;
}

bool QuestStore::Eof() const
{
    return cursor().Eof();
}

bool QuestStore::Bof() const
{
    return cursor().Bof();
}

void QuestStore::MoveFirst()
{
    cursor().MoveFirst();
}

void QuestStore::Move(qint32 n)
{
    cursor().Move(n);
}

NullableText QuestStore::FieldValue(const QString& name)
{
    return cursor().FieldValue(name);
}

std::vector<NullableText> QuestStore::FieldValues(const QStringList& names)
{
    return cursor().FieldValues(names);
}

qint64 QuestStore::position() const
{
    return cursor().position();
}

// A second Close finds both pointers empty and does nothing.
void QuestStore::Close()
{
    if (m_recordset)
        m_recordset->Close();
    m_recordset.reset();
    if (m_connection)
        m_connection->Close();
    m_connection.reset();
}

} // namespace virn
