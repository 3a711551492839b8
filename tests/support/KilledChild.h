#pragma once

#include <functional>

// Work stopped as kill -9 or a power loss stops it: the work runs in a child process that is
// killed just before its step-th flush or rename of a file (steps count from 1), so a test can
// stop it at each of its steps in turn and look at what is left on disk.
class KilledChild
{
public:
    // True when the child was killed at that step; false when the work ended before it.
    static bool stopsAt(int step, const std::function<void()> &work);
};
