#pragma once

#include <QString>

namespace virn {
class RuntimeError;
}

namespace virn::authoring {

enum class Severity
{
    Error,   ///< the player ends with its run-time report, or a statement fails
    Warning, ///< the player goes on, but not as the author meant
    Note,    ///< worth knowing
};

/// The kinds of finding of the check, in the order of their codes V001 to V024.
enum class FindingKind
{
    NullField,               ///< V001
    NullScript,              ///< V002
    RoomAboveTheLast,        ///< V003
    NotARoomNumber,          ///< V004
    NumberOutOfRange,        ///< V005
    RoomBelowTheFirst,       ///< V006
    UnknownCommand,          ///< V007
    ThirdAlternative,        ///< V008
    TooManySemicolons,       ///< V009
    NoRooms,                 ///< V010
    AfterAnEmptyStatement,   ///< V011
    AfterAStop,              ///< V012
    CaptionLikeAnEarlierOne, ///< V013
    SecretLikeACaption,      ///< V014
    NearMissOfNon,           ///< V015
    ChoiceRunsNothing,       ///< V016
    RandWithoutAComma,       ///< V017
    ShownBeforeTheFirst,     ///< V018
    RndmNotARoomCount,       ///< V019
    Unreachable,             ///< V020
    NoEndingReachable,       ///< V021
    NoWayOn,                 ///< V022
    Ending,                  ///< V023
    NoEnding,                ///< V024
};

/// One kind of finding in the catalogue: its code, its severity and what it is, in short.
struct FindingType
{
    FindingKind kind;
    const char* code;
    Severity severity; ///< a null script that only a hidden choice runs is a note instead
    const char* name;
};

/// The catalogue's entry of `kind`.
const FindingType& findingType(FindingKind kind);
/// The code of `kind` as the reports show it, "V001" to "V024".
QString findingCode(FindingKind kind);

/// One finding of the check, at a room, a field and a statement where it has them.
struct Finding
{
    QString code;
    Severity severity = Severity::Error;
    int room = 0;  ///< room number from 1; 0 for the quest as a whole
    QString field; ///< "d2", "q3", "hist"...; empty when the finding is about a room or the quest
    int statement = 0; ///< statement number from 1; 0 when it is about a whole field
    QString text;      ///< the text concerned
    QString message;   ///< what it is and what the player will do

    /// A finding of `kind`, with its code and severity from the catalogue.
    static Finding of(FindingKind kind, int room, QString field, int statement, QString text,
                      QString message);
};

/// A text as the findings quote it: «text».
QString quoted(const QString& text);
/// How the findings say that the player ends with `error`.
QString fatalEnd(const RuntimeError& error);

} // namespace virn::authoring
