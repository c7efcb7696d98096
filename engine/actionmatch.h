#pragma once

#include <QString>

#include <array>
#include <functional>

namespace virn {

/// What Go runs for an action text: choice 1 to 4, the secret action, or nothing.
constexpr int kSecretAction = 0;
constexpr int kNoAction = -1;

/// Whether the two texts are equal once lowered (QString::toLower), which most texts tell without
/// being lowered.
bool equalLowered(QStringView a, QStringView b);

/// The action that Go runs for the lower-cased action text, given the lower-cased captions of
/// choices 1 to 4 (index 0 to 3) and of the secret action (index 4): whole texts compared,
/// nothing trimmed; hidden choices take part, the lowest number wins and any choice wins over
/// the secret action. A null entry (a field that a tool read as null) never matches.
int actionForLowered(const QString& loweredAction,
                     const std::array<const QString*, 5>& loweredActions);

/// The same for the texts as the window shows them.
int actionFor(const QString& actionText, const std::array<QString, 4>& captions,
              const QString& thing);

/// The same, with caption n asked for only when the comparison reaches it, as Go reads the
/// window's buttons: choice 1 first, and none after the one that matches.
int actionFor(const QString& actionText, const std::function<QString(int n)>& caption,
              const QString& thing);

/// The script field of an action: "d1" to "d4", or "dthing" for the secret action.
const QString& scriptFieldOf(int action);

} // namespace virn
