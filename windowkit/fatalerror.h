#pragma once

#include "runtimeerror.h"

#include <exception>
#include <functional>

namespace virn::ui {

/// Reports an error that no handler caught, with its number and description, titled with the
/// application title, and ends the program with exit status 1.
[[noreturn]] void reportFatal(const RuntimeError& error);

/// Reports an exception that escaped every handler as reportFatal() does: a run-time error as
/// itself, any other as an internal error with its text; ends the program.
[[noreturn]] void reportEscaped(const std::exception& error);

/// Runs one event handler. An error escaping it is reported and ends the program, from inside
/// nested modal loops too: no exception ever reaches Qt's event loop.
void guard(const std::function<void()>& handler);

/// `handler` wrapped in guard(), for connecting to a signal.
template <typename F> auto guarded(F handler)
{
    return [handler = std::move(handler)](auto&&...) { guard(handler); };
}

} // namespace virn::ui
