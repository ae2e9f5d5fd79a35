// Tables of calls over a range of x: printed as rows, or drawn as an SVG
// picture; where a call is NaN is reported in runs of x.
#ifndef MATHPHYS_HOST_TABLE_H
#define MATHPHYS_HOST_TABLE_H

#include <cmath>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "library.h"

namespace mathphys {

// A picture keeps every value it draws (and its SVG text grows with them):
// at most this many values (calls times points), two calls at the largest N.
inline constexpr long max_picture_values = 2000000;

// Series of a picture differ by colour, then by dash pattern: this many
// calls look different from one another.
inline constexpr std::size_t max_picture_calls = 48;

struct range {
    double a = 0.0, b = 0.0;
    long n = 0;
    // x_i = A + (B - A) * i / (N - 1) in doubles, rounded at each step from
    // left to right, and x_(N-1) = B exactly.  Where (B - A) * i overflows
    // (ends near the largest doubles) the same steps are taken in long
    // double, whose range holds them, and the point rounded once to double.
    double at(long i) const
    {
        if (i == n - 1)
            return b;
        const auto di = static_cast<double>(i);
        const double step = (b - a) * di;
        if (std::isfinite(step))
            return a + step / static_cast<double>(n - 1);
        const long double wide = static_cast<long double>(b) - a;
        return static_cast<double>(a + wide * di / static_cast<long double>(n - 1));
    }
};

// Reads --range A:B:N into `r`; on failure false, and `error` says why.
bool parse_range(std::string_view text, range &r, std::string &error);

struct picture {
    std::string file;  // where the SVG goes ("-": standard output)
    std::string title; // empty: made from the calls
    bool have_ylim = false;
    double ylo = 0.0;
    double yhi = 0.0;
};

// Tabulates the calls over the range: printed as rows of tab-separated
// columns, or drawn into an SVG picture when `pic` names a file.  A
// parametric table has two calls, drawn as the curve (first, second).
// Returns the exit status.
int tabulate(const library &lib, const std::vector<std::string> &texts, const range &r,
             bool parametric, const picture &pic);

} // namespace mathphys

#endif
