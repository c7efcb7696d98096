/*
 * Holds the catalogue of finding kinds with their codes, default severities and short names, and
 * builds Finding values from it. Finding::of looks up a finding's code and severity in this one
 * table, indexed by the kind. A compile-time check ties the table's order to the enum, which is
 * what lets findingType index it directly. It also supplies two message pieces that the checks
 * share: quoting in guillemets and the wording for a fatal run-time error.
 */
#include "finding.h"

#include "runtimeerror.h"

#include <array>

namespace virn::authoring {

namespace {

using K = FindingKind;
using S = Severity;

// The catalogue of findings, in the order of FindingKind.
constexpr std::array<FindingType, 24> kCatalogue = {{
    {K::NullField, "V001", S::Error, "a null field that the display reads as text"},
    {K::NullScript, "V002", S::Error, "a null script of a choice or secret action that can run"},
    {K::RoomAboveTheLast, "V003", S::Error, "a room above the last"},
    {K::NotARoomNumber, "V004", S::Error, "a room number that is not a number"},
    {K::NumberOutOfRange, "V005", S::Error, "a number outside -32768..32767"},
    {K::RoomBelowTheFirst, "V006", S::Error, "a room of 0 or below"},
    {K::UnknownCommand, "V007", S::Error, "an unknown command"},
    {K::ThirdAlternative, "V008", S::Error, "\"rand\" with a third alternative"},
    {K::TooManySemicolons, "V009", S::Error, "a script of 32,767 semicolons or more"},
    {K::NoRooms, "V010", S::Error, "an empty table"},
    {K::AfterAnEmptyStatement, "V011", S::Warning, "statements after an empty statement"},
    {K::AfterAStop, "V012", S::Warning, "statements after a statement that stops the script"},
    {K::CaptionLikeAnEarlierOne, "V013", S::Warning, "a caption equal to an earlier one"},
    {K::SecretLikeACaption, "V014", S::Warning, "a secret action equal to a caption"},
    {K::NearMissOfNon, "V015", S::Warning, "a near-miss of \"non\""},
    {K::ChoiceRunsNothing, "V016", S::Warning, "an offered choice whose script runs nothing"},
    {K::RandWithoutAComma, "V017", S::Warning, "\"rand\" without a comma"},
    {K::ShownBeforeTheFirst, "V018", S::Error,
     "a room shown again before the first room after the second alternative of \"rand\""},
    {K::RndmNotARoomCount, "V019", S::Note, "\"rndm\" whose number is no room count"},
    {K::Unreachable, "V020", S::Warning, "a room that cannot be reached from room 1"},
    {K::NoEndingReachable, "V021", S::Warning, "a room from which no ending can be reached"},
    {K::NoWayOn, "V022", S::Warning, "a room with no way on"},
    {K::Ending, "V023", S::Note, "an ending"},
    {K::NoEnding, "V024", S::Warning, "a quest without an ending"},
}};

// Runs at compile time: entry i must hold the kind whose value is i, so swapping two entries makes
// the static_assert below fail the build.
constexpr bool inKindOrder()
{
    for (size_t i = 0; i < kCatalogue.size(); ++i) {
        if (static_cast<size_t>(kCatalogue[i].kind) != i)
            return false;
    }
    return true;
}
static_assert(inKindOrder(), "the catalogue lists the kinds in their order");

} // namespace

const FindingType& findingType(FindingKind kind)
{
    // at() throws std::out_of_range for a value beyond the 24 entries instead of reading past the
    // array.
    return kCatalogue.at(static_cast<size_t>(kind));
}

QString findingCode(FindingKind kind)
{
    // The codes are plain ASCII literals, so the Latin-1 conversion is exact.
    return QString::fromLatin1(findingType(kind).code);
}

QString quoted(const QString& text)
{
    return QStringLiteral("«") + text + QStringLiteral("»");
}

QString fatalEnd(const RuntimeError& error)
{
    // The error's number comes first, then its description in guillemets, both taken from the
    // error object.
    return QStringLiteral("игрок завершится с ошибкой выполнения %1 («%2»)")
        .arg(error.number())
        .arg(error.description());
}

Finding Finding::of(FindingKind kind, int room, QString field, int statement, QString text,
                    QString message)
{
    // The severity is the catalogue default; a caller may change it afterwards, as the room check
    // does for a null script that only a hidden choice runs.
    return {findingCode(kind), findingType(kind).severity, room, std::move(field), statement,
            std::move(text),   std::move(message)};
}

} // namespace virn::authoring
