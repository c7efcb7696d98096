#pragma once

#include <QPointer>
#include <QWidget>

namespace virn::editor {

class TextBox;

/// The script help window: the author's notes on the action scripts in the box `Text1`.
/// The box takes typing, but nothing is kept: every opening shows the stored text again.
class help : public QWidget
{
    Q_OBJECT

public:
    /// The stored text: 25 lines, each ended by CR LF.
    static const QString kText;

    /// `owner` is the window that it opens centred over; it does not become its parent, so
    /// the help window has a taskbar entry of its own.
    explicit help(QWidget* owner = nullptr);
    ~help() override;

private:
    TextBox* Text1;
};

} // namespace virn::editor
