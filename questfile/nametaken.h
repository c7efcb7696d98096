#pragma once

#include <QString>

namespace virn {

/// True when anything has the name `path`: a file, a folder, a FIFO or a device, a symbolic
/// link (one to a missing file too). A new file or folder may be given only a name not taken.
bool isNameTaken(const QString& path);

} // namespace virn
