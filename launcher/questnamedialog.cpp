/*
 * A text prompt for a quest's name whose OK runs the given action on the trimmed text and stays
 * open to show the action's refusal; Cancel and closing go straight to the base dialog.
 */
#include "questnamedialog.h"

#include "messagebox.h"

namespace virn::launcher {

QuestNameDialog::QuestNameDialog(const QString& title, const QString& label, const QString& name,
                                 Action action, QWidget* parent)
    : QInputDialog(parent), m_action(std::move(action))
{
    setObjectName(QStringLiteral("questName"));
    setWindowTitle(title);
    setLabelText(label);
    setInputMode(QInputDialog::TextInput);
    setTextValue(name);
}

void QuestNameDialog::done(int result)
{
    if (result == QDialog::Accepted) {
        // A non-empty reason returns early without calling the base done(), so the dialog stays
        // open with the untrimmed text as typed.
        if (const QString refused = m_action(textValue().trimmed()); !refused.isEmpty()) {
            ui::messageBox(refused, this);
            return;
        }
    }
    QInputDialog::done(result);
}

} // namespace virn::launcher
