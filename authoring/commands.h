#pragma once

#include <QStringList>

// The commands of virnquest. Each takes its command line without the command's name, the
// program's name first, and returns the exit status: 0 all well, 1 a finding, 2 a usage error
// or a file that cannot be read.
namespace virn::authoring {

int runPlaytest(const QStringList& arguments);
int runExport(const QStringList& arguments);
int runImport(const QStringList& arguments);
int runConvert(const QStringList& arguments);

} // namespace virn::authoring
