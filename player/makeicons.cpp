// Writes the program's icon as PNG files for the desktop: <folder>/16x16/virn.png and
// <folder>/32x32/virn.png.
#include "playericon.h"

#include <QDir>

#include <cstdio>

int main(int argc, char** argv)
{
    // Any other count of arguments prints the usage and exits with 2.
    if (argc != 2) {
        std::fprintf(stderr, "usage: makeicons <folder>\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    for (int size : {16, 32}) {
        const QString sizeName = QStringLiteral("%1x%1").arg(size);
        // mkpath() also succeeds when the folder already exists; the first failure exits with 1,
        // which can leave the 16-pixel file written and the 32-pixel one not.
        if (!folder.mkpath(sizeName) ||
            !virn::playerIconImage(size).save(
                folder.filePath(sizeName + QStringLiteral("/virn.png")), "PNG")) {
            std::fprintf(stderr, "makeicons: cannot write the %dx%d icon\n", size, size);
            return 1;
        }
    }
    return 0;
}
