/*
 * Shows a bar of four navigation buttons around a caption and ties text boxes to fields of a
 * ClientCursor that it opens on first show. Each data error goes out first through the error
 * signal, whose handlers may rewrite the description, change the connection text or cancel the
 * message; only then is the author told. Text typed into a bound box becomes a pending change of
 * the current row, and every move or reread of the row refills the boxes. close writes whatever is
 * still pending and lets the author retry, drop the changes or stay.
 */
#include "datacontrol.h"

#include "connectionstring.h"
#include "dialogfont.h"
#include "fatalerror.h"
#include "messagebox.h"
#include "textbox.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScopedValueRollback>
#include <QTimer>
#include <QToolButton>

namespace virn::editor {

// The starting connection text; setConnectionString may replace it before the first show opens the
// cursor.
const QString DataControl::kDefaultConnectionString =
    QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=data.mdb;"
                   "Mode=ReadWrite|Share Deny None;Persist Security Info=False");
// RecordSource returns this text whatever else is set, so its column list decides which fields the
// cursor knows.
const QString DataControl::kRecordSource =
    QStringLiteral("select capt,d1,d2,d3,d4,dthing,hist,ID,q1,q2,q3,q4,thing from virn");

namespace {

constexpr int kButtonWidth = 20;
// E_FAIL, the status code that a data error carries.
constexpr int kScodeFail = static_cast<int>(0x80004005u);
// The answers of the box that a failed write on closing shows, in their order.
constexpr int kRetry = 0, kCloseWithoutSaving = 1;

// The arrow of a bar button: a triangle pointing left or right, with a stop line before it
// for the buttons that go to the first or the last row.
QIcon arrowIcon(bool pointsRight, bool toEnd)
{
    QPixmap pixmap(10, 9);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    // For a right arrow the triangle runs from x 4 to its tip at (8, 4); for a left one from x 5
    // to its tip at (1, 4). The stop line takes the free column at x 9 or x 0.
    const int tipX = pointsRight ? 8 : 1;
    const int baseX = pointsRight ? 4 : 5;
    painter.drawPolygon(QPolygon({QPoint(baseX, 0), QPoint(tipX, 4), QPoint(baseX, 8)}));
    if (toEnd)
        painter.drawRect(pointsRight ? 9 : 0, 0, 1, 9);
    painter.end();
    return QIcon(pixmap);
}

QToolButton* barButton(QWidget* parent, const char* name, bool pointsRight, bool toEnd)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setIcon(arrowIcon(pointsRight, toEnd));
    button->setIconSize(QSize(10, 9));
    button->setFixedWidth(kButtonWidth);
    // Fixed width but expanding height, so each button fills the height of the bar.
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    // Clicking a button that takes no focus leaves the keyboard focus in the text box being
    // edited.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

DataControl::DataControl(QWidget* parent)
    : QWidget(parent), m_connectionString(kDefaultConnectionString)
{
    setFont(ui::msSansSerif(8.25));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const struct
    {
        const char* name;
        bool pointsRight;
        bool toEnd;
        Navigation where;
        const char* spoken; // the name assistive tools give the button
    } buttons[] = {
        {"MoveFirst", false, true, Navigation::First, "Первая запись"},
        {"MovePrevious", false, false, Navigation::Previous, "Предыдущая запись"},
        {"MoveNext", true, false, Navigation::Next, "Следующая запись"},
        {"MoveLast", true, true, Navigation::Last, "Последняя запись"},
    };
    for (const auto& b : buttons) {
        // The caption goes in before the Next button, giving the order first, previous, caption,
        // next, last, and its stretch of 1 gives it all the width the fixed buttons leave.
        if (b.where == Navigation::Next) {
            m_caption = new QLabel(QStringLiteral(" "), this);
            m_caption->setObjectName(QStringLiteral("Caption"));
            m_caption->setAlignment(Qt::AlignCenter);
            // Plain text, so a caption is shown as written and not read as markup.
            m_caption->setTextFormat(Qt::PlainText);
            layout->addWidget(m_caption, 1);
        }
        QToolButton* button = barButton(this, b.name, b.pointsRight, b.toEnd);
        button->setAccessibleName(QString::fromUtf8(b.spoken));
        const Navigation where = b.where;
        connect(button, &QToolButton::clicked, this,
                ui::guarded([this, where] { navigate(where); }));
        layout->addWidget(button);
    }
}

DataControl::~DataControl() = default;

QString DataControl::ConnectionString() const
{
    return m_connectionString;
}

void DataControl::setConnectionString(const QString& text)
{
    m_connectionString = text;
}

QString DataControl::RecordSource() const
{
    return kRecordSource;
}

QString DataControl::Caption() const
{
    return m_caption->text();
}

void DataControl::setCaption(const QString& text)
{
    m_caption->setText(text);
}

ClientCursor& DataControl::Recordset()
{
    if (!m_cursor)
        throw err::objectNotSet();
    return *m_cursor;
}

void DataControl::bind(TextBox& box, const QString& field)
{
    // Each binding lives on the heap, so the pointer the lambda keeps stays valid when the vector
    // grows.
    m_bindings.push_back(std::make_unique<Binding>(Binding{&box, field}));
    const Binding* binding = m_bindings.back().get();
    connect(&box, &TextBox::textChanged, this,
            ui::guarded([this, binding] { boxEdited(*binding); }));
    // The new box gets the current row's text at once, or is cleared and made read-only when there
    // is none.
    refreshBoxes();
}

bool DataControl::close()
{
    if (!m_cursor)
        return true;
    // The loop ends only when everything is written, the author gives the changes up, or they
    // cancel.
    while (m_cursor->hasPendingChanges()) {
        try {
            m_cursor->UpdateBatch(Affect::All);
        } catch (const RuntimeError& e) {
            // Nothing the author typed is dropped without their word: they may try again (a
            // lock may have gone), give the changes up, or stay in the editor.
            QString description = e.description();
            // Handlers of the error signal may rewrite the description before the box shows it.
            raiseError(e, description);
            const int answer =
                ui::askBox(description + QStringLiteral("\n\nИзменения записи не сохранены."),
                           {QStringLiteral("Повторить"), QStringLiteral("Закрыть без сохранения"),
                            QStringLiteral("Отмена")},
                           window());
            if (answer == kRetry)
                continue;
            if (answer == kCloseWithoutSaving)
                break;
            // On cancel the cursor and its pending changes stay, and false is returned.
            return false;
        }
    }
    // Dropping the cursor drops any changes the author gave up; the boxes then empty and become
    // read-only.
    m_cursor.reset();
    refreshBoxes();
    return true;
}

void DataControl::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_openAttempted)
        return;
    // Marked before opening, so a failed open is not tried again on later shows.
    m_openAttempted = true;
    ui::guard([this] { open(); });
}

