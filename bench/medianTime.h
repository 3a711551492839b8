#pragma once

#include <algorithm>
#include <vector>

// The middle of the times taken by repeated runs: what paired benchmarks compare.
inline double median(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times.at(times.size() / 2);
}
