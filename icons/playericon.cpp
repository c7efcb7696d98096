/*
 * Supplies the player's icon as two pixel pictures in the classic palette, a 16-pixel one and a
 * 32-pixel one drawn separately rather than scaled. playerIconImage picks one by the requested
 * size and turns its rows into an image through classicIconImage. playerIcon hands that function
 * to iconOfBothSizes, which calls it for 16 and 32 and combines both results.
 */
#include "playericon.h"

#include "classicicon.h"

namespace virn {

namespace {

// The program's icon in the 16 colours of the classic palette (transparent around it): a grey
// house with a chimney and two yellow-lit windows, a red car parked in front of it.
// clang-format off
const std::initializer_list<const char*> kIcon32 = {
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
// The small picture has sixteen rows of sixteen letters, a square as the XPM header built from the
// row count requires.
const std::initializer_list<const char*> kIcon16 = {
    "......kkkk......",
    ".......kk.......",
    "......kggk......",
    "....kggggggk....",
    "...kggggggggk...",
    "kkkkkkkkkkkkkkkk",
    ".kkkkksssskkkkk.",
    ".kkyykkkkkkyykk.",
    ".kkyykkookkyykk.",
    ".kkkkkkkkkkkkkk.",
    ".ksskccrrcckssk.",
    "kkkkkkkkkkkkkkkk",
    "mrrrrrrrrrrrrrry",
    "krkkkrrrrrrkkkrk",
    "kkkgkkkkkkkkgkkk",
    "..kkk......kkk.."};
// clang-format on
} // namespace

QImage playerIconImage(int size)
{
    // The threshold is 16: a request for 17 pixels already yields the 32-pixel picture, and
    // anything at or below 16 yields the small one.
    return classicIconImage(size <= 16 ? kIcon16 : kIcon32);
}

QIcon playerIcon()
{
    // Both pixmaps come from the function above, so a QIcon user gets the hand-drawn 16-pixel
    // picture at that size.
    return iconOfBothSizes(playerIconImage);
}

} // namespace virn
