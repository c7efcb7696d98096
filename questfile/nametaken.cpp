#include "nametaken.h"

#include <QFile>

#include <sys/stat.h>

namespace virn {

bool isNameTaken(const QString& path)
{
    // lstat looks at the name itself: a link counts wherever it leads, and nothing is opened.
    struct stat status
    {
    };
    return !path.isEmpty() && ::lstat(QFile::encodeName(path).constData(), &status) == 0;
}

} // namespace virn
