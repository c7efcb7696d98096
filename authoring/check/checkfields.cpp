/*
 * Checks the fields of one room that the player reads as text. A null hist, caption or thing is
 * reported because showing the room then fails with invalid use of null. A caption that equals the
 * marker "non" only after trimming and ignoring case is a warning, since the player compares it
 * exactly. roomFinding is the shared helper that builds a finding at a room with no statement.
 */
#include "checkfields.h"

#include "questtable.h"
#include "runtimeerror.h"

namespace virn::authoring {

Finding roomFinding(const Room& room, FindingKind kind, const QString& field, const QString& text,
                    const QString& message)
{
    // Statement 0, because these findings concern a whole field and never a statement inside a
    // script.
    return Finding::of(kind, room.number, field, 0, text, message);
}

namespace {

// A caption that is not the marker "non" but equals it trimmed and without regard to case.
bool nearMissOfNoChoice(const QString& caption)
{
    // Only "N" and "n" fold to "n": any other first character, blanks aside, rules it out at
    // once, which most captions are.
    const QChar first = caption.isEmpty() ? QChar() : caption.front();
    // An empty caption yields a null QChar, which is none of these, so it returns false here.
    if (first != u'n' && first != u'N' && !first.isSpace())
        return false;
    // The exact marker is excluded first so that "non" itself is never flagged; " NON " then trims
    // to "NON", compares equal without case and is flagged.
    return caption != questtable::kNoChoice &&
           QStringView(caption).trimmed().compare(questtable::kNoChoice, Qt::CaseInsensitive) == 0;
}

} // namespace

void checkFields(const Room& room, std::vector<Finding>& findings)
{
    // Built once, on the first call, and reused for every room and field.
    static const QString nullRead =
        QStringLiteral(" пусто (NULL), а игрок читает его как текст; когда комната будет "
                       "показана, ") +
        fatalEnd(err::invalidUseOfNull());
    if (!room.hist)
        findings.push_back(roomFinding(room, FindingKind::NullField, QStringLiteral("hist"), {},
                                       QStringLiteral("поле hist") + nullRead));
    // Field names run q1 to q4 while the array is indexed from 0, hence n - 1.
    for (int n = 1; n <= 4; ++n) {
        const NullableText& caption = room.captions[static_cast<size_t>(n - 1)];
        static const std::array<QString, 4> fields = {QStringLiteral("q1"), QStringLiteral("q2"),
                                                      QStringLiteral("q3"), QStringLiteral("q4")};
        const QString& field = fields[size_t(n - 1)];
        if (!caption) {
            findings.push_back(roomFinding(room, FindingKind::NullField, field, {},
                                           QStringLiteral("поле ") + field + nullRead));
            // A null caption gets only the null finding, because there is no text to compare with
            // the marker.
            continue;
        }
        if (nearMissOfNoChoice(*caption)) {
            findings.push_back(roomFinding(
                room, FindingKind::NearMissOfNon, field, *caption,
                quoted(*caption) +
                    QStringLiteral(" — не метка «non»: игрок сравнивает её точно, с регистром и "
                                   "пробелами, и покажет выбор с этой надписью")));
        }
    }
    // Findings come out in field order: hist, then q1 to q4, then thing.
    if (!room.thing)
        findings.push_back(roomFinding(room, FindingKind::NullField, QStringLiteral("thing"), {},
                                       QStringLiteral("поле thing") + nullRead));
}

} // namespace virn::authoring
