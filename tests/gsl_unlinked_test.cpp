// The plug-in loads and answers in a process that has no GSL of its own: it
// brings its GSL with it and needs no GSL symbol from the host.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cmath>

#include "plugin.h"

using namespace mptest;

namespace {

TEST(GslUnlinked, LoadsAndAnswersWithoutAHostGsl)
{
    library();
    EXPECT_EQ(dlsym(RTLD_DEFAULT, "gsl_sf_bessel_Jn_e"), nullptr);
    EXPECT_EQ(dlsym(RTLD_DEFAULT, "gsl_error"), nullptr);
    EXPECT_EQ(dlsym(library(), "gsl_error"), nullptr);
    EXPECT_EQ(dlsym(library(), "gsl_sf_bessel_Jn_e"), nullptr);
    EXPECT_EQ(real_of(call("gsl_Pn", {I(3), I(1)})), 1.0);
    EXPECT_NEAR(real_of(call("gsl_Jn", {I(0), I(0)})), 1.0, 0.0);
    EXPECT_TRUE(std::isnan(real_of(call("gsl_Am", {I(1), I(2)}))));
    EXPECT_EQ(call("gsl_Si", {X(1.0)}).type, CMPLX);
}

} // namespace
