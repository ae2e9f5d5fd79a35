// The phase of Hn inside the oscillation at large degrees, as the plug-in
// computes it (src/hermite/overflow.h): for each line "n x" on the
// standard input (x a C99 hex float, x > 0), the line "n x q r xi" with
// theta = q pi/2 + r and xi the phase to the turning point.  It serves
// tools/hermite_phase_error.py, which measures the error of theta against
// the zeros of H_n.
//
// Build and run (by hand):
//     g++ -std=c++20 -O2 -ffp-contract=off -o /tmp/hermite_phase_probe
//         tools/hermite_phase_probe.cpp
#include <cfloat>
#include <cstdio>
#include <cstdlib>

#include "../src/hermite/overflow.h"

static_assert(LDBL_MANT_DIG == 64, "the phase is that of the x87 extended format");

int main()
{
    char line[256];
    while (std::fgets(line, sizeof line, stdin) != nullptr) {
        char *end = nullptr;
        const long n = std::strtol(line, &end, 10);
        const double x = std::strtod(end, nullptr);
        const mathphys::hermite_phase_at p = mathphys::hermite_phase(static_cast<int>(n), x);
        std::printf("%ld %a %lld %.21Lg %.21Lg\n", n, x, p.q, p.r, p.xi);
    }
    return 0;
}
