#pragma once

#include "game.h"
#include "playerview.h"
#include "randomsource.h"

#include <QMainWindow>

#include <array>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace virn {

/// The player's main window: the story, the title and up to four choices of one room, the
/// action box with its Go button, and the File and Help menus. It owns the engine state for
/// its whole life: the game starts while the window is built, before it is first shown, and
/// stops once when the window closes, by its close box or by "Выход".
class frmMain final : public QMainWindow, public PlayerView
{
    Q_OBJECT

public:
    explicit frmMain(QWidget* parent = nullptr);
    ~frmMain() override;

    void SetStory(const QString& text) override;
    void SetTitle(const QString& text) override;
    QString GetTitle() const override;
    void SetChoiceCaption(int n, const QString& text) override;
    QString GetChoiceCaption(int n) const override;
    void SetChoiceVisible(int n, bool visible) override;
    void SelectChoice(int n) override;
    void SetActionText(const QString& text) override;
    QString GetActionText() const override;
    void SetActionVisible(bool visible) override;
    void SetGoEnabled(bool enabled) override;
    void ShowMessage(const QString& text) override;

    /// The engine state the window owns, for tests to look into.
    Game& game() { return m_game; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void createControls();
    void createMenus();
    void addAssistance();
    QRadioButton* choice(int n) const;

    ClassicRandom m_random;
    Game m_game;
    bool m_unloaded = false;
    bool m_selecting = false; // SelectChoice() checks a button and then clicks it itself

    QPlainTextEdit* m_hist = nullptr;
    QLineEdit* m_act = nullptr;
    QPushButton* m_goNext = nullptr;
    std::array<QRadioButton*, 4> m_choiceButtons{};
};

} // namespace virn