void DataControl::open()
{
    // While this holds, tellAuthor defers its box; the flag falls back when open returns or
    // throws.
    QScopedValueRollback<bool> opening(m_opening, true);
    try {
        openCursor();
    } catch (const RuntimeError& first) {
        // The error notification may name another connection text; that one gets one try.
        const QString tried = m_connectionString;
        QString description = first.description();
        const bool cancelDisplay = raiseError(first, description);
        // With the text unchanged the error stands, shown unless a handler cancelled it.
        if (m_connectionString == tried) {
            if (!cancelDisplay)
                tellAuthor(description);
            return;
        }
        // Only one more try is made; its error is raised and shown like any other.
        try {
            openCursor();
        } catch (const RuntimeError& second) {
            reportDataError(second);
            return;
        }
    }
    // Reached after either try succeeds.
    refreshBoxes();
    emit moveComplete(EventReason::Move, nullptr, EventStatus::Ok, m_cursor.get());
}

void DataControl::openCursor()
{
    // The cursor is built and wired before it replaces m_cursor, so a failure here leaves the
    // earlier cursor, if any, in place.
    auto cursor = std::make_unique<ClientCursor>(
        std::make_unique<RoomTable>(m_connectionString, RecordSource()));
    connect(cursor.get(), &ClientCursor::moved, this, [this](EventReason reason) {
        // The boxes are refilled before moveComplete goes out, so handlers see the new row's text.
        refreshBoxes();
        emit moveComplete(reason, nullptr, EventStatus::Ok, m_cursor.get());
    });
    connect(cursor.get(), &ClientCursor::currentRowReread, this, &DataControl::refreshBoxes);
    connect(cursor.get(), &ClientCursor::converted, this, [this](const QString& backupPath) {
        const QString fileName =
            QFileInfo(ConnectionString::parse(m_connectionString).dataSource).fileName();
        ui::messageBox(QStringLiteral("Файл «%1» был записан в старом формате Access. Перед "
                                      "первой записью редактор перевёл его в свой формат; "
                                      "прежний файл сохранён как «%2».")
                           .arg(fileName, QFileInfo(backupPath).fileName()),
                       window());
    });
    m_cursor = std::move(cursor);
}

