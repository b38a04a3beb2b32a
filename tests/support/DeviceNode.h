#pragma once

#include <QString>

// A character device of the test's own at `path`, reading as zeros. Tests link
// to it instead of to the system's devices, so a save that wrongly replaced
// what a link names can harm nothing outside the test. Needs root; returns
// false (and leaves nothing) when the node cannot be made.
bool makeZeroDevice(const QString &path);
bool isCharacterDevice(const QString &path);
