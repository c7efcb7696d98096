#pragma once

#include "game.h"
#include "playerview.h"
#include "randomsource.h"
#include "wiredgame.h"

#include <QStringList>

#include <array>
#include <deque>
#include <functional>
#include <stdexcept>

namespace virn::testing {

/// A PlayerView that behaves like the main window's controls and records every call.
class RecordingView : public PlayerView
{
public:
    RecordingView() = default;

    /// Where SelectChoice sends its click (the engine's PickChoice).
    std::function<void(int)> onClick;
    /// Runs while a message is "shown"; the message counts as dismissed when it returns.
    std::function<void(const QString&)> onMessage;

    void SetStory(const QString& text) override
    {
        log("SetStory", text);
        story = text;
    }
    void SetTitle(const QString& text) override
    {
        log("SetTitle", text);
        title = text;
    }
    QString GetTitle() const override { return title; }
    void SetChoiceCaption(int n, const QString& text) override
    {
        log("SetChoiceCaption", QString::number(n) + ":" + text);
        captions.at(index(n)) = text;
    }
    QString GetChoiceCaption(int n) const override { return captions.at(index(n)); }
    void SetChoiceVisible(int n, bool visible) override
    {
        log("SetChoiceVisible", QString::number(n) + (visible ? ":true" : ":false"));
        choiceVisible.at(index(n)) = visible;
    }
    void SelectChoice(int n) override
    {
        log("SelectChoice", QString::number(n));
        selected = n;
        if (onClick)
            onClick(n);
    }
    void SetActionText(const QString& text) override
    {
        log("SetActionText", text);
        action = text;
    }
    QString GetActionText() const override { return action; }
    void SetActionVisible(bool visible) override
    {
        log("SetActionVisible", visible ? "true" : "false");
        actionVisible = visible;
    }
    void SetGoEnabled(bool enabled) override
    {
        log("SetGoEnabled", enabled ? "true" : "false");
        goEnabled = enabled;
    }
    void ShowMessage(const QString& text) override
    {
        log("ShowMessage", text);
        messages << text;
        if (onMessage)
            onMessage(text);
    }

    /// The window's initial state.
    QString story;
    QString title = QStringLiteral("Virn");
    std::array<QString, 4> captions = {QStringLiteral("Вопрос1"), QStringLiteral("Вопрос2"),
                                       QStringLiteral("Вопрос3"), QStringLiteral("Вопрос4")};
    std::array<bool, 4> choiceVisible = {true, true, true, true};
    int selected = 0;
    QString action;
    bool actionVisible = true;
    bool goEnabled = true;

    QStringList calls;
    QStringList messages;

    bool visible(int n) const { return choiceVisible.at(index(n)); }
    QString caption(int n) const { return captions.at(index(n)); }

private:
    static size_t index(int n)
    {
        if (n < 1 || n > 4)
            throw std::out_of_range("choice number");
        return static_cast<size_t>(n - 1);
    }
    void log(const char* operation, const QString& argument)
    {
        calls << QString::fromLatin1(operation) + "(" + argument + ")";
    }
};

/// A RandomSource whose draws the test scripts; an unscripted draw gives 0.
class ScriptedRandom : public RandomSource
{
public:
    void Reseed() override { ++reseeds; }
    float Draw(float x) override
    {
        drawArguments.push_back(x);
        if (draws.empty())
            return 0.0f;
        const float r = draws.front();
        draws.pop_front();
        return r;
    }

    std::deque<float> draws;
    std::vector<float> drawArguments;
    int reseeds = 0;
};

/// A game wired to a recording view and scripted draws, as the main window wires it.
using GameFixture = WiredGame<RecordingView, ScriptedRandom>;

} // namespace virn::testing
