#pragma once

#include <QByteArray>

#include <chrono>
#include <functional>
#include <optional>

namespace virn {

/// Runs `work` in a forked copy of this process and returns the bytes it produced. Gives
/// nullopt when the copy crashed, exited early, ran longer than `limit` (it is then killed) or
/// answered with more than `maxBytes`. The copy's standard output and error go to /dev/null, so
/// the warnings of the code it runs never reach the user.
std::optional<QByteArray> runInHelperProcess(const std::function<QByteArray()>& work,
                                             std::chrono::milliseconds limit,
                                             qsizetype maxBytes = qsizetype(1) << 30);

} // namespace virn
