#include "questfiledialog.h"

#include "nametaken.h"
#include "questtable.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTranslator>

namespace virn::launcher {

namespace {

constexpr char kIconProviderContext[] = "QAbstractFileIconProvider";

// The dialog's model names a file's type ("Folder", "%1 File", "Drive") in a context that Qt's
// translations do not hold: they have these texts under the file dialog's own. This translator
// answers that context from the file dialog's, so that the column reads in the language of the
// rest of the dialog.
class FileTypeTranslator : public QTranslator
{
public:
    using QTranslator::QTranslator;

    bool isEmpty() const override { return false; }

    QString translate(const char* context, const char* sourceText, const char* disambiguation,
                      int n) const override
    {
        if (qstrcmp(context, kIconProviderContext) != 0)
            return {};
        const QString translated =
            QCoreApplication::translate("QFileDialog", sourceText, disambiguation, n);
        // Untranslated, Qt gives the source text back: no answer then, so that others may.
        return translated == QString::fromUtf8(sourceText) ? QString() : translated;
    }
};

const QString kTranslatorName = QStringLiteral("fileTypeTranslator");

// Once for the application; the other translators are its children too, so it is known by name.
void installFileTypeTranslator()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || app->findChild<QTranslator*>(kTranslatorName, Qt::FindDirectChildrenOnly))
        return;
    auto* translator = new FileTypeTranslator(app);
    translator->setObjectName(kTranslatorName);
    QCoreApplication::installTranslator(translator);
}

} // namespace

QuestFileDialog::QuestFileDialog(QWidget* parent)
    : QFileDialog(parent, QStringLiteral("Открыть квест"), QDir::homePath())
{
    installFileTypeTranslator();
    setObjectName(QStringLiteral("openDialog"));
    setOption(QFileDialog::DontUseNativeDialog);
    setFileMode(QFileDialog::ExistingFile);
    setAcceptMode(QFileDialog::AcceptOpen);
    setNameFilters({QStringLiteral("Файлы квестов (*.mdb)"), QStringLiteral("Все файлы (*)")});
    setLabelText(QFileDialog::Accept, QStringLiteral("Открыть"));
}

void QuestFileDialog::accept()
{
    const QStringList files = selectedFiles();
    if (files.size() == 1 && QFileInfo(files.front()).isDir() &&
        isNameTaken(QDir(files.front()).filePath(questtable::kFileName))) {
        m_chosen = files.front();
        done(QDialog::Accepted);
        return;
    }
    QFileDialog::accept();
    if (result() == QDialog::Accepted && !files.isEmpty())
        m_chosen = selectedFiles().value(0);
}

} // namespace virn::launcher
