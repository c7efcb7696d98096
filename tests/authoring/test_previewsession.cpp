// The live preview following a quest text: the real `virnquest preview --watch` on a file in a
// temporary folder, its event stream read over HTTP while the test saves the file in the ways
// editors do. Every wait is for an event, with a generous limit for slow (sanitizer) builds.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int kWaitMs = 60000;

enum class Save
{
    InPlace,     ///< the old file's content written over
    RenamedOver, ///< a new file beside it, renamed over the old one
};

// A quest of two rooms; `story` is the first room's.
QByteArray questText(const QByteArray& story, const QByteArray& hallCaption = "Зал")
{
    QByteArray text;
    const auto add = [&](int id, const QByteArray& caption, const QByteArray& hist, int to) {
        text += "- ID: " + QByteArray::number(id) + "\n  capt: " + caption + "\n  hist: " + hist +
                "\n  q1: Дальше\n  q2: non\n  q3: non\n  q4: non\n  d1: \"% " +
                QByteArray::number(to) +
                "\"\n  d2: \"\"\n  d3: \"\"\n  d4: \"\"\n"
                "  thing: non\n  dthing: \"\"\n";
    };
    add(1, "Развилка", story, 2);
    add(2, hallCaption, "Большой зал.", 1);
    return text;
}

struct Event
{
    QByteArray name;
    QByteArray data;
    long long serial = 0;
};

