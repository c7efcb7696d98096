#include "playericon.h"

#include <QPixmap>

namespace virn {

namespace {

// The program's icon in the 16 colours of the classic palette (transparent around it): a grey
// house with a chimney and two yellow-lit windows, a red car parked in front of it.
const char* const kIcon32[] = {"32 32 10 1",
                               ". c None",
                               "k c #000000",
                               "g c #808080",
                               "s c #C0C0C0",
                               "w c #FFFFFF",
                               "y c #FFFF00",
                               "o c #808000",
                               "r c #FF0000",
                               "m c #800000",
                               "c c #00FFFF",
                               "................................",
                               "................................",
                               "................................",
                               "..............kkkk...kkkk.......",
                               "..............kggk...kggk.......",
                               "............kggggggk.kggk.......",
                               "..........kggggggggggkggk.......",
                               "........kggggggggggggggkk.......",
                               ".......kggggggggggggggggk.......",
                               ".....kggggggggggggggggggggk.....",
                               "...kggggggggggggggggggggggggk...",
                               ".kkkkkkkkkkkkkkkkkkkkkkkkkkkkkk.",
                               "...kwwwwwwwwwwwwwwwwwwwwwwwwk...",
                               "...kssssssssssssssssssssssssk...",
                               "...ksskkkkkkssssssssskkkkkksk...",
                               "...ksskyyoykskkkkkksskyyoyksk...",
                               "...ksskyyoykskooooksskyyoyksk...",
                               "...ksskooookskooooksskooooksk...",
                               "...ksskyyoykskooooksskyyoyksk...",
                               "...ksskkkkkkkkkkkkkkkkkkkkksk...",
                               "...ksssssskccccrrcccckssssssk...",
                               "...kssssskcccccrrcccccksssssk...",
                               "...ksssskrcccccrrcccccrkssssk...",
                               "..kkkkkkkkkkkkkkkkkkkkkkkkkkkk..",
                               "..kmrrrrrrrrrrrkkrrrrrrrrrrryk..",
                               "..kmrrrrrrrrrrrrrrrrrrrrrrrryk..",
                               "..kmmm.kkk.mmmmmmmmmmm.kkk.mmk..",
                               "..krrrkkkkkrrrrrrrrrrrkkkkkrrk..",
                               "..kkkkkkgkkkkkkkkkkkkkkkgkkkkk..",
                               "......kkkkk...........kkkkk.....",
                               ".......kkk.............kkk......",
                               "................................"};
const char* const kIcon16[] = {
    "16 16 9 1",        ". c None",         "k c #000000",      "g c #808080",
    "s c #C0C0C0",      "y c #FFFF00",      "o c #808000",      "r c #FF0000",
    "m c #800000",      "c c #00FFFF",      "......kkkk......", ".......kk.......",
    "......kggk......", "....kggggggk....", "...kggggggggk...", "kkkkkkkkkkkkkkkk",
    ".kkkkksssskkkkk.", ".kkyykkkkkkyykk.", ".kkyykkookkyykk.", ".kkkkkkkkkkkkkk.",
    ".ksskccrrcckssk.", "kkkkkkkkkkkkkkkk", "mrrrrrrrrrrrrrry", "krkkkrrrrrrkkkrk",
    "kkkgkkkkkkkkgkkk", "..kkk......kkk.."};
} // namespace

QImage playerIconImage(int size)
{
    return QImage(size <= 16 ? kIcon16 : kIcon32);
}

QIcon playerIcon()
{
    QIcon icon;
    for (int size : {16, 32})
        icon.addPixmap(QPixmap::fromImage(playerIconImage(size)));
    return icon;
}

} // namespace virn
