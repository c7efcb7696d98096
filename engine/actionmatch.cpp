#include "actionmatch.h"

namespace virn {

int actionForLowered(const QString& loweredAction,
                     const std::array<const QString*, 5>& loweredActions)
{
    for (int n = 1; n <= 4; ++n) {
        const QString* caption = loweredActions[static_cast<size_t>(n - 1)];
        if (caption && *caption == loweredAction)
            return n;
    }
    if (loweredActions[4] && *loweredActions[4] == loweredAction)
        return kSecretAction;
    return kNoAction;
}

int actionFor(const QString& actionText, const std::array<QString, 4>& captions,
              const QString& thing)
{
    std::array<QString, 5> lowered;
    std::array<const QString*, 5> actions{};
    for (size_t i = 0; i < 4; ++i)
        lowered[i] = captions[i].toLower();
    lowered[4] = thing.toLower();
    for (size_t i = 0; i < 5; ++i)
        actions[i] = &lowered[i];
    return actionForLowered(actionText.toLower(), actions);
}

const QString& scriptFieldOf(int action)
{
    static const std::array<QString, 5> names = {QStringLiteral("dthing"), QStringLiteral("d1"),
                                                 QStringLiteral("d2"), QStringLiteral("d3"),
                                                 QStringLiteral("d4")};
    return names.at(static_cast<size_t>(action));
}

} // namespace virn
