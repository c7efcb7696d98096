#pragma once

#include <QString>

namespace virn {

/// The window operations the engine calls; n is a choice number from 1 to 4.
class PlayerView
{
public:
    PlayerView() = default;
    virtual ~PlayerView() = default;
    PlayerView(const PlayerView&) = delete;
    PlayerView& operator=(const PlayerView&) = delete;

    /// Replaces the text of the story box.
    virtual void SetStory(const QString& text) = 0;
    /// Sets the main window's caption.
    virtual void SetTitle(const QString& text) = 0;
    /// The main window's current caption.
    virtual QString GetTitle() const = 0;
    /// Sets the caption of choice button n.
    virtual void SetChoiceCaption(int n, const QString& text) = 0;
    /// The caption last given to choice button n, or its initial caption.
    virtual QString GetChoiceCaption(int n) const = 0;
    /// Shows or hides choice button n; a hidden button keeps its caption and its selection.
    virtual void SetChoiceVisible(int n, bool visible) = 0;
    /// Selects choice button n; its click reaches the engine as PickChoice(n) before this returns.
    virtual void SelectChoice(int n) = 0;
    /// Replaces the text of the action box.
    virtual void SetActionText(const QString& text) = 0;
    /// The current text of the action box.
    virtual QString GetActionText() const = 0;
    /// Shows or hides the action box.
    virtual void SetActionVisible(bool visible) = 0;
    /// Enables or disables the Go button.
    virtual void SetGoEnabled(bool enabled) = 0;
    /// Shows a modal message box titled "Virn"; returns when the user closes it.
    virtual void ShowMessage(const QString& text) = 0;
};

} // namespace virn
