/*
 * Tells the format of a quest file from its first bytes, and gives the table's field names as a
 * QStringList and as SQL. detectFormat checks the name's type with stat before opening it, opens
 * without blocking, checks the type again on the open descriptor, and reads at most 100 bytes. Its
 * errors name the file by its display name.
 */
#include "questtable.h"

#include "jetsignature.h"
#include "nametaken.h"
#include "newname.h"
#include "runtimeerror.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace virn::questtable {

namespace {

constexpr char kSqliteSignature[] = "SQLite format 3";

} // namespace

const QStringList& fieldNames()
{
    // Built once, on first use, in the order of kFieldNames, so an index into this list is a field
    // index of Room.
    static const QStringList names = [] {
        QStringList all;
        for (const std::u16string_view name : kFieldNames)
            all << QStringView(name.data(), qsizetype(name.size())).toString();
        return all;
    }();
    return names;
}

bool isField(const QString& name)
{
    return fieldNames().contains(name);
}

QString createTableSql()
{
    return QStringLiteral("CREATE TABLE virn (ID INTEGER PRIMARY KEY AUTOINCREMENT, capt TEXT, "
                          "hist TEXT, q1 TEXT, q2 TEXT, q3 TEXT, q4 TEXT, d1 TEXT, d2 TEXT, "
                          "d3 TEXT, d4 TEXT, thing TEXT, dthing TEXT)");
}

FileFormat detectFormat(const QString& path)
{
    const QString name = newname::displayName(path);
    const QByteArray file = QFile::encodeName(path);
    struct stat status
    {
    };
    // The type is known before anything opens the name: opening a FIFO for reading waits for
    // a writer, and a device may do anything.
    if (::stat(file.constData(), &status) != 0) {
        const int error = errno;
        struct stat link
        {
        };
        // stat fails with ENOENT for a link whose target is gone, while lstat still finds the link
        // itself, so that case is told apart from a name that is simply missing.
        if (error == ENOENT && ::lstat(file.constData(), &link) == 0 && S_ISLNK(link.st_mode))
            throw err::danglingLink(name);
        if (error == ENOENT || error == ENOTDIR)
            throw err::fileNotFound(name);
        throw err::openFailed(name, newname::ioReason(error));
    }
    if (!S_ISREG(status.st_mode))
        throw err::notARegularFile(name);
    // O_NONBLOCK, and the type checked again on what was opened: the name may have changed.
    const int fd = ::open(file.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT)
            throw err::fileNotFound(name);
        throw err::openFailed(name, error == EACCES ? QStringLiteral("нет права на чтение файла.")
                                                    : newname::ioReason(error));
    }
    // Closes the descriptor on every way out, the throws below included.
    struct Closer
    {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))
        throw err::notARegularFile(name);
    char bytes[100];
    ssize_t got = 0;
    // A short or interrupted read is continued; a zero read at end of file, or an error, ends the
    // loop with what was got so far.
    while (got < ssize_t(sizeof bytes)) {
        const ssize_t n = ::read(fd, bytes + got, sizeof bytes - size_t(got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += n;
    }
    if (got == 0)
        throw err::emptyFile(name);
    const QByteArray head(bytes, qsizetype(got));
    const qint64 size = status.st_size;
    // The signature's terminating zero is compared too, 16 bytes in all; SQLite's header is 100
    // bytes, so a shorter file is never taken for one.
    if (head.size() >= 100 &&
        head.startsWith(QByteArray(kSqliteSignature, sizeof kSqliteSignature)))
        return FileFormat::Sqlite;
    // A size that stat reports as negative is passed as 0.
    switch (jetsignature::version(reinterpret_cast<const unsigned char*>(bytes), size_t(got),
                                  quint64(std::max<qint64>(size, 0)))) {
    case jetsignature::Version::Jet3:
        return FileFormat::Jet3;
    case jetsignature::Version::Jet4:
        return FileFormat::Jet4;
    case jetsignature::Version::None:
        break;
    }
    throw err::unrecognizedFormat(name);
}

} // namespace virn::questtable
