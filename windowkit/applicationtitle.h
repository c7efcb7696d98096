#pragma once

#include <QString>

namespace virn::ui {

/// The application title that captions message boxes and the error report.
QString applicationTitle();
void setApplicationTitle(const QString& title);

} // namespace virn::ui
