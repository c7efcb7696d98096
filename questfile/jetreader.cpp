#include "jetreader.h"

#include "newname.h"
#include "questtable.h"
#include "runtimeerror.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <optional>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace virn::jetfile {

namespace {

using newname::displayName;

static_assert(jetmessage::kFileNotFound == err::kFileNotFound &&
              jetmessage::kDatabaseDamaged == err::kDatabaseDamaged &&
              jetmessage::kTableNotFound == err::kTableNotFound &&
              jetmessage::kUnrecognizedFormat == err::kUnrecognizedFormat);
static_assert(sizeof(std::optional<QString>) <= jetmessage::kFieldCost &&
              sizeof(std::vector<std::optional<QString>>) + 16 <= jetmessage::kRowCost);

QString& chosenReaderProgram()
{
    static QString program;
    return program;
}

std::chrono::milliseconds& readTimeLimit()
{
    static std::chrono::milliseconds limit = detail::kReadTimeLimit;
    return limit;
}

RuntimeError readerMissing(const QString& program)
{
    return {err::kProviderNotFound,
            QStringLiteral("Поставщик не найден. Возможно, он установлен неправильно: нет "
                           "программы чтения файлов Access «%1».")
                .arg(program)};
}

// The reader program's answer: what it wrote, when it wrote at most `maxBytes` and exited with
// success before `deadline`; nullopt when it crashed, failed, wrote more or ran longer (it is
// then killed). Raises 3706 when the program cannot be started.
std::optional<QByteArray> runReader(const QString& program, const QList<QByteArray>& arguments,
                                    std::chrono::steady_clock::time_point deadline,
                                    qsizetype maxBytes)
{
    const QByteArray file = QFile::encodeName(program);
    std::vector<char*> argv{const_cast<char*>(file.constData())};
    for (const QByteArray& argument : arguments)
        argv.push_back(const_cast<char*>(argument.constData()));
    argv.push_back(nullptr);
    char* environment[] = {nullptr};

    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return std::nullopt;
    // A pipe as large as the system allows lets the reader write its answer and end without
    // waiting for this side to empty the pipe piece by piece; the answer comes in large reads.
    const int pipeSize = ::fcntl(fds[1], F_SETPIPE_SZ, int(std::min<qsizetype>(maxBytes, 1 << 20)));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // The reader starts with no signal blocked or ignored, whatever this program does.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    // posix_spawn, not posix_spawnp: the program is named by its path, never looked up.
    const int spawned =
        ::posix_spawn(&pid, file.constData(), &actions, &attributes, argv.data(), environment);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (spawned != 0) {
        ::close(fds[0]);
        throw readerMissing(program);
    }

    using Clock = std::chrono::steady_clock;
    QByteArray answer;
    answer.reserve(std::min<qsizetype>(maxBytes, qsizetype(1) << 24));
    bool complete = false;
    const qsizetype chunk = std::max(pipeSize, 65536);
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            break;
        pollfd readable{fds[0], POLLIN, 0};
        const int ready = ::poll(&readable, 1, int(std::min<long long>(left.count(), 60000)));
        if (ready == 0 || (ready < 0 && errno == EINTR))
            continue;
        if (ready < 0)
            break;
        const qsizetype had = answer.size();
        // One byte more than the answer may hold shows an answer that is too long.
        const qsizetype room = std::min(chunk, maxBytes + 1 - had);
        answer.resize(had + room);
        const ssize_t n = ::read(fds[0], answer.data() + had, size_t(room));
        answer.resize(had + std::max<ssize_t>(n, 0));
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n <= 0) {
            complete = n == 0;
            break;
        }
        if (answer.size() > maxBytes)
            break;
    }
    ::close(fds[0]);
    if (!complete)
        ::kill(pid, SIGKILL);
    int status = 0;
    pid_t waited;
    do {
        waited = ::waitpid(pid, &status, 0);
    } while (waited < 0 && errno == EINTR);
    if (!complete)
        return std::nullopt;
    // Where children are reaped automatically (SIGCHLD ignored) the status is lost; the
    // message then has to show by itself that it is whole.
    if (waited == pid && !(WIFEXITED(status) && WEXITSTATUS(status) == 0))
        return std::nullopt;
    return answer;
}

// The reader's message.
class MessageReader
{
public:
    struct Bad
    {
    };

