/*
 * Builds the script help as a top-level window of fixed size. The window holds one multi-line box
 * that fills it and shows kText, and is then centred over the owner it was given.
 */
#include "help.h"

#include "textbox.h"
#include "twips.h"
#include "windowframe.h"

namespace virn::editor {

// Trailing blanks and the double blanks of lines 11 and 14 belong to the text.
const QString help::kText =
    QStringLiteral("VIRN Level Editor Script Help\r\n"
                   "-------------------------------------------------------------------------------"
                   "------------------\r\n"
                   "В программе используются следующие скрипты:\r\n"
                   "% num - переход в num комнату\r\n"
                   "Msg \"Test\" - выводит сообщение Test\r\n"
                   "rand \"% 2,% 3\" переходит наугад или на 2 или на 3\r\n"
                   "end num - переходит на num комнату и завершает на ней \r\n"
                   "игру.\r\n"
                   "Все ОПЕРАТОРЫ Должны вводится в поле действие. \r\n"
                   "После оператора ставится пробел, а потом значение \r\n"
                   "напр: % 3  (здесь между % и 3 стоит пробел!).\r\n"
                   "Пример:\r\n"
                   "msg \"хахаха\"; rand \"% 7,% 5\";\r\n"
                   "Если оператор 1, то можно писать  без \";\" напр % 3\r\n"
                   "ВНИМАНИЕ! После опрератора должна стоять \";\" !\r\n"
                   "Переходит на 3 комнату. В программе 3 видимых поля и \r\n"
                   "1 скрытое. Современт эта возможность будет \r\n"
                   "расширена. \r\n"
                   "И ЕЩЕ! Если вы хотите скрыть радиокнопку, то впишите \r\n"
                   "в ВопросX: non . В текст действия вопроса можно \r\n"
                   "ничего не вписывать.\r\n"
                   "В ближайших версиях я расширю список скриптов и \r\n"
                   "сделаю возможным портирование квестов вне файла \r\n"
                   "базы.\r\n"
                   "-------------------------------------------------------------------------------"
                   "------------------\r\n");

// The owner is used only for placing the window; the parent stays null.
help::help(QWidget* owner) : QWidget(nullptr)
{
    setWindowFlags(ui::fixedWindowFlags(Qt::Window, ui::Border::FixedDialog));
    setWindowTitle(QStringLiteral("О скриптах"));
    setFixedSize(ui::px(4650), ui::px(3255));

    // The box is a little wider than the window, as it was laid out.
    Text1 = new TextBox(TextBox::Kind::MultiLine, this);
    Text1->setObjectName(QStringLiteral("Text1"));
    // The box takes the window's title as its accessible name, since no label names it.
    Text1->editor()->setAccessibleName(QStringLiteral("О скриптах"));
    Text1->setGeometry(ui::pxRect(0, 0, 4695, 3255));
    Text1->setText(kText);
    // Focus starts in the box, so the text can be scrolled with the keys at once.
    Text1->setFocus();

    // Centring comes last, once the fixed size is set.
    ui::centreOver(*this, owner);
}

help::~help() = default;

} // namespace virn::editor
