#pragma once

#include <QRect>

namespace virn::ui {

/// Twips to pixels: 15 twips a pixel at 96 dpi; Qt scales logical pixels on other screens.
constexpr int px(int twips)
{
    return twips / 15;
}
constexpr QRect pxRect(int left, int top, int width, int height)
{
    return {px(left), px(top), px(width), px(height)};
}

} // namespace virn::ui