    explicit MessageReader(const QByteArray& bytes) : m_bytes(bytes)
    {
        if (bytes.size() < 2 * qsizetype(jetmessage::kMarkerSize) ||
            !bytes.startsWith(jetmessage::kStart) || !bytes.endsWith(jetmessage::kEnd))
            throw Bad{};
        m_position = qsizetype(jetmessage::kMarkerSize);
        m_end = bytes.size() - qsizetype(jetmessage::kMarkerSize);
    }
    quint32 number()
    {
        need(4);
        quint32 n;
        std::memcpy(&n, m_bytes.constData() + m_position, sizeof n);
        m_position += 4;
        return n;
    }
    std::optional<QString> string()
    {
        const quint32 length = number();
        if (length == jetmessage::kNullString)
            return std::nullopt;
        need(qsizetype(length) * 2);
        QString s(reinterpret_cast<const QChar*>(m_bytes.constData() + m_position),
                  qsizetype(length));
        m_position += qsizetype(length) * 2;
        return s;
    }
    /// The next string; when it equals `previous`, a copy of that one, which shares its text.
    std::optional<QString> string(const std::optional<QString>& previous)
    {
        if (previous && m_end - m_position >= 4) {
            quint32 length;
            std::memcpy(&length, m_bytes.constData() + m_position, sizeof length);
            const auto bytes = qsizetype(previous->size()) * 2;
            if (length == quint32(previous->size()) && m_end - m_position - 4 >= bytes &&
                std::memcmp(m_bytes.constData() + m_position + 4, previous->constData(),
                            size_t(bytes)) == 0) {
                m_position += 4 + bytes;
                return previous;
            }
        }
        return string();
    }
    void finish() const
    {
        if (m_position != m_end)
            throw Bad{};
    }

private:
    void need(qsizetype n) const
    {
        if (n < 0 || m_end - m_position < n)
            throw Bad{};
    }

    const QByteArray& m_bytes;
    qsizetype m_position = 0;
    qsizetype m_end = 0;
};

} // namespace

namespace detail {

std::vector<std::string> fieldsOf(const QString& tableName)
{
    std::vector<std::string> fields;
    if (tableName.compare(questtable::kTableName, Qt::CaseInsensitive) == 0) {
        for (const QString& field : questtable::fieldNames())
            fields.push_back(field.toStdString());
    }
    return fields;
}

void setReaderProgram(const QString& program, std::chrono::milliseconds timeLimit)
{
    chosenReaderProgram() = program;
    readTimeLimit() = timeLimit;
}

QString readerProgram()
{
    if (!chosenReaderProgram().isEmpty())
        return chosenReaderProgram();
    // This program's own folder, from the kernel: no search path and no working folder.
    const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    return QFileInfo(QFileInfo(self).absolutePath() + QStringLiteral("/" VIRN_JETREAD_RELATIVE))
        .absoluteFilePath();
}

Table decodeTable(const QByteArray& message, const QString& fileName,
                  std::chrono::steady_clock::time_point deadline)
{
    try {
        MessageReader reader(message);
        const quint32 status = reader.number();
        if (status != jetmessage::kOk) {
            const QString detail = reader.string().value_or(QString());
            reader.finish();
            switch (status) {
            case jetmessage::kTableNotFound:
                throw err::tableNotFound(detail);
            case jetmessage::kUnrecognizedFormat:
                throw err::unrecognizedFormat(fileName);
            case jetmessage::kFileNotFound:
                throw err::fileNotFound(fileName);
            default:
                throw detail.isEmpty() ? err::databaseDamaged(fileName)
                                       : err::databaseDamaged(fileName, detail);
            }
        }
        Table table;
        const quint32 columns = reader.number();
        for (quint32 i = 0; i < columns; ++i)
            table.columns.append(reader.string().value_or(QString()));
        const quint32 rows = reader.number();
        // A field equal to the one above it shares that one's text: quests repeat "non" and
        // their choices from room to room.
        const std::vector<std::optional<QString>> none(columns);
        for (quint32 r = 0; r < rows; ++r) {
            if (r % 4096 == 0 && std::chrono::steady_clock::now() > deadline)
                throw MessageReader::Bad{};
            const auto& above = table.rows.empty() ? none : table.rows.back();
            std::vector<std::optional<QString>> row;
            row.reserve(columns);
            for (quint32 i = 0; i < columns; ++i)
                row.push_back(reader.string(above[i]));
            table.rows.push_back(std::move(row));
        }
        reader.finish();
        return table;
    } catch (const MessageReader::Bad&) {
        throw err::databaseDamaged(fileName, QStringLiteral("чтение файла прервано"));
    }
}

} // namespace detail

Table readTable(const QString& path, const QString& tableName)
{
    const QString name = displayName(path);
    if (questtable::detectFormat(path) == questtable::FileFormat::Sqlite)
        throw err::unrecognizedFormat(name);
    const QFileInfo file(path);
    // The time limit covers the whole read, the decoding of the reader's answer included, and
    // the answer is never larger than the memory the table may cost.
    const auto deadline = std::chrono::steady_clock::now() + readTimeLimit();
    QList<QByteArray> arguments{QFile::encodeName(file.absoluteFilePath()), tableName.toUtf8()};
    for (const std::string& field : detail::fieldsOf(tableName))
        arguments.append(QByteArray::fromStdString(field));
    const auto message =
        runReader(detail::readerProgram(), arguments, deadline,
                  qsizetype(detail::memoryLimit(std::size_t(std::max<qint64>(file.size(), 0)))));
    if (!message)
        throw err::databaseDamaged(name, QStringLiteral("чтение файла прервано"));
    return detail::decodeTable(*message, name, deadline);
}

} // namespace virn::jetfile
