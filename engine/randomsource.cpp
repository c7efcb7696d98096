/*
 * Keeps a 24-bit state. Draw steps it and returns the state divided by 2^24, while Reseed replaces
 * its middle 16 bits from the clock. From the initial state 327680, Draw(0) returns 327680 /
 * 16777216 = 0.01953125.
 */
#include "randomsource.h"

#include <QTime>

#include <bit>

namespace virn {

namespace {

constexpr quint32 kMask = 0xFFFFFF;
constexpr float kRange = 16777216.0f;

} // namespace

void ClassicRandom::Reseed()
{
    const QTime now = QTime::currentTime();
    reseedFrom(static_cast<float>(now.msecsSinceStartOfDay()) / 1000.0f);
}

void ClassicRandom::reseedFrom(float secondsSinceMidnight)
{
    const auto h = std::bit_cast<quint32>(secondsSinceMidnight);
    m_state = (m_state & 0xFF0000FF) | ((((h & 0xFFFF) ^ (h >> 16)) & 0xFFFF) << 8);
}

float ClassicRandom::Draw(float x)
{
    if (x < 0) {
        const auto b = std::bit_cast<quint32>(x);
        // A negative x sets the whole state from its own bits, and the step below follows at once,
        // so the same x always gives the same r.
        m_state = (b + (b >> 24)) & kMask;
    }
    if (x != 0)
        m_state = (m_state * 0x43FD43FDu + 0xC39EC3u) & kMask;
    return static_cast<float>(m_state) / kRange;
}

} // namespace virn
