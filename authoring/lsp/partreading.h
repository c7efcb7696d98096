#pragma once

#include "textformreader.h"

#include <QByteArray>

#include <memory>
#include <optional>
#include <vector>

namespace virn::lsp {

/// The rooms of a large text in room order, read in parts on threads of their own, with the
/// text store each room's texts use.
struct PartReading
{
    textform::ReadText read;
    std::vector<std::shared_ptr<const TextStore>> roomTexts;
};

/// Whether every line of [from, to) of `text` is blank or a comment, which YAML reads as nothing:
/// what may lie outside the room entries of a text that reads as its entries alone.
bool onlyBlankOrComments(const QByteArray& text, qsizetype from, qsizetype to);

/// At least this many room entries in each part.
constexpr size_t kRoomsPerPart = 1000;

/// Reads `text`, whose room entries are `entries`, as parts of at least `roomsPerPart` entries
/// read at once. It gives the reading only where it equals that of the whole text (readText):
/// only blank and comment lines lie outside the entries, every part reads without an error,
/// each part after the first starts with an ID above every ID before it, and no quote is left
/// open; otherwise (and for a text of fewer than two parts) nothing, and the caller reads the
/// whole text.
std::optional<PartReading> readInParts(const QByteArray& text,
                                       const std::vector<textform::TextSpan>& entries,
                                       size_t roomsPerPart = kRoomsPerPart);

} // namespace virn::lsp
