/*
 * Builds the About dialog: plain-text labels for the title, the version from the build's version
 * macros, the description and the licence, a sunken line, and an OK button that closes the dialog.
 * All of these are stacked in a vertical layout of fixed size.
 */
#include "aboutwindow.h"

#include "fatalerror.h"
#include "windowframe.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

namespace virn::launcher {

namespace {

QLabel* label(const QString& text, const char* name, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    // Plain text shows the text exactly as written, never as rich text.
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return l;
}

} // namespace

AboutWindow::AboutWindow(QWidget* parent)
    : QDialog(parent, ui::fixedWindowFlags(Qt::Dialog, ui::Border::FixedSingle))
{
    setObjectName(QStringLiteral("about"));
    setWindowTitle(QStringLiteral("О программе «Квесты Virn»"));
    setWindowIcon(QIcon::fromTheme(QStringLiteral("virn")));

    QLabel* title = label(QStringLiteral("Квесты Virn"), "title", this);
    QFont big = title->font();
    big.setBold(true);
    // The title is bold and 1.6 times the default font size.
    big.setPointSizeF(big.pointSizeF() * 1.6);
    title->setFont(big);
    QLabel* version = label(QStringLiteral("Версия %1.%2.%3")
                                .arg(VIRN_VERSION_MAJOR)
                                .arg(VIRN_VERSION_MINOR)
                                .arg(VIRN_VERSION_PATCH),
                            "version", this);
    QFont bold = version->font();
    bold.setBold(true);
    version->setFont(bold);
    QLabel* description =
        label(QStringLiteral("Список текстовых квестов Virn: ваших и установленных вместе с "
                             "программой. Отсюда квесты запускаются в игре virn и в редакторе "
                             "Virnedit, здесь же пишутся новые."),
              "description", this);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    QLabel* licence =
        label(QStringLiteral("Свободная программа по лицензии MIT."), "licence", this);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("ok"));
    ok->setDefault(true);
    // OK is half again as wide as its natural size.
    ok->setMinimumWidth(ok->sizeHint().width() * 3 / 2);
    connect(ok, &QPushButton::clicked, this, ui::guarded([this] { close(); }));

    auto* bottom = new QHBoxLayout;
    // Stretch 1 gives the licence all spare width, keeping OK at the bottom right.
    bottom->addWidget(licence, 1);
    bottom->addWidget(ok, 0, Qt::AlignBottom);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(version);
    // Half a line of space separates the version from the description.
    layout->addSpacing(fontMetrics().lineSpacing() / 2);
    layout->addWidget(description);
    layout->addWidget(line);
    layout->addLayout(bottom);
    // The dialog takes the layout's size and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // A width of about 60 average characters sets where the description wraps and so the dialog's
    // width.
    description->setFixedWidth(fontMetrics().averageCharWidth() * 60);
    ok->setFocus();
}

} // namespace virn::launcher
