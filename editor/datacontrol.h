#pragma once

#include "clientcursor.h"

#include <QWidget>

#include <memory>
#include <vector>

class QLabel;
class QToolButton;

namespace virn::editor {

class TextBox;

/// How a notification's operation went.
enum class EventStatus
{
    Ok = 1,
    ErrorsOccurred = 2,
};

/// The data control: a bar with buttons to the first, previous, next and last row around its
/// caption. When its window is first shown it opens the table through its connection text and
/// record source into a client-side static cursor, makes the first row current and reports
/// the move. It binds text boxes to the fields of the current row: a text typed or set into a
/// box becomes a pending change, written when the cursor leaves the row or on UpdateBatch.
/// A data error of its own doing (opening, its bar's moves, closing) raises the error
/// notification and is then shown to the author, unless the notification cancels that; a
/// failed write on closing always asks the author what to do.
class DataControl : public QWidget
{
    Q_OBJECT

public:
    static const QString kDefaultConnectionString;
    static const QString kRecordSource;

    explicit DataControl(QWidget* parent = nullptr);
    ~DataControl() override;

    QString ConnectionString() const;
    /// Replaces the connection text; an open cursor stays as it is.
    void setConnectionString(const QString& text);
    QString RecordSource() const;
    QString Caption() const;
    void setCaption(const QString& text);

    /// The cursor; raises 91 while no table is open.
    ClientCursor& Recordset();

    /// Binds `box` to `field` of the current row.
    void bind(TextBox& box, const QString& field);

    /// Writes the pending changes and closes the cursor. When the write fails the author
    /// chooses: write again, close without the changes, or keep the cursor open with them.
    /// Returns false when the author chose to stay.
    bool close();

signals:
    /// The cursor's current row changed (by the opening, the bar or the editor's own moves).
    void moveComplete(virn::editor::EventReason reason, const virn::RuntimeError* error,
                      virn::editor::EventStatus status, virn::editor::ClientCursor* recordset);
    /// A data error of the control's own doing. Setting `cancelDisplay` keeps the control from
    /// showing it to the author.
    void error(int number, QString& description, int scode, const QString& source,
               const QString& helpFile, int helpContext, bool& cancelDisplay);

protected:
    void showEvent(QShowEvent* event) override;

private:
    enum class Navigation
    {
        First,
        Previous,
        Next,
        Last,
    };
    struct Binding
    {
        TextBox* box;
        QString field;
    };

    void open();
    void openCursor();
    void navigate(Navigation where);
    void refreshBoxes();
    void boxEdited(const Binding& binding);
    void reportDataError(const RuntimeError& error);
    void tellAuthor(const QString& text);
    bool raiseError(const RuntimeError& error, QString& description);

    QString m_connectionString;
    std::unique_ptr<ClientCursor> m_cursor;
    std::vector<std::unique_ptr<Binding>> m_bindings;
    QLabel* m_caption = nullptr;
    bool m_openAttempted = false;
    bool m_opening = false;
    bool m_loadingBoxes = false;
};

} // namespace virn::editor
