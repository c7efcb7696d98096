#include "graphicalsession.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <cstdio>

namespace virn::ui {

namespace {

// Qt takes its own options with one dash or two.
QByteArray option(const char* argument)
{
    QByteArray text(argument);
    if (text.startsWith("--"))
        text.remove(0, 1);
    return text;
}

// The value of the last `-name VALUE` on the command line, as Qt reads its options; null when
// there is none.
QByteArray commandLineValue(int argc, const char* const* argv, const char* name)
{
    QByteArray value;
    for (int i = 1; i + 1 < argc; ++i) {
        if (option(argv[i]) == name)
            value = argv[++i];
    }
    return value;
}

// The platforms the application tries in turn: "name:arguments" entries separated by ";".
QByteArrayList candidatePlatforms(int argc, const char* const* argv)
{
    QByteArray chosen = commandLineValue(argc, argv, "-platform");
    if (chosen.isEmpty())
        chosen = qgetenv("QT_QPA_PLATFORM");
    if (chosen.isEmpty()) {
        // Debian's Qt starts on X11 unless the session is a Wayland one.
        QByteArrayList picked{QByteArrayLiteral("xcb")};
        if (qEnvironmentVariableIsSet("WAYLAND_DISPLAY") ||
            qgetenv("XDG_SESSION_TYPE") == "wayland")
            picked.prepend(QByteArrayLiteral("wayland"));
        return picked;
    }
    QByteArrayList names;
    for (const QByteArray& entry : chosen.split(';'))
        names << entry.split(':').constFirst().trimmed();
    return names;
}

bool waylandReachable()
{
    if (!qgetenv("WAYLAND_DISPLAY").isEmpty() || !qgetenv("WAYLAND_SOCKET").isEmpty())
        return true;
    // Without WAYLAND_DISPLAY the client library tries the compositor's default socket.
    const QString runtimeFolder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtimeFolder.isEmpty() &&
           QFileInfo::exists(runtimeFolder + QStringLiteral("/wayland-0"));
}

// Whether `platform` can start here; a platform with no display server, or one this check does
// not know, is left to Qt.
bool canStart(const QByteArray& platform, int argc, const char* const* argv)
{
    if (platform == "xcb")
        return !qgetenv("DISPLAY").isEmpty() || !commandLineValue(argc, argv, "-display").isEmpty();
    if (platform.startsWith("wayland"))
        return waylandReachable();
    return true;
}

QString programName(int argc, const char* const* argv)
{
    return argc > 0 && argv[0] ? QFileInfo(QString::fromLocal8Bit(argv[0])).fileName()
                               : QStringLiteral("virn");
}

} // namespace

bool graphicalSessionAvailable(int argc, const char* const* argv)
{
    const QByteArrayList platforms = candidatePlatforms(argc, argv);
    QStringList missing;
    for (const QByteArray& platform : platforms) {
        if (canStart(platform, argc, argv))
            return true;
        const QString variable =
            platform == "xcb" ? QStringLiteral("DISPLAY") : QStringLiteral("WAYLAND_DISPLAY");
        if (!missing.contains(variable))
            missing << variable;
    }
    const QString unset =
        missing.size() == 1
            ? QStringLiteral("не задана переменная %1").arg(missing.constFirst())
            : QStringLiteral("не заданы переменные %1").arg(missing.join(QStringLiteral(" и ")));
    const QString message = QStringLiteral("%1: программе нужен графический сеанс, а его нет (%2). "
                                           "Запустите её на рабочем столе.\n")
                                .arg(programName(argc, argv), unset);
    std::fputs(message.toUtf8().constData(), stderr);
    return false;
}

} // namespace virn::ui
