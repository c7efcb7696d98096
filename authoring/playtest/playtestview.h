#pragma once

#include "playerview.h"

#include <QStringList>

#include <array>
#include <functional>

namespace virn::playtest {

/// The play-test's window: keeps the window's state as the main window's controls do;
/// message boxes are counted and closed at once.
class PlaytestView : public PlayerView
{
public:
    /// Told of a click on choice n, which the main window passes on to the game.
    std::function<void(int)> onClick;
    QStringList messages;

    void SetStory(const QString& text) override { story = text; }
    void SetTitle(const QString& text) override { title = text; }
    QString GetTitle() const override { return title; }
    void SetChoiceCaption(int n, const QString& text) override { captions.at(index(n)) = text; }
    QString GetChoiceCaption(int n) const override { return captions.at(index(n)); }
    void SetChoiceVisible(int n, bool visible) override { shown.at(index(n)) = visible; }
    void SelectChoice(int n) override
    {
        selected = n;
        if (onClick)
            onClick(n);
    }
    void SetActionText(const QString& text) override { action = text; }
    QString GetActionText() const override { return action; }
    void SetActionVisible(bool visible) override { actionVisible = visible; }
    void SetGoEnabled(bool enabled) override { goEnabled = enabled; }
    void ShowMessage(const QString& text) override { messages << text; }

    // The window's initial state.
    QString story;
    QString title = QStringLiteral("Virn");
    std::array<QString, 4> captions = {QStringLiteral("Вопрос1"), QStringLiteral("Вопрос2"),
                                       QStringLiteral("Вопрос3"), QStringLiteral("Вопрос4")};
    std::array<bool, 4> shown = {true, true, true, true};
    int selected = 0;
    QString action;
    bool actionVisible = true;
    bool goEnabled = true;

    /// Everything of the window that decides what the next input does, in a room whose secret
    /// action is `thing`.
    struct State
    {
        int room = 0;
        QString title;
        QString action;
        QString thing;
        std::array<QString, 4> captions;
        std::array<bool, 4> shown{};
        bool actionVisible = false;
        bool goEnabled = false;

        bool operator==(const State&) const = default;
    };
    State state(int room, const QString& thing) const;

private:
    static size_t index(int n) { return static_cast<size_t>(n - 1) & 3u; }
};

size_t qHash(const PlaytestView::State& state, size_t seed = 0);

} // namespace virn::playtest
