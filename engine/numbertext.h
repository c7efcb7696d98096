#pragma once

#include <QLocale>
#include <QString>

namespace virn {

/// Converts a script's number argument to a 16-bit whole number.
/// Accepted: spaces (U+0020) around the number, one sign ("+" or "-"), decimal digits with
/// at most one decimal separator (the locale's, or "."), at least one digit in all;
/// a fraction is rounded to the nearest whole number, a half to the even neighbour.
/// Raises 13 for anything else, the empty text included, and 6 when the rounded value lies
/// outside -32768..32767.
/// Scripts are read in the user's locale, which is looked up only when a character other than a
/// digit or "." asks for its separator; a test names the locale.
qint16 textToInteger(QStringView text);
qint16 textToInteger(QStringView text, const QLocale& locale);

} // namespace virn
