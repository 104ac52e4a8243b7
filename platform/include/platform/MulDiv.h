// The system's multiply-divide, as the layouts, fonts and picture
// arithmetic of every program use it.
#pragma once
#include <climits>

namespace brelo {

// a * b / c without an intermediate overflow, rounded to the nearest with
// halves away from zero; -1 when c is 0 or the result does not fit an int.
constexpr int MulDiv(int a, int b, int c) {
    if (c == 0) return -1;
    const long long p = static_cast<long long>(a) * b;
    long long q = p / c;
    const long long rem = p % c;
    const long long absRem = rem < 0 ? -rem : rem;
    const long long absC = c < 0 ? -static_cast<long long>(c) : c;
    if (2 * absRem >= absC) q += ((p < 0) != (c < 0)) ? -1 : 1;
    if (q > INT_MAX || q < INT_MIN) return -1;
    return static_cast<int>(q);
}

}  // namespace brelo
