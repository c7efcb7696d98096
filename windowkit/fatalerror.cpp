#include "fatalerror.h"

#include "messagebox.h"

#include <QString>

#include <cstdio>
#include <unistd.h>

namespace virn::ui {

namespace {

// The error number of a failure that is not the run time's own (a C++ exception).
constexpr int kInternalError = 51;

} // namespace

// The one way an error that no handler caught ends the program.
void reportEscaped(const std::exception& error)
{
    if (const auto* runtimeError = dynamic_cast<const RuntimeError*>(&error))
        reportFatal(*runtimeError);
    reportFatal(RuntimeError(
        kInternalError,
        QStringLiteral("Внутренняя ошибка: %1").arg(QString::fromLocal8Bit(error.what()))));
}

void reportFatal(const RuntimeError& error)
{
    const QString text = QStringLiteral("Ошибка выполнения '%1':\n\n%2")
                             .arg(error.number())
                             .arg(error.description());
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
    messageBox(text);
    // The program ends here, from however deep a modal loop: nothing after the report runs.
    std::fflush(nullptr);
    ::_exit(1);
}

void guard(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const std::exception& error) {
        reportEscaped(error);
    }
}

} // namespace virn::ui