void DataControl::navigate(Navigation where)
{
    // With no cursor or no rows the buttons do nothing.
    if (!m_cursor || m_cursor->RecordCount() == 0)
        return;
    try {
        // Moving before the first row lands on the first, moving after the last on the last.
        switch (where) {
        case Navigation::First:
            m_cursor->MoveFirst();
            break;
        case Navigation::Previous:
            m_cursor->MovePrevious();
            // On the first row, MovePrevious goes to -1, which is Bof, and MoveFirst brings it
            // back to row 1; each of the two moves sends moveComplete.
            if (m_cursor->Bof())
                m_cursor->MoveFirst();
            break;
        case Navigation::Next:
            m_cursor->MoveNext();
            if (m_cursor->Eof())
                m_cursor->MoveLast();
            break;
        case Navigation::Last:
            m_cursor->MoveLast();
            break;
        }
    } catch (const RuntimeError& e) {
        // A move that must first write a pending change can fail; the error is reported and the
        // position stays as it was.
        reportDataError(e);
    }
}

void DataControl::refreshBoxes()
{
    // While set, the textChanged that setText causes is not taken as the author's edit.
    QScopedValueRollback<bool> loading(m_loadingBoxes, true);
    const bool onRow = m_cursor && m_cursor->hasCurrentRow();
    for (const auto& binding : m_bindings) {
        // A null value shows as empty text, and without a current row every box is cleared.
        const QString text =
            onRow ? m_cursor->value(binding->field).value_or(QString()) : QString();
        if (binding->box->text() != text)
            binding->box->setText(text);
        binding->box->setReadOnly(!onRow);
    }
}

void DataControl::boxEdited(const Binding& binding)
{
    // Changes that refreshBoxes itself makes, and any while no cursor is open, are not recorded.
    if (m_loadingBoxes || !m_cursor)
        return;
    m_cursor->setValue(binding.field, binding.box->text());
}

void DataControl::reportDataError(const RuntimeError& error)
{
    QString description = error.description();
    // The author sees the description as the handlers left it, unless one of them cancelled the
    // display.
    if (!raiseError(error, description))
        tellAuthor(description);
}

void DataControl::tellAuthor(const QString& text)
{
    if (!m_opening) {
        ui::messageBox(text, window());
        return;
    }
    // The table opens while the window is being shown. A box's event loop there would run
    // Qt's deferred deletions under the show, which goes on with the freed objects; and the
    // box would stand alone on an empty screen. So it comes once the window is up.
    QTimer::singleShot(0, this, ui::guarded([this, text] { ui::messageBox(text, window()); }));
}

bool DataControl::raiseError(const RuntimeError& error, QString& description)
{
    bool cancelDisplay = false;
    // The provider named in the connection text is given as the error's source.
    const QString source = ConnectionString::parse(m_connectionString).provider;
    // description is passed by reference and cancelDisplay starts false, so handlers can rewrite
    // the one and set the other.
    emit this->error(error.number(), description, kScodeFail, source, QString(), 0, cancelDisplay);
    return cancelDisplay;
}

} // namespace virn::editor
