#pragma once
// The p-th percentile (0 < p <= 1) of per-iteration times: the smallest
// value at or above that share of them (nearest rank); 0 for none.
#include <algorithm>
#include <cmath>
#include <vector>

namespace rastro::bancada {

inline double percentil(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t i = size_t(std::ceil(p * double(v.size()))) - 1;
    return v[std::min(i, v.size() - 1)];
}

} // namespace rastro::bancada
