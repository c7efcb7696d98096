#pragma once

#include <QtGlobal>

namespace virn {

/// The pseudo-random generator that scripts draw from.
class RandomSource
{
public:
    RandomSource() = default;
    virtual ~RandomSource() = default;
    RandomSource(const RandomSource&) = delete;
    RandomSource& operator=(const RandomSource&) = delete;

    /// Takes a new seed from the system clock.
    virtual void Reseed() = 0;
    /// A number r, 0 <= r < 1: the next one for x > 0, the current one again for x = 0, and
    /// for x < 0 one fixed by x alone, from which the sequence goes on.
    virtual float Draw(float x) = 0;
};

/// The classic 24-bit linear congruential generator, so that quests that pass a negative
/// number to "rndm" keep the room they always got.
class ClassicRandom : public RandomSource
{
public:
    void Reseed() override;
    float Draw(float x) override;

    /// Reseeds from `secondsSinceMidnight` instead of the clock.
    void reseedFrom(float secondsSinceMidnight);
    quint32 state() const { return m_state; }

private:
    quint32 m_state = 327680;
};

} // namespace virn
