// The editor's text boxes and control arrays.
#include "controlarray.h"
#include "editortesting.h"
#include "testhelpers.h"
#include "textbox.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

using namespace virn;
using namespace virn::editor;

// A typing limit of 40 stops typing and cuts a paste to fit, but a longer text set by the program
// is shown whole. Deleting from such a text still works. Letters are counted as characters, so 45
// Cyrillic letters stop at 40 just as 45 Latin letters do.
TEST(TextBox, TheTypingLimitStopsTypingButNeverCutsAText)
{
    enum Edit
    {
        Type,
        Backspace,
        Paste,
    };
    const struct
    {
        const char* name;
        QString set; // set by the program first
        Edit edit;
        QString input;
        QString expected;
    } cases[] = {
        {"typing stops at the limit", "", Type, QString(45, 'a'), QString(40, 'a')},
        {"Cyrillic counts by letters", "", Type, QString(45, QChar(0x436)),
         QString(40, QChar(0x436))},
        {"a longer text set by the program is shown whole", QString(60, 'b'), Type, "",
         QString(60, 'b')},
        {"typing into it adds nothing", QString(60, 'b'), Type, "c", QString(60, 'b')},
        {"deleting from it works", QString(60, 'b'), Backspace, "", QString(59, 'b')},
        {"a paste is cut to fit", QString(38, 'a'), Paste, "12345", QString(38, 'a') + "12"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TextBox box(TextBox::Kind::SingleLine);
        box.setMaxLength(40);
        box.setText(c.set);
        auto* line = qobject_cast<QLineEdit*>(box.editor());
        ASSERT_NE(line, nullptr);
        // end(false) puts the cursor after the text without selecting it, so typing appends and
        // Backspace removes the last character.
        line->end(false);
        switch (c.edit) {
        case Type:
            virn::testing::typeText(line, c.input);
            break;
        case Backspace:
            QTest::keyClick(line, Qt::Key_Backspace);
            break;
        // insert stands in for a paste. With 38 characters already there, only "12" of "12345"
        // fits under the 40 limit.
        case Paste:
            line->insert(c.input);
            break;
        }
        EXPECT_EQ(box.text(), c.expected);
    }
}

TEST(TextBox, AMultiLineBoxReadsItsLineBreaksAsCrLf)
{
    TextBox box(TextBox::Kind::MultiLine);
    int changes = 0;
    QObject::connect(&box, &TextBox::textChanged, [&] { ++changes; });
    // LF alone and CR alone both come back from text() as CR LF, so the four lines read as four
    // blocks.
    box.setText("один\r\nдва\nтри\rчетыре");
    EXPECT_EQ(box.text(), "один\r\nдва\r\nтри\r\nчетыре");
    EXPECT_GT(changes, 0) << "a text set by the program is a change too";
    auto* edit = qobject_cast<QPlainTextEdit*>(box.editor());
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->document()->blockCount(), 4);
    EXPECT_EQ(edit->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(edit->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    EXPECT_TRUE(edit->tabChangesFocus()) << "Tab moves on to the next control";
}

TEST(ControlArray, AnIndexWithoutAMemberRaisesSubscriptOutOfRange)
{
    QObject a, b;
    ControlArray<QObject> controls;
    // Members exist only at 0 and 7. The gap between them, an index below the first and one past
    // the last all raise subscript out of range.
    controls.add(0, &a);
    controls.add(7, &b);
    EXPECT_EQ(&controls(7), &b);
    for (int missing : {-1, 1, 6, 12})
        EXPECT_EQ(virn::testing::errorOf([&] { controls(missing); }), err::kSubscriptOutOfRange)
            << missing << " has no member";
}
