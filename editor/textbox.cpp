#include "textbox.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <QValidator>
#include <algorithm>

namespace virn::editor {

namespace {
const QString kCrLf = QStringLiteral("\r\n");

// Keeps a letter typed with Alt out of the box. Alt with a letter is an access key; one that
// names no button is no typing either. A button's access key never arrives here: its shortcut
// takes the key first. AltGr, which types the third letter of a key, carries no Alt.
class AltLettersIgnored : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (!(key->modifiers() & Qt::AltModifier) || key->text().isEmpty() ||
            !key->text().front().isPrint())
            return false;
        event->ignore();
        return true;
    }
};
} // namespace

/// Stops typing at the limit: an edit that would make the text longer than both the limit and
/// the text before it loses the characters it inserted beyond that. Text that the program
/// sets passes whole.
class TypingLimit : public QValidator
{
public:
    using QValidator::QValidator;

    State validate(QString& input, int& pos) const override
    {
        if (settingText || limit <= 0)
            return Acceptable;
        const qsizetype allowed = std::max<qsizetype>(limit, lengthBefore);
        if (input.size() <= allowed)
            return Acceptable;
        const qsizetype excess = input.size() - allowed;
        if (pos < excess)
            return Invalid;
        input.remove(pos - excess, excess);
        pos -= static_cast<int>(excess);
        return Acceptable;
    }

    int limit = 0;
    qsizetype lengthBefore = 0;
    bool settingText = false;
};

TextBox::TextBox(Kind kind, QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (kind == Kind::SingleLine) {
        m_line = new QLineEdit(this);
        m_limit = new TypingLimit(this);
        m_line->setValidator(m_limit);
        connect(m_line, &QLineEdit::textChanged, this, [this](const QString& text) {
            m_limit->lengthBefore = text.size();
            emit textChanged();
        });
        layout->addWidget(m_line);
    } else {
        m_multi = new QPlainTextEdit(this);
        m_multi->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        m_multi->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        m_multi->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        m_multi->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_multi->setTabChangesFocus(true);
        connect(m_multi, &QPlainTextEdit::textChanged, this, &TextBox::textChanged);
        layout->addWidget(m_multi);
    }
    setFocusProxy(editor());
    editor()->installEventFilter(new AltLettersIgnored(this));
}

TextBox::~TextBox() = default;

QString TextBox::text() const
{
    if (m_line)
        return m_line->text();
    return m_multi->toPlainText().replace(QLatin1Char('\n'), kCrLf);
}

void TextBox::setText(const QString& text)
{
    if (m_line) {
        m_limit->settingText = true;
        m_line->setText(text);
        m_limit->settingText = false;
        return;
    }
    QString plain = text;
    plain.replace(kCrLf, QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    m_multi->setPlainText(plain);
}

int TextBox::maxLength() const
{
    return m_limit ? m_limit->limit : 0;
}

void TextBox::setMaxLength(int characters)
{
    if (m_limit)
        m_limit->limit = characters;
}

bool TextBox::isMultiLine() const
{
    return m_multi != nullptr;
}

void TextBox::setReadOnly(bool readOnly)
{
    if (m_line)
        m_line->setReadOnly(readOnly);
    else
        m_multi->setReadOnly(readOnly);
    // A box that takes no typing has the window's colour, so no typing seems to vanish in it.
    QPalette colours;
    if (readOnly) {
        colours = QApplication::palette(editor());
        colours.setColor(QPalette::Base, colours.color(QPalette::Window));
    }
    editor()->setPalette(colours);
}

bool TextBox::isReadOnly() const
{
    return m_line ? m_line->isReadOnly() : m_multi->isReadOnly();
}

QWidget* TextBox::editor() const
{
    if (m_line)
        return m_line;
    return m_multi;
}

} // namespace virn::editor
