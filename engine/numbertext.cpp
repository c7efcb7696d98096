#include "numbertext.h"

#include "runtimeerror.h"

namespace virn {

qint16 textToInteger(const QString& text, const QLocale& locale)
{
    const QString separator = locale.decimalPoint();
    qsizetype i = 0;
    qsizetype end = text.size();
    while (i < end && text.at(i) == u' ')
        ++i;
    while (end > i && text.at(end - 1) == u' ')
        --end;

    bool negative = false;
    if (i < end && (text.at(i) == u'+' || text.at(i) == u'-'))
        negative = text.at(i++) == u'-';

    QString whole;
    QString fraction;
    bool inFraction = false;
    for (; i < end; ++i) {
        const QChar ch = text.at(i);
        if (ch >= u'0' && ch <= u'9') {
            (inFraction ? fraction : whole).append(ch);
        } else if (!inFraction && (ch == u'.' || QStringView(text).mid(i).startsWith(separator))) {
            inFraction = true;
            if (ch != u'.')
                i += separator.size() - 1;
        } else {
            throw err::typeMismatch();
        }
    }
    if (whole.isEmpty() && fraction.isEmpty())
        throw err::typeMismatch();

    while (whole.size() > 1 && whole.startsWith(u'0'))
        whole.remove(0, 1);
    if (whole.size() > 5)
        throw err::overflow();
    qint32 value = whole.isEmpty() ? 0 : whole.toInt();

    // Round half to even: above a half goes up, a half exactly goes to the even neighbour.
    if (!fraction.isEmpty()) {
        const int first = fraction.at(0).digitValue();
        bool more = false;
        for (qsizetype j = 1; j < fraction.size(); ++j)
            more = more || fraction.at(j) != u'0';
        if (first > 5 || (first == 5 && (more || value % 2 == 1)))
            ++value;
    }
    if (negative)
        value = -value;
    if (value < -32768 || value > 32767)
        throw err::overflow();
    return static_cast<qint16>(value);
}

} // namespace virn
