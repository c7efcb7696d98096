#pragma once

#include "randomsource.h"

#include <random>

namespace virn::playtest {

/// The scripts' "rand" and "rndm" draw from the classic generator; its reseeds take their
/// seconds from the play's own seeded generator instead of the clock.
class SeededRandom : public RandomSource
{
public:
    explicit SeededRandom(std::mt19937_64& seeds) : m_seeds(seeds) {}
    void Reseed() override
    {
        m_classic.reseedFrom(static_cast<float>(m_seeds() % 8640000u) / 100.0f);
    }
    float Draw(float x) override { return m_classic.Draw(x); }

private:
    std::mt19937_64& m_seeds;
    ClassicRandom m_classic;
};

} // namespace virn::playtest
