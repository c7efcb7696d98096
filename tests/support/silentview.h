#pragma once

#include "playerview.h"

#include <QString>

#include <array>
#include <functional>

namespace virn::testing {

/// A view that keeps only what the engine reads back and records nothing, so that a
/// benchmark or a fuzz target measures and drives the engine alone.
class SilentView : public PlayerView
{
public:
    /// Where SelectChoice sends its click (the engine's PickChoice).
    std::function<void(int)> onClick;

    void SetStory(const QString&) override {}
    void SetTitle(const QString& text) override { m_title = text; }
    QString GetTitle() const override { return m_title; }
    void SetChoiceCaption(int n, const QString& text) override { m_captions.at(index(n)) = text; }
    QString GetChoiceCaption(int n) const override { return m_captions.at(index(n)); }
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
    static size_t index(int n) { return static_cast<size_t>(n - 1); }

    QString m_title;
    std::array<QString, 4> m_captions;
    QString m_action;
};

} // namespace virn::testing
