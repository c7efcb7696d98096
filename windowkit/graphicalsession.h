#pragma once

namespace virn::ui {

/// Whether the windowing platform that the application would start on can start here, decided
/// before the application is built: the platform named by `-platform` on the command line or by
/// QT_QPA_PLATFORM, else the one Qt picks by itself (X11, or Wayland in a Wayland session). X11
/// needs a display (DISPLAY or `-display`), Wayland its compositor's socket; the platforms
/// that draw without a display server (offscreen, minimal, ...) always start. When none can
/// start, says in Russian on stderr that the program needs a graphical session and returns
/// false; the caller then ends with status 1 instead of letting Qt abort.
bool graphicalSessionAvailable(int argc, const char* const* argv);

} // namespace virn::ui
