#pragma once

#include "textplaces.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <vector>

// The one reader of the text form: it reads what it can of a text, never throws, and keeps
// where every room entry, field key, field value and script statement stands.
namespace virn::textform {

/// Reads what it can, never throws: every room that reads, and every error at its place.
ReadText readText(const QByteArray& text);

/// Reads just the entries that lie in `entries` (spans from roomEntries, joined), with places
/// in document offsets. Its rooms are numbered from 1 and a room without an ID follows the
/// previous one of the span only; the caller places them among the others.
ReadText readText(const QByteArray& text, TextSpan entries);

} // namespace virn::textform
