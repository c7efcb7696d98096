/*
 * Builds a benchmark quest with a given number of rooms. After createQuest, the folder's quest
 * file is opened read-write, and one prepared statement inserts every room inside a single
 * transaction.
 */
#pragma once

#include "game.h"
#include "randomsource.h"
#include "silentview.h"
#include "tempquest.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <QDir>

namespace virn::bench {

using testing::SilentView;

/// A temporary folder holding `data.mdb` with `rooms` rooms whose scripts lead to their
/// neighbours; the caller makes it the working directory.
class QuestFolder
{
public:
    explicit QuestFolder(int rooms)
    {
        m_dir.createQuest();
        SQLite::Database db(m_dir.filePath().toStdString(), SQLite::OPEN_READWRITE);
        SQLite::Transaction transaction(db);
        SQLite::Statement insert(db, "INSERT INTO virn (capt, hist, q1, q2, q3, q4, d1, d2, d3, "
                                     "d4, thing, dthing) VALUES (?, ?, 'Вперёд', 'Назад', "
                                     "'non', 'non', ?, ?, '', '', 'non', '')");
        // Each room's d1 names the next room and its d2 the previous one, wrapping at both ends:
        // with 10 rooms, room 10 leads to 1 (10 % 10 + 1) and room 1 back to 10.
        for (int i = 1; i <= rooms; ++i) {
            insert.bind(1, QStringLiteral("Комната %1").arg(i).toStdString());
            insert.bind(
                2, QStringLiteral("История комнаты %1.\r\nВторая строка.").arg(i).toStdString());
            insert.bind(3, QStringLiteral("% %1").arg(i % rooms + 1).toStdString());
            insert.bind(4, QStringLiteral("% %1").arg(i > 1 ? i - 1 : rooms).toStdString());
            insert.exec();
            // reset lets the same prepared statement run again with the next room's values.
            insert.reset();
        }
        transaction.commit();
    }
    QString filePath() const { return m_dir.filePath(); }

private:
    testing::TempQuestDir m_dir{testing::TempQuestDir::Entry::StayOut};
};

} // namespace virn::bench
