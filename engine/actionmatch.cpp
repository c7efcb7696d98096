#include "actionmatch.h"

#include <algorithm>
#include <array>

namespace virn {

namespace {

// The lower case of `ch` when QString::toLower lowers it to one character by the simple rule
// that QChar::toLower applies: ASCII, Latin-1, Latin Extended-A up to U+012F and the Cyrillic
// blocks, the letters of nearly every quest. -1 for any other character (U+0130 lowers to two,
// a surrogate is half a character), for which the texts are lowered whole.
int simpleLower(char16_t ch)
{
    constexpr char16_t kEnd = 0x530;
    // QChar::toLower of every character below kEnd, looked up once.
    static const std::array<char16_t, kEnd> lower = [] {
        std::array<char16_t, kEnd> table{};
        for (char16_t c = 0; c < kEnd; ++c)
            table[c] = static_cast<char16_t>(QChar::toLower(static_cast<char32_t>(c)));
        return table;
    }();
    if (ch < 0x130 || (ch >= 0x400 && ch < kEnd))
        return lower[ch];
    return -1;
}

} // namespace

bool equalLowered(QStringView a, QStringView b)
{
    // Lowering maps each character on its own, so texts of simple characters are equal lowered
    // exactly when they are equal character by character lowered.
    if (a.size() == b.size()) {
        qsizetype i = 0;
        for (; i < a.size(); ++i) {
            const int x = simpleLower(a[i].unicode());
            const int y = simpleLower(b[i].unicode());
            if (x < 0 || y < 0)
                break;
            if (x != y)
                return false;
        }
        if (i == a.size())
            return true;
    } else {
        const auto simple = [](QStringView text) {
            return std::all_of(text.begin(), text.end(),
                               [](QChar ch) { return simpleLower(ch.unicode()) >= 0; });
        };
        // Simple characters keep the lengths apart.
        if (simple(a) && simple(b))
            return false;
    }
    return a.toString().toLower() == b.toString().toLower();
}

namespace {

// The rule: choices 1 to 4 in order, the first whose lowered caption equals the lowered action
// wins; then the secret action. `matches(n)` tells whether action n (0 for the secret action)
// is the one; it is asked only as the rule reaches n.
template <typename Matches> int matchAction(Matches matches)
{
    for (int n = 1; n <= 4; ++n) {
        if (matches(n))
            return n;
    }
    return matches(kSecretAction) ? kSecretAction : kNoAction;
}

} // namespace

int actionForLowered(const QString& loweredAction,
                     const std::array<const QString*, 5>& loweredActions)
{
    return matchAction([&](int n) {
        const QString* text = loweredActions[static_cast<size_t>(n == kSecretAction ? 4 : n - 1)];
        return text && *text == loweredAction;
    });
}

int actionFor(const QString& actionText, const std::array<QString, 4>& captions,
              const QString& thing)
{
    return matchAction([&](int n) {
        return equalLowered(n == kSecretAction ? thing : captions.at(static_cast<size_t>(n - 1)),
                            actionText);
    });
}

int actionFor(const QString& actionText, const std::function<QString(int n)>& caption,
              const QString& thing)
{
    return matchAction([&](int n) {
        return n == kSecretAction ? equalLowered(thing, actionText)
                                  : equalLowered(caption(n), actionText);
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
