#pragma once

#include <QIcon>
#include <QImage>

#include <initializer_list>

namespace virn {

/// A square picture in the classic 16-colour palette, one character a pixel and one string a
/// row: "." transparent, "k" black, "g" grey, "s" silver, "w" white, "y" yellow, "o" olive,
/// "r" red, "m" maroon, "b" navy, "c" cyan.
QImage classicIconImage(std::initializer_list<const char*> rows);

/// An icon of both sizes, 16 and 32 pixels, of a picture that is given for its size.
QIcon iconOfBothSizes(QImage (*picture)(int size));

} // namespace virn