// One event stream of the server, read from a socket: the HTTP head, the chunks, the events.
class EventStream
{
public:
    EventStream(int port, const QByteArray& path)
    {
        m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (m_socket < 0 ||
            ::connect(m_socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
            return;
        const QByteArray request =
            "GET " + path + "events HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) +
            "\r\n\r\n";
        m_open = ::send(m_socket, request.data(), static_cast<size_t>(request.size()),
                        MSG_NOSIGNAL) == request.size();
    }
    ~EventStream()
    {
        if (m_socket >= 0)
            ::close(m_socket);
    }
    EventStream(const EventStream&) = delete;
    EventStream& operator=(const EventStream&) = delete;

    /// The next event; none when the stream ended or nothing came before `deadline` (the
    /// stream's keep-alive comments do not count).
    std::optional<Event> next(const QDeadlineTimer& deadline)
    {
        while (m_open) {
            if (std::optional<Event> event = takeEvent())
                return event;
            pollfd ready{m_socket, POLLIN, 0};
            const int polled = ::poll(&ready, 1, static_cast<int>(deadline.remainingTime()));
            if (polled < 0 && errno == EINTR)
                continue;
            if (polled <= 0)
                return std::nullopt;
            char bytes[65536];
            const ssize_t got = ::recv(m_socket, bytes, sizeof bytes, 0);
            if (got <= 0) {
                m_open = false;
                m_ended = true;
                break;
            }
            m_raw.append(bytes, got);
            unchunk();
        }
        return takeEvent();
    }
    bool ended() const { return m_ended; }

private:
    // Moves whole chunks of the response's body from what was received to the events' text.
    void unchunk()
    {
        if (!m_headRead) {
            const qsizetype end = m_raw.indexOf("\r\n\r\n");
            if (end < 0)
                return;
            m_status = m_raw.left(m_raw.indexOf("\r\n"));
            m_headRead = true;
            m_raw.remove(0, end + 4);
        }
        for (;;) {
            const qsizetype line = m_raw.indexOf("\r\n");
            if (line < 0)
                return;
            bool ok = false;
            const qsizetype size = m_raw.left(line).toLongLong(&ok, 16);
            if (!ok || m_raw.size() < line + 2 + size + 2)
                return;
            m_body += m_raw.mid(line + 2, size);
            m_raw.remove(0, line + 2 + size + 2);
        }
    }

    std::optional<Event> takeEvent()
    {
        for (;;) {
            const qsizetype end = m_body.indexOf("\n\n");
            if (end < 0)
                return std::nullopt;
            const QList<QByteArray> lines = m_body.left(end).split('\n');
            m_body.remove(0, end + 2);
            Event event;
            QByteArrayList data;
            for (const QByteArray& line : lines) {
                if (line.startsWith("event: "))
                    event.name = line.mid(7);
                else if (line.startsWith("data: "))
                    data += line.mid(6);
            }
            if (event.name.isEmpty())
                continue; // a keep-alive comment
            event.data = data.join('\n');
            event.serial =
                QJsonDocument::fromJson(event.data).object().value(QStringLiteral("v")).toInteger();
            return event;
        }
    }

    int m_socket = -1;
    bool m_open = false;
    bool m_ended = false;
    bool m_headRead = false;
    QByteArray m_status;
    QByteArray m_raw;
    QByteArray m_body;
};

// The real program on a quest text in a folder of its own; xdg-open is a script that opens
// nothing.
class PreviewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        m_quest = m_folder.filePath(QStringLiteral("квест.yaml"));
        write(questText("Начало."), Save::InPlace);
        ASSERT_TRUE(QDir(m_folder.path()).mkpath(QStringLiteral("bin")));
        ASSERT_TRUE(QDir(m_folder.path()).mkpath(QStringLiteral("runtime")));
        QFile::setPermissions(m_folder.filePath(QStringLiteral("runtime")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile opener(m_folder.filePath(QStringLiteral("bin/xdg-open")));
        ASSERT_TRUE(opener.open(QIODevice::WriteOnly));
        opener.write("#!/bin/sh\nexit 0\n");
        opener.close();
        opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PATH"), m_folder.filePath(QStringLiteral("bin")) + u':' +
                                                       environment.value("PATH"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"),
                           m_folder.filePath(QStringLiteral("runtime")));
        m_program.setProcessEnvironment(environment);
        m_program.start(QStringLiteral(VIRN_QUEST_PROGRAM),
                        {QStringLiteral("preview"), QStringLiteral("--watch"), m_quest});
        while (!m_program.canReadLine() && m_program.waitForReadyRead(kWaitMs)) {
        }
        const QString printed = QString::fromUtf8(m_program.readLine());
        const QRegularExpressionMatch address =
            QRegularExpression(QStringLiteral("http://127\\.0\\.0\\.1:(\\d+)(/\\w+/)"))
                .match(printed);
        ASSERT_TRUE(address.hasMatch()) << printed.toStdString() << programErrors();
        m_stream.emplace(address.captured(1).toInt(), address.captured(2).toUtf8());
        // The stream begins with what the pages are shown now.
        wait([](const Event& e) { return e.name == "map" && e.serial == 1; }, "the first map");
    }

    void TearDown() override
    {
        m_stream.reset();
        if (m_program.state() != QProcess::NotRunning) {
            m_program.terminate();
            ASSERT_TRUE(m_program.waitForFinished(kWaitMs));
        }
        // Stopped by SIGTERM it ends normally: a sanitizer's finding would make it fail.
        EXPECT_EQ(m_program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(m_program.exitCode(), 0) << programErrors();
    }

    void write(const QByteArray& text, Save how)
    {
        const QString target = how == Save::InPlace ? m_quest : m_quest + QStringLiteral(".new");
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(text), text.size());
        file.close();
        if (how == Save::RenamedOver) {
            ASSERT_EQ(std::rename(QFile::encodeName(target).constData(),
                                  QFile::encodeName(m_quest).constData()),
                      0);
        }
    }

    /// Reads events until one satisfies `wanted`; fails when the stream ends or stays quiet
    /// too long. Events come in the order of their serials.
    std::optional<Event> wait(const std::function<bool(const Event&)>& wanted, const char* what)
    {
        const QDeadlineTimer deadline(kWaitMs);
        while (std::optional<Event> event = m_stream->next(deadline)) {
            EXPECT_GE(event->serial, m_lastSerial) << event->name.toStdString();
            m_lastSerial = event->serial;
            m_seen.push_back(*event);
            if (wanted(*event))
                return event;
        }
        std::string seen;
        for (const Event& event : m_seen) {
            const qsizetype story = event.data.indexOf("\",\"");
            seen += "\n  " + event.name.toStdString() + " " + std::to_string(event.serial) + " " +
                    event.data.mid(story, 60).toStdString();
        }
        ADD_FAILURE() << "waited in vain for " << what
                      << (m_stream->ended() ? " (the stream ended)" : "") << "; came:" << seen
                      << programErrors();
        return std::nullopt;
    }

    /// Waits for the quest whose first story is `story`, then for its map.
    void waitForQuest(const QByteArray& story)
    {
        const QByteArray shown = "\"" + story + "\"";
        const std::optional<Event> quest =
            wait([&](const Event& e) { return e.name == "quest" && e.data.contains(shown); },
                 story.constData());
        ASSERT_TRUE(quest);
        const std::optional<Event> map =
            wait([&](const Event& e) { return e.name == "map" && e.serial == quest->serial; },
                 "its map");
        ASSERT_TRUE(map);
        EXPECT_TRUE(map->data.contains("svg")) << map->data.left(200).toStdString();
    }

    std::string programErrors()
    {
        if (m_program.state() != QProcess::NotRunning) {
            m_program.terminate();
            m_program.waitForFinished(kWaitMs);
        }
        return "\nvirnquest said:\n" + m_program.readAllStandardError().toStdString();
    }

    QTemporaryDir m_folder;
    QString m_quest;
    QProcess m_program;
    std::optional<EventStream> m_stream;
    std::vector<Event> m_seen;
    long long m_lastSerial = 0;
};

TEST_F(PreviewTest, FollowsEachSaveInEitherWayWithItsMapAndItsFault)
{
    const Save ways[] = {Save::RenamedOver, Save::InPlace,     Save::InPlace,
                         Save::RenamedOver, Save::RenamedOver, Save::InPlace};
    int n = 0;
    for (const Save how : ways) {
        SCOPED_TRACE(how == Save::InPlace ? "in place" : "renamed over");
        const QByteArray story = "Сохранение " + QByteArray::number(++n) + ".";
        write(questText(story), how);
        ASSERT_NO_FATAL_FAILURE(waitForQuest(story));

        // A damaged text, then the quest again.
        write(questText(story, "\"Зал"), how);
        ASSERT_TRUE(wait(
            [](const Event& e) { return e.name == "fault" && e.data.contains("{\"line\":15,"); },
            "the text error on line 15"));
        const QByteArray mended = story + " Исправлено.";
        write(questText(mended), how);
        ASSERT_NO_FATAL_FAILURE(waitForQuest(mended));
    }
}

TEST_F(PreviewTest, QuickSavesEndWithTheLastOne)
{
    // Saves one right after another, none waited for: in place, renamed over, and the two
    // ways in turn.
    const std::vector<std::vector<Save>> series = {
        std::vector<Save>(8, Save::InPlace),
        std::vector<Save>(8, Save::RenamedOver),
        {Save::InPlace, Save::RenamedOver, Save::InPlace, Save::RenamedOver, Save::InPlace,
         Save::RenamedOver, Save::InPlace, Save::RenamedOver},
        {Save::RenamedOver, Save::InPlace, Save::RenamedOver, Save::InPlace, Save::RenamedOver,
         Save::InPlace, Save::RenamedOver, Save::InPlace},
    };
    for (size_t k = 0; k < series.size(); ++k) {
        SCOPED_TRACE(k);
        QByteArray story;
        for (size_t n = 0; n < series[k].size(); ++n) {
            story =
                "Серия " + QByteArray::number(k) + ", сохранение " + QByteArray::number(n) + ".";
            write(questText(story), series[k][n]);
        }
        ASSERT_NO_FATAL_FAILURE(waitForQuest(story));
    }
}

TEST_F(PreviewTest, AFileLeftEmptyIsToldOnceItStaysSo)
{
    // Empty for a moment is a save in progress; left empty, it is a fault of the text.
    for (const Save how : {Save::InPlace, Save::RenamedOver}) {
        write("\n", how);
        const std::optional<Event> fault =
            wait([](const Event& e) { return e.name == "fault"; }, "the empty file's fault");
        ASSERT_TRUE(fault);
        EXPECT_TRUE(fault->data.contains("файл пуст, в нём нет ни одной комнаты"))
            << fault->data.toStdString();
        const QByteArray story = how == Save::InPlace ? "Снова на месте." : "Снова рядом.";
        write(questText(story), how);
        ASSERT_NO_FATAL_FAILURE(waitForQuest(story));
    }
}

TEST_F(PreviewTest, FollowsTheNewFileWhileTheOldOneIsStillOpen)
{
    // Another program (a viewer, a backup) keeps the old file open: it outlives the rename,
    // and only the name leads to the file saved next.
    QFile old(m_quest);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    write(questText("Переименован."), Save::RenamedOver);
    ASSERT_NO_FATAL_FAILURE(waitForQuest("Переименован."));
    write(questText("На месте."), Save::InPlace);
    ASSERT_NO_FATAL_FAILURE(waitForQuest("На месте."));
    old.close();
    write(questText("Старый закрыт."), Save::InPlace);
    ASSERT_NO_FATAL_FAILURE(waitForQuest("Старый закрыт."));
}

} // namespace
