#pragma once

#include <QString>

// The test program's own file, for tests that start it again in a child process.
namespace ThisProgram {

// Notes the file while the system still names it from this program's root.
// MountNamespace::enter() calls it before it moves the program: inside a
// chroot, the system then names the file (/proc/self/exe) by its path outside
// the chroot, where no child could be started from it.
void noteFile();

// The file noted, or else the one the system names now.
QString filePath();

} // namespace ThisProgram
