#include "numbertext.h"

#include "command.h"
#include "runtimeerror.h"

namespace virn {

namespace {

// The conversion with the locale given by `localeOf`, called only when the separator is needed:
// most arguments are plain whole numbers, and the look-up is the dearest step.
template <typename LocaleOf> qint16 convert(QStringView text, LocaleOf localeOf)
{
    QString separator;
    bool separatorKnown = false;
    auto [i, end] = trimmedRange(text);

    // Most arguments are a room number alone: up to five digits that are their own value.
    if (end > i && end - i <= 5) {
        qint32 plain = 0;
        qsizetype k = i;
        for (; k < end && text.at(k) >= u'0' && text.at(k) <= u'9'; ++k)
            plain = plain * 10 + (text.at(k).unicode() - u'0');
        if (k == end && plain <= 32767)
            return static_cast<qint16>(plain);
    }

    bool negative = false;
    if (i < end && (text.at(i) == u'+' || text.at(i) == u'-'))
        negative = text.at(i++) == u'-';

    // The whole part is kept as its value and the number of its digits after leading zeros;
    // of the fraction only its first digit and whether any later digit is not zero matter.
    qint32 value = 0;
    qsizetype wholeDigits = 0;       // digits of the whole part, leading zeros included
    qsizetype significantDigits = 0; // digits of the whole part from its first non-zero one
    qsizetype fractionDigits = 0;
    int first = 0;
    bool more = false;
    bool inFraction = false;
    for (; i < end; ++i) {
        const QChar ch = text.at(i);
        if (ch >= u'0' && ch <= u'9') {
            const int digit = ch.unicode() - u'0';
            if (inFraction) {
                if (fractionDigits++ == 0)
                    first = digit;
                else
                    more = more || digit != 0;
            } else {
                ++wholeDigits;
                if (significantDigits > 0 || digit != 0) {
                    // Beyond five digits the value is out of range anyway; it stops growing.
                    if (++significantDigits <= 5)
                        value = value * 10 + digit;
                }
            }
            continue;
        }
        if (!inFraction && ch != u'.' && !separatorKnown) {
            separator = localeOf().decimalPoint();
            separatorKnown = true;
        }
        if (!inFraction && (ch == u'.' || text.mid(i).startsWith(separator))) {
            inFraction = true;
            if (ch != u'.')
                i += separator.size() - 1;
        } else {
            throw err::typeMismatch();
        }
    }
    if (wholeDigits == 0 && fractionDigits == 0)
        throw err::typeMismatch();

    if (significantDigits > 5)
        throw err::overflow();

    // Round half to even: above a half goes up, a half exactly goes to the even neighbour.
    if (fractionDigits > 0) {
        if (first > 5 || (first == 5 && (more || value % 2 == 1)))
            ++value;
    }
    if (negative)
        value = -value;
    if (value < -32768 || value > 32767)
        throw err::overflow();
    return static_cast<qint16>(value);
}

} // namespace

qint16 textToInteger(QStringView text)
{
    return convert(text, [] { return QLocale::system(); });
}

qint16 textToInteger(QStringView text, const QLocale& locale)
{
    return convert(text, [&locale]() -> const QLocale& { return locale; });
}

} // namespace virn
