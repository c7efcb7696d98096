#include "accessvalues.h"

#include <mdbtools.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace virn::jetextract {

namespace {

// program's: libmdb prints them with printf in the locale's format.
template <typename Number> Text shortest(Number value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return latin1(std::string_view(buffer, size_t(result.ptr - buffer)));
}

// A whole number scaled by 10^scale, as decimal text ("-12.3400" for -123400 at scale 4).
Text scaledDecimal(bool negative, unsigned __int128 magnitude, int scale)
{
    std::string digits;
    do {
        digits.insert(digits.begin(), char('0' + int(magnitude % 10)));
        magnitude /= 10;
    } while (magnitude != 0);
    if (scale > 0) {
        if (digits.size() <= size_t(scale))
            digits.insert(0, size_t(scale) - digits.size() + 1, '0');
        digits.insert(digits.size() - size_t(scale), 1, '.');
    }
    return latin1(negative ? "-" + digits : digits);
}

Text currency(std::int64_t value)
{
    const bool negative = value < 0;
    const auto magnitude = negative ? 0 - std::uint64_t(value) : std::uint64_t(value);
    Text text = scaledDecimal(negative, magnitude, 4);
    while (text.ends_with(u'0'))
        text.pop_back();
    if (text.ends_with(u'.'))
        text.pop_back();
    return text;
}

// Our own: libmdb prints dates with strftime in the locale's format.
// A date is days since 1899-12-30; the fraction, whatever the sign, is the time of day, shown
// to the nearest second. Years before 1 count as the proleptic Gregorian calendar does, without
// a year 0.
Text dateTime(double days)
{
    using namespace std::chrono;
    if (!std::isfinite(days) || std::fabs(days) > 3e6)
        return shortest(days);
    const double whole = std::trunc(days);
    const auto msecs = std::int64_t(std::llround(std::fabs(days - whole) * 86400.0)) * 1000;
    const std::int64_t carry = msecs / 86400000; // the time rounded up to a whole day
    const year_month_day date{sys_days{year{1899} / December / 30} +
                              std::chrono::days{std::int64_t(whole) + (days < 0 ? -carry : carry)}};
    int y = int(date.year());
    if (y <= 0)
        --y;
    const auto seconds = int(msecs % 86400000 / 1000);
    char buffer[64];
    const int length =
        std::snprintf(buffer, sizeof buffer, "%s%04d-%02u-%02u %02d:%02d:%02d", y < 0 ? "-" : "",
                      std::abs(y), unsigned(date.month()), unsigned(date.day()), seconds / 3600,
                      seconds / 60 % 60, seconds % 60);
    return latin1(std::string_view(buffer, size_t(std::max(length, 0))));
}

// Our own: libmdb's format of a replication ID groups the last eight bytes as one.
Text guid(Bytes b)
{
    char buffer[64];
    const int length =
        std::snprintf(buffer, sizeof buffer, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                      unsigned(u32(&b[0])), unsigned(u16(&b[4])), unsigned(u16(&b[6])), b[8], b[9],
                      b[10], b[11], b[12], b[13], b[14], b[15]);
    return latin1(std::string_view(buffer, size_t(std::max(length, 0))));
}

} // namespace

Text hex(Bytes bytes)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    Text text;
    text.reserve(bytes.size() * 2);
    for (const std::uint8_t b : bytes) {
        text.push_back(char16_t(kDigits[b >> 4]));
        text.push_back(char16_t(kDigits[b & 15]));
    }
    return text;
}

// The fixed size of a column's values; 0 where the type has none.
std::size_t typeSize(int type)
{
    switch (type) {
    case MDB_BYTE:
        return 1;
    case MDB_INT:
        return 2;
    case MDB_LONGINT:
    case MDB_FLOAT:
    case MDB_COMPLEX:
        return 4;
    case MDB_MONEY:
    case MDB_DOUBLE:
    case MDB_DATETIME:
        return 8;
    case MDB_REPID:
        return 16;
    case MDB_NUMERIC:
        return 17;
    default:
        return 0;
    }
}

void fixedValue(int type, int scale, Bytes b, Text& out)
{
    switch (type) {
    case MDB_BYTE:
        out = decimal(b[0]);
        return;
    case MDB_INT:
        out = latin1(std::to_string(std::int16_t(u16(b.data()))));
        return;
    case MDB_LONGINT:
    case MDB_COMPLEX:
        out = latin1(std::to_string(std::int32_t(u32(b.data()))));
        return;
    case MDB_MONEY:
        out = currency(std::int64_t(u64(b.data())));
        return;
    case MDB_FLOAT: {
        float f;
        std::memcpy(&f, b.data(), sizeof f);
        out = shortest(f);
        return;
    }
    case MDB_DOUBLE:
    case MDB_DATETIME: {
        double d;
        std::memcpy(&d, b.data(), sizeof d);
        out = type == MDB_DOUBLE ? shortest(d) : dateTime(d);
        return;
    }
    case MDB_REPID:
        out = guid(b);
        return;
    case MDB_NUMERIC: {
        // A sign byte, then four little-endian 32-bit words, the most significant first.
        unsigned __int128 magnitude = 0;
        for (size_t i = 0; i < 4; ++i)
            magnitude = magnitude << 32 | u32(&b[1 + 4 * i]);
        out = scaledDecimal(b[0] & 0x80, magnitude, std::clamp(scale, 0, 28));
        return;
    }
    default:
        out = hex(b);
        return;
    }
}

} // namespace virn::jetextract
