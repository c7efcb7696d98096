/*
 * Builds in-memory XPM images from rows of palette letters for the programs' icons, and gathers
 * the 16- and 32-pixel pictures of one drawing function into a single QIcon. classicIconImage puts
 * a header and the shared colour table before the given rows; iconOfBothSizes calls the function
 * once per size.
 */
#include "classicicon.h"

#include <QByteArray>
#include <QPixmap>

#include <vector>

namespace virn {

namespace {

// The colours of the pictures, as the lines of an XPM image.
const char* const kPalette[] = {
    ". c None",    "k c #000000", "g c #808080", "s c #C0C0C0", "w c #FFFFFF", "y c #FFFF00",
    "o c #808000", "r c #FF0000", "m c #800000", "b c #000080", "c c #00FFFF",
};

} // namespace

QImage classicIconImage(std::initializer_list<const char*> rows)
{
    // The header gives width, height, colour count and characters per pixel, all taken from the
    // row count, e.g. "16 16 11 1" for sixteen rows.
    const QByteArray header = QByteArray::number(qsizetype(rows.size())) + ' ' +
                              QByteArray::number(qsizetype(rows.size())) + ' ' +
                              QByteArray::number(qsizetype(std::size(kPalette))) + " 1";
    // The pointer stays valid only while `header` lives, which covers the QImage parse below.
    std::vector<const char*> xpm = {header.constData()};
    xpm.insert(xpm.end(), std::begin(kPalette), std::end(kPalette));
    xpm.insert(xpm.end(), rows.begin(), rows.end());
    return QImage(xpm.data());
}

QIcon iconOfBothSizes(QImage (*picture)(int size))
{
    QIcon icon;
    for (int size : {16, 32})
        icon.addPixmap(QPixmap::fromImage(picture(size)));
    return icon;
}

} // namespace virn
