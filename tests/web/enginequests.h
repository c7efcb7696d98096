/*
 * Gives the SQL that fills the `virn` table for each quest the engine tests play, keyed by a name.
 * Most entries are literal INSERTs. "test_interpreter" is assembled from a grid of scripts, and
 * "long scripts" builds scripts tens of thousands of characters long. An empty SQL stands for a
 * quest whose table stays without rows.
 */
#pragma once

#include <QString>

#include <vector>

namespace virn::testing {

/// A quest of the engine's tests, as the INSERT that makes its table.
struct EngineQuest
{
    // Every entry below sets this to a string literal.
    const char* name;
    // Empty for "test_game empty table".
    QString sql;
};

/// The quests that the engine's tests play (tests/engine), with scripts of their cases put in
/// where the tests run scripts directly.
inline std::vector<EngineQuest> engineTestQuests()
{
    // The INSERT's column list, without values; the loop appends one row tuple per room.
    QString interpreterRooms =
        QStringLiteral("INSERT INTO virn (capt, hist, q1, q2, q3, q4, d1, d2, d3, d4, thing, "
                       "dthing) VALUES ");
    // One row per room: s[0]..s[3] become d1..d4 and s[4] becomes dthing.
    const QString scripts[7][5] = {
        {"msg \"хахаха\"; rand \"% 7,% 5\";", "% 3", "Msg \"Test\"", "% ", "msg \"  пробелы  \""},
        {"% 0", "% 99; msg после", "%3", "msg a;; msg b", "rndm 5"},
        {"rand \"% 2\"", "rand \"% 1,% 2,% 3\"", "rand \"% 1,end 4\"", "rand \"% 0,% 0\"", "end 0"},
        {"end 99", "end 4; msg после", "rndm -1", "rndm 0", "rndm -2"},
        {"% 2,5", "% 3,5", "% -1", "% 32768", "% слово"},
        {"rand \"end 2,% 1\"; msg ещё", "rand \",\"", "rand", "msg", "end"},
        {"% +7", "%  5", "ReNd 2", "rndm 1.5", "rand \"% 0,end 3\""},
    };
    // Rooms count from 1, so %1 gives captions such as 'Комната 3'. Only room 4 gets 'Четвёртый'
    // as q4; the others get 'non'.
    for (int i = 1; i <= 7; ++i) {
        const auto& s = scripts[i - 1];
        // Makes an SQL literal by doubling each single quote. `text` is taken by value, so the
        // array stays unchanged.
        const auto quoted = [](QString text) {
            return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QStringLiteral("''")) +
                   QLatin1Char('\'');
        };
        // The five-argument arg fills %3..%7 in one pass and does not rescan inserted text. A
        // script such as "%3" therefore stays literal instead of being taken as a placeholder.
        interpreterRooms +=
            QStringLiteral("('Комната %1', 'История %1', 'Выбор %1', 'b', 'non', '%2', %3, %4, %5, "
                           "%6, 'x', %7)")
                .arg(i)
                .arg(i == 4 ? "Четвёртый" : "non")
                .arg(quoted(s[0]), quoted(s[1]), quoted(s[2]), quoted(s[3]), quoted(s[4]));
        // A comma separates the tuples; a semicolon follows room 7.
        interpreterRooms += i < 7 ? "," : ";";
    }
    // In "long scripts", d1 is 32767 semicolons, d2 is 32766, d3 is "msg a" plus 32766, and dthing
    // wraps 32768 commas in rand. The four-argument arg substitutes them in one pass.
    return {
        {"test_game",
         QStringLiteral(
             "INSERT INTO virn (capt, hist, q1, q2, q3, q4, d1, d2, d3, d4, thing, dthing) VALUES "
             "('Начало', 'Первая история', 'Вперёд', 'non', 'Non', 'Назад', '% 2', '', '', "
             "'% 1', 'тайна', 'msg \"!\"'),"
             "('Вторая', 'Вторая история', 'non', 'Дальше', 'non', 'non', '% 3', '% 1', '', '', "
             "'non', ''),"
             "('Третья', 'Третья история', 'a', 'b', NULL, 'd', '', '', '', '', 'x', '');")},
        {"test_game null title",
         QStringLiteral("INSERT INTO virn (capt, hist, q1, q2, q3, q4, thing) VALUES "
                        "(NULL, 'h', 'non', 'b', 'c', 'd', '');")},
        {"test_game null choices",
         QStringLiteral("INSERT INTO virn (capt, hist, q1, q2, q3, q4, thing) VALUES "
                        "('Комната', 'h', 'a', 'b', NULL, NULL, 'секрет');")},
        {"test_game null story",
         QStringLiteral("INSERT INTO virn (capt, hist, q1, q2, q3, q4, thing) VALUES "
                        "('a', NULL, 'a', 'b', 'c', 'd', '');")},
        {"test_game empty table", QString()},
        {"test_actioninput",
         QStringLiteral(
             "INSERT INTO virn (capt, hist, q1, q2, q3, q4, d1, d2, d3, d4, thing, dthing) VALUES "
             "('Первая', 'h1', 'Идти', 'Ждать', 'Идти', 'Открыть', 'msg d1', 'msg d2', "
             "'msg d3', 'msg d4', 'Открыть', 'msg dthing'),"
             "('Вторая', 'h2', 'non', 'Ёлка', 'non', 'Дверь', 'msg d1', 'msg d2', 'msg d3', "
             "'msg d4', 'non', 'msg dthing'),"
             "('Третья', 'h3', 'Один', 'Два', 'Три', 'Четыре', NULL, 'msg d2', NULL, NULL, "
             "'ключ', NULL),"
             "('Четвёртая', 'h4', 'А', 'Б', 'В', 'Г', 'msg d1', 'msg d2', 'msg d3', 'msg d4', "
             "'non', 'msg dthing');")},
        {"test_actioninput hidden captions",
         QStringLiteral(
             "INSERT INTO virn (capt, hist, q1, q2, q3, q4, d1, d2, d3, d4, thing, dthing)"
             " VALUES ('x', 'h', 'Один', 'non', NULL, 'non', 'msg d1', 'msg d2', "
             "'msg d3', 'msg d4', '', 'msg dthing');")},
        {"test_interpreter", interpreterRooms},
        {"long scripts",
         QStringLiteral(
             "INSERT INTO virn (capt, hist, q1, q2, q3, q4, d1, d2, d3, d4, thing, dthing) VALUES "
             "('Длинная', 'h', 'a', 'b', 'c', 'non', '%1', '%2', '%3', '', 'x', 'rand \"%4\"');")
             .arg(QString(32767, QLatin1Char(';')), QString(32766, QLatin1Char(';')),
                  QStringLiteral("msg a") + QString(32766, QLatin1Char(';')),
                  QString(32768, QLatin1Char(',')))},
    };
}

} // namespace virn::testing
