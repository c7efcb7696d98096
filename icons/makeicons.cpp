// Writes a program's icon for the desktop from the same pixels its windows show:
// <folder>/<N>x<N>/<name>.png at every size the icon theme asks for, and
// <folder>/scalable/<name>.svg, the 32-pixel picture as vector squares.
// Usage: makeicons <folder> virn|Virnedit
#include "editoricon.h"
#include "playericon.h"

#include <QDir>
#include <QFile>

#include <cstdio>
#include <functional>

namespace {

// The pictures are pixel art: from 32 pixels up the 32-pixel picture is scaled without
// smoothing, and the sizes below keep the 16-pixel picture sharp in a transparent square.
QImage imageAtSize(const std::function<QImage(int)>& picture, int size)
{
    QImage art = picture(size < 32 ? 16 : 32).convertToFormat(QImage::Format_ARGB32);
    if (size > 32)
        art = art.scaled(size, size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    // Outside the picture copy() fills with 0, transparent in this format.
    const int margin = (size - art.width()) / 2;
    return art.copy(-margin, -margin, size, size);
}

// One rectangle per run of equal pixels in a row; transparent pixels are left out.
QByteArray svgOf(const QImage& image)
{
    QByteArray svg = QByteArrayLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" ");
    svg += QStringLiteral("viewBox=\"0 0 %1 %2\" shape-rendering=\"crispEdges\">\n")
               .arg(image.width())
               .arg(image.height())
               .toUtf8();
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width();) {
            const QRgb pixel = image.pixel(x, y);
            int end = x + 1;
            while (end < image.width() && image.pixel(end, y) == pixel)
                ++end;
            if (qAlpha(pixel) != 0)
                svg += QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"1\" "
                                      "fill=\"%4\"/>\n")
                           .arg(x)
                           .arg(y)
                           .arg(end - x)
                           .arg(QColor(pixel).name())
                           .toUtf8();
            x = end;
        }
    }
    svg += "</svg>\n";
    return svg;
}

} // namespace

int main(int argc, char** argv)
{
    const QString name = argc == 3 ? QString::fromLocal8Bit(argv[2]) : QString();
    std::function<QImage(int)> picture;
    if (name == QLatin1String("virn"))
        picture = virn::playerIconImage;
    else if (name == QLatin1String("Virnedit"))
        picture = virn::editor::editorIconImage;
    else {
        std::fprintf(stderr, "usage: makeicons <folder> virn|Virnedit\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString sizeName = QStringLiteral("%1x%1").arg(size);
        if (!folder.mkpath(sizeName) ||
            !imageAtSize(picture, size)
                 .save(folder.filePath(sizeName + '/' + name + ".png"), "PNG")) {
            std::fprintf(stderr, "makeicons: cannot write the %dx%d icon\n", size, size);
            return 1;
        }
    }
    QFile svg(folder.filePath(QStringLiteral("scalable/") + name + ".svg"));
    if (!folder.mkpath(QStringLiteral("scalable")) || !svg.open(QIODevice::WriteOnly) ||
        svg.write(svgOf(picture(32).convertToFormat(QImage::Format_ARGB32))) < 0 || !svg.flush()) {
        std::fprintf(stderr, "makeicons: cannot write the scalable icon\n");
        return 1;
    }
    return 0;
}
