/*
 * Supplies the editor's icon as two hand-drawn pixel pictures in the classic palette, one for 16
 * pixels and one for 32. editorIconImage chooses between them by the requested size and hands the
 * rows to classicIconImage. editorIcon passes that function to iconOfBothSizes, which asks for
 * each size in turn, so one QIcon carries both drawings.
 */
#include "editoricon.h"

#include "classicicon.h"

namespace virn::editor {

namespace {

// The editor's icon in the classic 16 colours (transparent around it): a written page with a
// yellow pencil across it. The 16-pixel picture is drawn for its size, not scaled down.
// clang-format off
const std::initializer_list<const char*> kIcon32 = {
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
// Sixteen rows of sixteen letters each, since classicIconImage takes the row count as the width
// too; each letter is a key of the shared palette.
const std::initializer_list<const char*> kIcon16 = {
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
    // Any size up to 16, including zero or a negative value, gives the 16-pixel picture; every
    // larger size gives the 32-pixel one, which is not scaled here.
    return classicIconImage(size <= 16 ? kIcon16 : kIcon32);
}

QIcon editorIcon()
{
    // The function is passed by pointer, so the icon holds exactly the two pictures it returns for
    // 16 and 32.
    return iconOfBothSizes(editorIconImage);
}

} // namespace virn::editor
