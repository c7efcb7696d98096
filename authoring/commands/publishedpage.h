#pragma once

#include <QByteArray>
#include <QString>

#include <stdexcept>

namespace virn::authoring {

// A fault of the runtime carried in the program itself (a file missing, a text that cannot
// be inlined): the program is broken, not the quest or the command line.
class RuntimeFilesError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

/// Which of the runtime's files make the page: the published page by default; the live
/// preview's page has its own script and style, a data element of its own and may connect to
/// its own origin.
struct PageRuntime
{
    QString script = QStringLiteral("page.js");
    QString style = QStringLiteral("page.css");
    QByteArray connectSource; ///< for the policy's connect-src, or empty for none
    QByteArray beforeQuest;   ///< markup put before the quest's data element
};

/// The page for the quest data `questJson` (webQuestJson): the template with the style, the
/// script and the data inline, and a policy that lets the page load nothing else. Raises
/// RuntimeFilesError.
QByteArray publishedPage(const QByteArray& questJson, const PageRuntime& runtime = {});

} // namespace virn::authoring
