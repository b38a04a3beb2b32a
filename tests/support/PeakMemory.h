#pragma once

#include <sys/resource.h>

// The most memory this process has held at once so far, in KiB. A step's
// growth of it bounds what the step took, whatever it freed afterwards.
inline long peakMemoryKiB()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}
