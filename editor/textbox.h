#pragma once

#include <QWidget>

class QLineEdit;
class QPlainTextEdit;

namespace virn::editor {

class TypingLimit;

/// A text box: single-line, or multi-line with a vertical scroll bar in which long lines
/// wrap. Its typing limit stops typing only: a longer text set by the program is shown whole.
class TextBox : public QWidget
{
    Q_OBJECT

public:
    enum class Kind
    {
        SingleLine,
        MultiLine,
    };

    explicit TextBox(Kind kind, QWidget* parent = nullptr);
    ~TextBox() override;

    /// The box's text; a multi-line box reads its line breaks as CR LF.
    QString text() const;
    /// Shows `text`; CR LF, LF and CR all break lines of a multi-line box.
    void setText(const QString& text);

    /// The number of characters beyond which typing into a single-line box stops; 0 for none.
    int maxLength() const;
    void setMaxLength(int characters);

    bool isMultiLine() const;
    void setReadOnly(bool readOnly);
    bool isReadOnly() const;

    /// The editing widget inside the box (a QLineEdit or a QPlainTextEdit), which takes the
    /// focus and the keys.
    QWidget* editor() const;

signals:
    /// The text changed, by typing or by setText().
    void textChanged();

private:
    QLineEdit* m_line = nullptr;
    QPlainTextEdit* m_multi = nullptr;
    TypingLimit* m_limit = nullptr;
};

} // namespace virn::editor
