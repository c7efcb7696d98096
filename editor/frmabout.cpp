/*
 * Builds the About dialog at a fixed size: two top-aligned labels, the first one word-wrapped, and
 * an OK button that is the default and closes the dialog through ui::guarded. The dialog is then
 * centred on the screen.
 */
#include "frmabout.h"

#include "fatalerror.h"
#include "twips.h"
#include "windowframe.h"

#include <QLabel>
#include <QPushButton>

namespace virn::editor {

frmAbout::frmAbout(QWidget* owner) : QDialog(owner)
{
    setWindowFlags(ui::fixedWindowFlags(Qt::Dialog, ui::Border::FixedDialog));
    setWindowTitle(QStringLiteral("О программе..."));
    // The size is fixed, so the child geometry below, given in the same units through ui::pxRect,
    // never has to follow a resize.
    setFixedSize(ui::px(5025), ui::px(1860));

    Label1 = new QLabel(QStringLiteral("Virn Level Editor. Программа предназначена для "
                                       "редактирование уровней к программе VIRN 1.0. "),
                        this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(ui::pxRect(120, 120, 4695, 615));
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    Label2 = new QLabel(QStringLiteral("Автор: команда Virn, 2026"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(ui::pxRect(120, 960, 4815, 255));
    Label2->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    Command1 = new QPushButton(QStringLiteral("OK"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setGeometry(ui::pxRect(1920, 1440, 1455, 375));
    Command1->setDefault(true);
    Command1->setFocus();
    // Esc closes the dialog by itself; Enter presses the default button.
    connect(Command1, &QPushButton::clicked, this, ui::guarded([this] { close(); }));

    ui::centreOnScreen(*this);
}

frmAbout::~frmAbout() = default;

} // namespace virn::editor
