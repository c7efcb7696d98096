// Whether a program can start its windows, decided from the command line and the environment
// before any application exists: the platform Qt would start on and what that one needs.
#include "graphicalsession.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QTemporaryDir>

#include <map>
#include <string>
#include <vector>

using virn::ui::graphicalSessionAvailable;

namespace {

// The six variables that decide a case: SessionEnvironment clears every one of them first, so
// whatever the shell running the test has set among them cannot sway a result.
const char* const kVariables[] = {"DISPLAY",         "WAYLAND_DISPLAY", "WAYLAND_SOCKET",
                                  "QT_QPA_PLATFORM", "XDG_RUNTIME_DIR", "XDG_SESSION_TYPE"};

// The environment of one case: the variables named above are all unset but the given ones,
// and put back as they were afterwards.
class SessionEnvironment
{
public:
    // Saves each listed variable that is set, even when its value is empty, since
    // qEnvironmentVariableIsSet tells an empty value from an unset one; then unsets it and sets
    // only the given names. A name in `set` that is not in kVariables is set here but never put
    // back.
    explicit SessionEnvironment(const std::map<std::string, QByteArray>& set)
    {
        for (const char* name : kVariables) {
            if (qEnvironmentVariableIsSet(name))
                m_saved[name] = qgetenv(name);
            qunsetenv(name);
        }
        for (const auto& [name, value] : set)
            qputenv(name.c_str(), value);
    }
    // Restores each listed variable: its saved value if it was set before the case, otherwise it
    // is unset, which also removes the ones the constructor added.
    ~SessionEnvironment()
    {
        for (const char* name : kVariables) {
            if (const auto found = m_saved.find(name); found != m_saved.end())
                qputenv(name, found->second);
            else
                qunsetenv(name);
        }
    }
    SessionEnvironment(const SessionEnvironment&) = delete;
    SessionEnvironment& operator=(const SessionEnvironment&) = delete;

private:
    // Holds only the variables that were set before the case; a missing name tells the destructor
    // to unset it.
    std::map<std::string, QByteArray> m_saved;
};

struct SessionCase
{
    const char* name;
    std::map<std::string, QByteArray> environment;
    std::vector<const char*> arguments; // after the program's name
    bool available;
};

// Puts "virn" in front as the program's name because the check takes argc and argv as main gets
// them; argv.data() points into the local vector, which lives until the call returns.
bool availableWith(const std::vector<const char*>& arguments)
{
    std::vector<const char*> argv{"virn"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return graphicalSessionAvailable(static_cast<int>(argv.size()), argv.data());
}

TEST(GraphicalSession, StartsWhereThePlatformQtWouldPickCanStart)
{
    // Together the cases say: the command line wins over QT_QPA_PLATFORM, a semicolon list is
    // tried in order and passes if any entry can start, an empty DISPLAY counts as none, and a
    // platform name the check does not know counts as available.
    const SessionCase cases[] = {
        {"nothing at all: X11 by default, with no display", {}, {}, false},
        {"an X11 display", {{"DISPLAY", ":0"}}, {}, true},
        {"an empty DISPLAY", {{"DISPLAY", ""}}, {}, false},
        {"a display on the command line", {}, {"-display", ":1"}, true},
        {"a display after two dashes", {}, {"--display", ":1"}, true},
        {"a Wayland compositor", {{"WAYLAND_DISPLAY", "wayland-1"}}, {}, true},
        {"a Wayland session that lost its compositor",
         {{"XDG_SESSION_TYPE", "wayland"}},
         {},
         false},
        {"offscreen by the environment", {{"QT_QPA_PLATFORM", "offscreen"}}, {}, true},
        {"minimal with its arguments", {{"QT_QPA_PLATFORM", "minimal:enable_fonts"}}, {}, true},
        {"X11 named, with no display", {{"QT_QPA_PLATFORM", "xcb"}}, {}, false},
        {"Wayland named, with no compositor", {{"QT_QPA_PLATFORM", "wayland"}}, {}, false},
        {"Wayland named, with an X11 display only",
         {{"QT_QPA_PLATFORM", "wayland"}, {"DISPLAY", ":0"}},
         {},
         false},
        {"a list whose second platform can start",
         {{"QT_QPA_PLATFORM", "wayland;xcb"}, {"DISPLAY", ":0"}},
         {},
         true},
        {"the command line before the environment",
         {{"QT_QPA_PLATFORM", "offscreen"}},
         {"-platform", "xcb"},
         false},
        {"offscreen on the command line", {}, {"-platform", "offscreen"}, true},
        {"a platform this check does not know is left to Qt",
         {{"QT_QPA_PLATFORM", "vnc"}},
         {},
         true},
    };
    for (const SessionCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The environment is a local of the loop body, so it is restored at the end of each case
        // before the next one sets its own.
        const SessionEnvironment environment(c.environment);
        ::testing::internal::CaptureStderr();
        const bool available = availableWith(c.arguments);
        // When the windows can start nothing may be printed; otherwise rfind(prefix, 0) == 0
        // checks that the message begins with the fixed prefix.
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(available, c.available);
        if (available)
            EXPECT_EQ(said, "") << "nothing said when the windows can start";
        else
            EXPECT_EQ(said.rfind("virn: программе нужен графический сеанс, а его нет (", 0), 0u)
                << said;
    }
}

// With Wayland named and WAYLAND_DISPLAY unset, the answer depends on a wayland-0 entry in
// XDG_RUNTIME_DIR; the fresh temporary directory starts with none.
TEST(GraphicalSession, WaylandWithoutItsVariableUsesTheDefaultSocket)
{
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    const SessionEnvironment environment(
        {{"QT_QPA_PLATFORM", "wayland"}, {"XDG_RUNTIME_DIR", runtime.path().toLocal8Bit()}});
    ::testing::internal::CaptureStderr();
    // The captured message is thrown away: only the result matters here, and the wording is
    // checked by the next test.
    EXPECT_FALSE(availableWith({})) << "no socket yet";
    ::testing::internal::GetCapturedStderr();
    // Any file system object of that name stands for the socket: only its presence counts.
    ASSERT_TRUE(QDir(runtime.path()).mkdir(QStringLiteral("wayland-0")));
    EXPECT_TRUE(availableWith({}));
}

TEST(GraphicalSession, TheMessageNamesWhatIsMissing)
{
    struct MessageCase
    {
        const char* name;
        std::map<std::string, QByteArray> environment;
        const char* says;
    };
    // Both cases expect the exact text: with a list, the variables of every platform tried are
    // named in the list's order.
    const MessageCase cases[] = {
        {"X11 alone",
         {},
         "virn: программе нужен графический сеанс, а его нет (не задана "
         "переменная DISPLAY). Запустите её на рабочем столе.\n"},
        {"Wayland, then X11",
         {{"QT_QPA_PLATFORM", "wayland;xcb"}},
         "virn: программе нужен графический сеанс, а его нет (не заданы переменные "
         "WAYLAND_DISPLAY и DISPLAY). Запустите её на рабочем столе.\n"},
    };
    for (const MessageCase& c : cases) {
        SCOPED_TRACE(c.name);
        const SessionEnvironment environment(c.environment);
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(availableWith({}));
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.says);
    }
}

} // namespace
