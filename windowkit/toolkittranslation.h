#pragma once

class QCoreApplication;

namespace virn::ui {

/// Installs Qt's own Russian translation (its standard buttons, context menus and dialogs, the
/// file dialog's columns), from Qt's translations folder, whatever the user's locale: every
/// other text of the programs is Russian. English stays where the translation is missing.
/// Returns whether it was installed.
bool loadToolkitTranslation(QCoreApplication& app);

} // namespace virn::ui
