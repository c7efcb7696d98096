#pragma once

#include <QString>

#include <random>
#include <span>

namespace virn::testing {

/// A script of up to `longest` pieces drawn from `pieces`, for differential tests that compare
/// a fast path with the literal rules over many scripts.
inline QString generatedScript(std::mt19937& random, std::span<const QString> pieces, int longest)
{
    std::uniform_int_distribution<int> length(0, longest);
    std::uniform_int_distribution<size_t> piece(0, pieces.size() - 1);
    QString script;
    for (int i = length(random); i > 0; --i)
        script += pieces[piece(random)];
    return script;
}

} // namespace virn::testing
