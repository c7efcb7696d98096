#pragma once

#include "game.h"
#include "playerview.h"
#include "questtable.h"
#include "randomsource.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <QDir>
#include <QTemporaryDir>

namespace virn::bench {

/// A view that does nothing but answer, so that only the engine is measured.
class SilentView : public PlayerView
{
public:
    std::function<void(int)> onClick;
    void SetStory(const QString&) override {}
    void SetTitle(const QString& text) override { m_title = text; }
    QString GetTitle() const override { return m_title; }
    void SetChoiceCaption(int n, const QString& text) override { m_captions[n - 1] = text; }
    QString GetChoiceCaption(int n) const override { return m_captions[n - 1]; }
    void SetChoiceVisible(int, bool) override {}
    void SelectChoice(int n) override
    {
        if (onClick)
            onClick(n);
    }
    void SetActionText(const QString& text) override { m_action = text; }
    QString GetActionText() const override { return m_action; }
    void SetActionVisible(bool) override {}
    void SetGoEnabled(bool) override {}
    void ShowMessage(const QString&) override {}

private:
    QString m_title;
    QString m_captions[4];
    QString m_action;
};

/// A folder, made the working directory, holding `data.mdb` with `rooms` rooms whose scripts
/// lead to their neighbours.
class QuestFolder
{
public:
    explicit QuestFolder(int rooms)
    {
        QDir::setCurrent(m_dir.path());
        questtable::createQuestFile(m_dir.filePath("data.mdb"));
        SQLite::Database db(m_dir.filePath("data.mdb").toStdString(), SQLite::OPEN_READWRITE);
        SQLite::Transaction transaction(db);
        SQLite::Statement insert(db, "INSERT INTO virn (capt, hist, q1, q2, q3, q4, d1, d2, d3, "
                                     "d4, thing, dthing) VALUES (?, ?, 'Вперёд', 'Назад', "
                                     "'non', 'non', ?, ?, '', '', 'non', '')");
        for (int i = 1; i <= rooms; ++i) {
            insert.bind(1, QStringLiteral("Комната %1").arg(i).toStdString());
            insert.bind(
                2, QStringLiteral("История комнаты %1.\r\nВторая строка.").arg(i).toStdString());
            insert.bind(3, QStringLiteral("% %1").arg(i % rooms + 1).toStdString());
            insert.bind(4, QStringLiteral("% %1").arg(i > 1 ? i - 1 : rooms).toStdString());
            insert.exec();
            insert.reset();
        }
        transaction.commit();
    }
    QString filePath() const { return m_dir.filePath("data.mdb"); }

private:
    QTemporaryDir m_dir;
};

} // namespace virn::bench
