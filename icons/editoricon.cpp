#include "editoricon.h"

#include <QPixmap>

namespace virn::editor {

namespace {

// The editor's icon in the classic 16 colours (transparent around it): a written page with a
// yellow pencil across it. The 16-pixel picture is drawn for its size, not scaled down.
// clang-format off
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
    "b c #000080",
    "................................",
    ".kkkkkkkkkkkkkkk................",
    ".kwwwwwwwwwwwwwkk........kkkkk..",
    ".kwwwwwwwwwwwwwksk......krrrmmk.",
    ".kwwwwwwwwwwwwwkssk....krrrmmk..",
    ".kwwbbbbbbbbbbbbsssk..krrrmmk...",
    ".kwwwwwwwwwwwwwksssskksssggk....",
    ".kwwwwwwwwwwwwwkssssksssggk.....",
    ".kwwwwwwwwwwwwwwwwwkyyyook......",
    ".kwwggggggggggggggkyyyook.......",
    ".kwwwwwwwwwwwwwwwkyyyook........",
    ".kwwwwwwwwwwwwwwkyyyook.........",
    ".kwwgggggggggggkyyyook..........",
    ".kwwwwwwwwwwwwkyyyookk..........",
    ".kwwwwwwwwwwwkyyyookwk..........",
    ".kwwggggggggkyyyookwwk..........",
    ".kwwwwwwwwwkyyyookwwwk..........",
    ".kwwwwwwwwkyyyookwwwwk..........",
    ".kwwgggggkwwwwskwwwwwk..........",
    ".kwwwwwwwkwwskwwwwwwwk..........",
    ".kwwwwwwkwwskwwwwwwwwk..........",
    ".kwwggggkkkggggggggwwk..........",
    ".kwwwwwkkkwwwwwwwwwwwk..........",
    ".kwwwwwkwwwwwwwwwwwwwk..........",
    ".kwwgggggggggggggwwwwk..........",
    ".kwwwwwwwwwwwwwwwwwwwk..........",
    ".kwwwwwwwwwwwwwwwwwwwk..........",
    ".kwwggggggggggwwwwwwwk..........",
    ".kwwwwwwwwwwwwwwwwwwwk..........",
    ".kwwwwwwwwwwwwwwwwwwwk..........",
    ".kkkkkkkkkkkkkkkkkkkkk..........",
    "................................"};
const char* const kIcon16[] = {"16 16 10 1",
    ". c None",
    "k c #000000",
    "g c #808080",
    "s c #C0C0C0",
    "w c #FFFFFF",
    "y c #FFFF00",
    "o c #808000",
    "r c #FF0000",
    "m c #800000",
    "b c #000080",
    "kkkkkkkkkkk..kk.",
    "kwwwwwwwwwk.krmk",
    "kwbbbbbbwwkkrmk.",
    "kwwwwwwwwwksgk..",
    "kwgggggggkyok...",
    "kwwwwwwwkyok....",
    "kwgggggkyok.....",
    "kwwwwwkwskk.....",
    "kwwwwwkkwwk.....",
    "kwwwwkwwwwk.....",
    "kwggggggwwk.....",
    "kwwwwwwwwwk.....",
    "kwgggggggwk.....",
    "kwwwwwwwwwk.....",
    "kwggggwwwwk.....",
    "kkkkkkkkkkk....."};
// clang-format on

} // namespace

QImage editorIconImage(int size)
{
    return QImage(size <= 16 ? kIcon16 : kIcon32);
}

QIcon editorIcon()
{
    QIcon icon;
    for (int size : {16, 32})
        icon.addPixmap(QPixmap::fromImage(editorIconImage(size)));
    return icon;
}

} // namespace virn::editor
