#pragma once

#include <QString>
#include <QTest>
#include <QWidget>

namespace virn::testing {

/// Types `text` into `widget` a character at a time, as the keyboard does it (any letters,
/// Cyrillic too): a press and a release of the letter's key for each.
inline void typeText(QWidget* widget, const QString& text)
{
    for (const QChar letter : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key(letter.toUpper().unicode()),
                            QString(letter), Qt::NoModifier);
}

} // namespace virn::testing
