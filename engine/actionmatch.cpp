#include "actionmatch.h"

#include <optional>

namespace virn {

namespace {

// The rule: choices 1 to 4 in order, the first whose lowered caption equals the lowered action
// wins; then the secret action. `loweredOf(n)` gives the lowered text of action n (0 for the
// secret action), or nothing for one that never matches; it is asked only as the rule reaches n.
template <typename LoweredOf> int matchAction(const QString& loweredAction, LoweredOf loweredOf)
{
    for (int n = 1; n <= 4; ++n) {
        const std::optional<QString> caption = loweredOf(n);
        if (caption && *caption == loweredAction)
            return n;
    }
    const std::optional<QString> thing = loweredOf(kSecretAction);
    return thing && *thing == loweredAction ? kSecretAction : kNoAction;
}

} // namespace

int actionForLowered(const QString& loweredAction,
                     const std::array<const QString*, 5>& loweredActions)
{
    return matchAction(loweredAction, [&loweredActions](int n) -> std::optional<QString> {
        const QString* text = loweredActions[static_cast<size_t>(n == kSecretAction ? 4 : n - 1)];
        return text ? std::optional<QString>(*text) : std::nullopt;
    });
}

int actionFor(const QString& actionText, const std::array<QString, 4>& captions,
              const QString& thing)
{
    return actionFor(
        actionText, [&captions](int n) { return captions.at(static_cast<size_t>(n - 1)); }, thing);
}

int actionFor(const QString& actionText, const std::function<QString(int n)>& caption,
              const QString& thing)
{
    return matchAction(actionText.toLower(), [&](int n) -> std::optional<QString> {
        return (n == kSecretAction ? thing : caption(n)).toLower();
    });
}

const QString& scriptFieldOf(int action)
{
    static const std::array<QString, 5> names = {QStringLiteral("dthing"), QStringLiteral("d1"),
                                                 QStringLiteral("d2"), QStringLiteral("d3"),
                                                 QStringLiteral("d4")};
    return names.at(static_cast<size_t>(action));
}

} // namespace virn
