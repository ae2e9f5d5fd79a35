// Bounded calls: every function, with hostile values in every argument
// position, returns (CMPLX with imaginary part +0, or INVALID_VALUE) and
// prints nothing.  A call that hangs fails through the test's time-out.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>

#include "capture.h"
#include "hostile.h"

using namespace mptest;

namespace {

// Ordinary values beside the hostile ones, so that each hostile value also
// meets well-behaved partners: small degrees and points inside and outside
// [-1, 1].
std::vector<value> ordinary_values() { return {I(0), I(2), I(7), X(0.5, 4.0), X(-1.0), X(3.25)}; }

// Every argument list of the cross product of `pool` over `arity` positions.
std::vector<std::vector<value>> cross(const std::vector<value> &pool, int arity)
{
    std::vector<std::vector<value>> out(1);
    for (int i = 0; i < arity; ++i) {
        std::vector<std::vector<value>> next;
        for (const auto &prefix : out)
            for (const value &v : pool) {
                next.push_back(prefix);
                next.back().push_back(v);
            }
        out = std::move(next);
    }
    return out;
}

std::string describe(const char *name, const std::vector<value> &args)
{
    std::string s = std::string(name) + "(";
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (i > 0)
            s += ", ";
        s += args[i].type == INTGR ? "I " + std::to_string(args[i].v.int_val)
                                   : "X " + std::to_string(args[i].v.cmplx_val.real);
    }
    return s + ")";
}

TEST(Hostile, EveryCallReturnsAndPrintsNothing)
{
    std::vector<value> pool = hostile_values();
    for (const value &v : ordinary_values())
        pool.push_back(v);

    output_capture out;
    for (const auto &e : roles()) {
        const mathphys_function f = function(e.name);
        std::vector<std::pair<std::vector<value>, value>> results;
        out.begin();
        for (const auto &args : cross(pool, e.arity)) {
            results.emplace_back(args, f(e.arity, args.data(), nullptr));
        }
        ASSERT_EQ(out.end(), 0) << e.name << " printed:\n" << out.text();
        for (const auto &[args, r] : results) {
            // Every argument is INTGR or CMPLX and the count is right.
            ASSERT_EQ(r.type, CMPLX) << describe(e.name, args);
            ASSERT_EQ(std::bit_cast<std::uint64_t>(r.v.cmplx_val.imag), 0u)
                << describe(e.name, args);
        }
    }
}

// The same hostile records behind a wrong count or beside a bad type code are
// rejected: what a record holds never matters before the check has passed.
TEST(Hostile, RejectionIgnoresThePayload)
{
    output_capture out;
    for (const auto &e : roles()) {
        const mathphys_function f = function(e.name);
        for (const value &v : hostile_values()) {
            std::vector<value> args(static_cast<std::size_t>(e.arity), v);
            out.begin();
            const value too_many = [&] {
                std::vector<value> more = args;
                more.push_back(v);
                return f(e.arity + 1, more.data(), nullptr);
            }();
            const value too_few = f(e.arity - 1, args.data(), nullptr);
            args.back().type = STRING;
            const value bad_code = f(e.arity, args.data(), nullptr);
            ASSERT_EQ(out.end(), 0) << e.name << " printed:\n" << out.text();
            EXPECT_EQ(too_many.type, INVALID_VALUE) << e.name;
            EXPECT_EQ(too_few.type, INVALID_VALUE) << e.name;
            EXPECT_EQ(bad_code.type, INVALID_VALUE) << e.name;
        }
    }
}

} // namespace
