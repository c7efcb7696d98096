#pragma once

#include "applicationtitle.h"

#include <QApplication>
#include <QString>

namespace virn::ui {

/// The program's application: it carries the application title ("Virn", "Virnedit" or the
/// launcher's "Virn"), shows Qt's own texts in Russian under a Russian locale, uses the
/// standard dialog font, and its event dispatch is the last guard against an error that
/// reached Qt unhandled.
class Application : public QApplication
{
public:
    Application(int& argc, char** argv, const QString& title);
    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace virn::ui
