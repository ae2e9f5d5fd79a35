// A host that uses GSL itself, with its own error handler, loads the plug-in.
// The plug-in carries a private GSL whose errors do nothing: driving its error
// paths from several threads must never reach the host's handler, must leave
// it installed, and the host's own GSL errors must still reach it.
#include <gtest/gtest.h>

#include <gsl/gsl_errno.h>
#include <gsl/gsl_sf_legendre.h>

#include <atomic>
#include <climits>
#include <cmath>
#include <thread>
#include <vector>

#include "capture.h"
#include "plugin.h"

using namespace mptest;

namespace {

std::atomic<int> host_errors{0};

void count_error(const char *, const char *, int, int) { host_errors.fetch_add(1); }

struct error_case {
    const char *name;
    std::vector<value> args;
};

// Each meets a domain error, an overflow or an underflow inside GSL.
const std::vector<error_case> &error_cases()
{
    static const std::vector<error_case> cases = {
        {"gsl_Jn", {I(INT_MAX), X(1.0)}},          // underflow
        {"gsl_Jn", {I(3), X(1e-300)}},             // underflow
        {"gsl_Pn", {I(3), X(2.0)}},                // domain
        {"gsl_Pn", {I(-4), X(0.5)}},               // domain
        {"gsl_Pnm", {I(5), I(2), X(1.5)}},         // domain
        {"gsl_Pnm", {I(400), I(300), X(0.5)}},     // overflow
        {"gsl_Pnm", {I(200), I(200), X(0.5)}},     // P_m^m beyond the double range
        {"gsl_Lna", {I(-2), X(0.5), X(1.0)}},      // domain
        {"gsl_Lna", {I(200), X(0.5), X(-1e300)}},  // overflow
        {"gsl_Lna", {I(60000), X(0.5), X(1e290)}}, // overflow
        {"gsl_Si", {X(1e308)}},
        {"gsl_Ci", {X(4.9e-324)}},
        {"gsl_Ci", {X(1e308)}},
        {"gsl_Ati", {X(-1e308)}},
        {"gsl_Am", {X(1.0), I(2)}},    // domain
        {"gsl_Am", {X(1.0), X(-1.5)}}, // domain
    };
    return cases;
}

TEST(GslIsolation, PluginErrorsNeverReachTheHostHandler)
{
    gsl_error_handler_t *const mine = count_error;
    gsl_set_error_handler(mine);
    // The cases do reach GSL errors: the host's own GSL reports this one.
    gsl_sf_result r;
    EXPECT_NE(gsl_sf_legendre_Pl_e(3, 2.0, &r), GSL_SUCCESS);
    ASSERT_EQ(host_errors.load(), 1);
    host_errors = 0;

    output_capture out;
    out.begin();
    std::vector<std::thread> threads;
    threads.reserve(8);
    std::atomic<int> bad{0};
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&bad] {
            for (int round = 0; round < 200; ++round) {
                for (const error_case &c : error_cases()) {
                    const value v = function(c.name)(static_cast<int>(c.args.size()), c.args.data(),
                                                     nullptr);
                    if (v.type != CMPLX)
                        bad.fetch_add(1);
                }
            }
        });
    }
    for (std::thread &t : threads)
        t.join();
    EXPECT_EQ(out.end(), 0) << out.text();
    EXPECT_EQ(bad.load(), 0);
    EXPECT_EQ(host_errors.load(), 0);

    // Still installed, and still receiving the host's own errors.
    EXPECT_EQ(gsl_set_error_handler(mine), mine);
    EXPECT_NE(gsl_sf_legendre_Plm_e(2, 5, 0.5, &r), GSL_SUCCESS);
    EXPECT_EQ(host_errors.load(), 1);
}

} // namespace
