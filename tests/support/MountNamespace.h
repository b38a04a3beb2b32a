#pragma once

#include <QString>

// Mounts a test makes belong to the system as a whole: a test that dies leaves
// them, and every other program sees them. A test program that mounts calls
// enter() first, so its mounts live in a namespace of its own that the kernel
// takes down, with them, once no process is left in it. The mounting helpers
// refuse to mount elsewhere.
namespace MountNamespace {

// Moves this program into a mount namespace of its own with private
// propagation. Only a program without threads can move as a whole, so it
// belongs first in main, or in the test class's static initMain(), which
// QTEST_MAIN calls before it makes the application object.
void enter();

// True when enter() succeeded; otherwise false with the reason in `why`, for
// the skip message of a test that would mount.
bool isOwn(QString *why);

} // namespace MountNamespace
