#include "editors.h"

#include "editorlock.h"
#include "programs.h"

#include <QDir>
#include <QFileInfo>

namespace virn::launcher {

namespace {

// An editor started on `folder` earlier is known by that folder however it was written.
QString keyOf(const QString& folder)
{
    return QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
}

} // namespace

Editors::Editors() = default;

Editors::~Editors() = default;

bool Editors::isOpen(const QString& folder)
{
    const auto found = m_started.find(keyOf(folder));
    if (found != m_started.end()) {
        if (found->second && found->second->running())
            return true;
        m_started.erase(found);
    }
    return EditorLock::isHeld(folder);
}

void Editors::add(const QString& folder, std::unique_ptr<Started> editor)
{
    m_started[keyOf(folder)] = std::move(editor);
}

} // namespace virn::launcher
