// The floating-point environment a host may run in: every function, on a
// table of points, under each rounding mode, x87 precision 24, 53 and 64
// bits, unmasked traps, flush-to-zero, and all of these at once.  Each call
// must give, bit for bit, the record it gives in the default environment,
// raise no signal, and hand back the host's control words and exception
// flags unchanged, errno unchanged, and an empty x87 stack with no exception
// pending.
//
// The environment is per thread, and an unmasked trap would end the process:
// this is a host program of its own, each test a process of its own, and
// between loading a host environment and reading it back the test does no
// floating-point work but the call itself.
#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "plugin.h"

using namespace mptest;

namespace {

// The state the test sets and reads with the instructions themselves, so
// that it covers every bit a host can set, not only those <fenv.h> names.
struct fp_state {
    std::uint16_t x87_control;
    std::uint16_t x87_status;
    std::uint16_t x87_tags;
    std::uint32_t mxcsr;
};

// fnstenv's 28-byte image in 64-bit mode: control, status and tag words in
// the low halves of the first three 32-bit slots.
struct x87_image {
    std::uint8_t bytes[28];
};

std::uint16_t word_at(const x87_image &e, std::size_t slot)
{
    std::uint16_t w;
    std::memcpy(&w, e.bytes + 4 * slot, sizeof w);
    return w;
}

fp_state read_state()
{
    x87_image e;
    std::uint32_t mxcsr;
    // fnstenv masks every x87 exception; fldenv puts the environment back.
    asm volatile("fnstenv %0\n\tfldenv %0\n\tstmxcsr %1" : "=m"(e), "=m"(mxcsr) : : "memory");
    return {word_at(e, 0), word_at(e, 1), word_at(e, 2), mxcsr};
}

// Loads the control words and the exception flags; the rest of the x87
// environment (stack top, tags) is kept.  The error-summary and busy bits
// are cleared: a host environment has no exception pending.
void load_state(std::uint16_t x87_control, std::uint16_t x87_flags, std::uint32_t mxcsr)
{
    x87_image e;
    asm volatile("fnstenv %0" : "=m"(e) : : "memory");
    std::uint16_t status = word_at(e, 1);
    status = static_cast<std::uint16_t>((status & ~0x80FFU) | (x87_flags & 0x3FU));
    std::memcpy(e.bytes, &x87_control, sizeof x87_control);
    std::memcpy(e.bytes + 4, &status, sizeof status);
    asm volatile("fldenv %0\n\tldmxcsr %1" : : "m"(e), "m"(mxcsr) : "memory");
}

constexpr std::uint16_t default_x87 = 0x037F;
constexpr std::uint32_t default_mxcsr = 0x1F80;

void load_default() { load_state(default_x87, 0, default_mxcsr); }

// x87 control word: rounding control bits 10-11, precision control bits
// 8-9 (00 = 24 bits, 10 = 53 bits, 11 = 64 bits), masks bits 0-5.
// MXCSR: rounding bits 13-14, masks bits 7-12, FZ bit 15, DAZ bit 6.
constexpr std::uint16_t x87_round(unsigned rc) { return static_cast<std::uint16_t>(rc << 10); }
constexpr std::uint32_t sse_round(unsigned rc) { return rc << 13; }
constexpr unsigned nearest = 0, downward = 1, upward = 2, toward_zero = 3;
constexpr std::uint16_t x87_precision_mask = 0x0300, x87_single = 0x0000, x87_double = 0x0200;
// The six exceptions: invalid, denormal operand, divide by zero, overflow,
// underflow, inexact; feenableexcept's three (invalid, divide by zero,
// overflow) without the denormal operand.
constexpr unsigned all_six = 0x3F, invalid_divide_overflow = 0x01 | 0x04 | 0x08;
constexpr std::uint32_t flush_to_zero = 0x8000, denormals_are_zero = 0x0040;

struct environment {
    const char *name;
    std::uint16_t x87_control;
    std::uint32_t mxcsr;
    // Flags the host has raised before the call (only on masked exceptions:
    // a raised flag with its trap unmasked would be a pending exception).
    std::uint16_t x87_flags;
    std::uint32_t sse_flags;
};

std::uint16_t x87_with(unsigned rc, std::uint16_t precision, unsigned unmasked)
{
    return static_cast<std::uint16_t>(((default_x87 & ~x87_precision_mask & ~all_six) |
                                       x87_round(rc) | precision | (all_six & ~unmasked)));
}
std::uint32_t sse_with(unsigned rc, unsigned unmasked, std::uint32_t extra = 0)
{
    return (default_mxcsr & ~(all_six << 7)) | sse_round(rc) | ((all_six & ~unmasked) << 7) | extra;
}

// The parameter's name in test names and messages.
void PrintTo(const environment &e, std::ostream *os) { *os << e.name; }

const std::vector<environment> &environments()
{
    constexpr std::uint16_t p64 = x87_precision_mask;
    static const std::vector<environment> table = {
        {"downward", x87_with(downward, p64, 0), sse_with(downward, 0), 0x21, 0x21},
        {"upward", x87_with(upward, p64, 0), sse_with(upward, 0), 0x01, 0x20},
        {"toward_zero", x87_with(toward_zero, p64, 0), sse_with(toward_zero, 0), 0x3F, 0x3F},
        {"x87_precision_24", x87_with(nearest, x87_single, 0), default_mxcsr, 0x20, 0},
        {"x87_precision_53", x87_with(nearest, x87_double, 0), default_mxcsr, 0, 0x10},
        // One unit alone away from the default: each control word is checked.
        {"x87_alone_toward_zero", x87_with(toward_zero, p64, 0), default_mxcsr, 0x04, 0},
        {"sse_alone_upward", default_x87, sse_with(upward, 0), 0, 0x08},
        {"sse_alone_flush_to_zero", default_x87, sse_with(nearest, 0, flush_to_zero), 0x10, 0x02},
        {"sse_alone_denormals_are_zero", default_x87, sse_with(nearest, 0, denormals_are_zero), 0,
         0},
        {"x87_alone_denormal_trap", x87_with(nearest, p64, 0x02), default_mxcsr, 0x20, 0x20},
        {"traps_invalid_divide_overflow", x87_with(nearest, p64, invalid_divide_overflow),
         sse_with(nearest, invalid_divide_overflow), 0x30, 0x30},
        {"traps_all_six", x87_with(nearest, p64, all_six), sse_with(nearest, all_six), 0, 0},
        // SSE traps alone, as a host that sets MXCSR directly has them.
        {"sse_alone_traps_all_six", default_x87, sse_with(nearest, all_six), 0, 0},
        {"everything", x87_with(upward, x87_single, all_six),
         sse_with(toward_zero, all_six, flush_to_zero | denormals_are_zero), 0, 0},
    };
    return table;
}

struct point {
    const char *name;
    std::vector<value> args;
};

// Points in every regime of every function, the arguments whose intermediate
// steps overflow or underflow, subnormal and huge points, and rejected calls.
const std::vector<point> &points()
{
    const double inf = std::numeric_limits<double>::infinity();
    const double tiny = std::numeric_limits<double>::denorm_min();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    static const std::vector<point> table = {
        // A NaN point in every function: no comparison of it may trap.
        {"Hn", {I(3), X(nan)}},
        {"Tn", {I(3), X(nan)}},
        {"C", {X(nan)}},
        {"S", {X(nan)}},
        {"gsl_Jn", {I(3), X(nan)}},
        {"gsl_Pn", {I(3), X(nan)}},
        {"gsl_Pnm", {I(3), I(1), X(nan)}},
        {"gsl_Lna", {I(3), X(nan), X(0.5)}},
        {"gsl_Si", {X(nan)}},
        {"gsl_Ci", {X(nan)}},
        {"gsl_Ati", {X(nan)}},
        {"gsl_Am", {X(nan), X(0.5)}},
        {"Hn", {I(0), X(0.5)}},
        {"Hn", {I(2), X(0.5)}},
        {"Hn", {I(10), X(-3.7)}},
        {"Hn", {I(100), X(0.5)}},
        {"Hn", {I(1000), X(0.5)}},
        {"Hn", {I(50), X(1e3)}},
        {"Hn", {I(2), X(1e300)}},
        {"Hn", {I(3), X(tiny)}},
        {"Hn", {I(1 << 28), X(0.5)}},
        {"Hn", {I(INT_MAX), X(0.5)}},
        {"Hn", {I(1), X(0.5), X(0.5)}},
        {"Tn", {I(5), X(0.3)}},
        {"Tn", {I(1000), X(0.7)}},
        {"Tn", {I(1), X(1e20)}},
        {"Tn", {I(10), X(2.5)}},
        {"Tn", {I(3), X(-1.0)}},
        {"Tn", {I(7), X(1e300)}},
        {"Tn", {I(INT_MAX), X(0.5)}},
        {"Tn", {I(4), X(tiny)}},
        {"C", {X(0.5)}},
        {"C", {X(2.5)}},
        {"C", {X(2.6)}},
        {"C", {X(4.99)}},
        {"C", {X(5.0)}},
        {"C", {X(7.5)}},
        {"C", {X(-3.3)}},
        {"C", {X(1000.0)}},
        {"C", {X(1e6)}},
        {"C", {X(1e300)}},
        {"C", {X(tiny)}},
        {"C", {X(inf)}},
        {"S", {X(0.5)}},
        {"S", {X(2.5)}},
        {"S", {X(2.6)}},
        {"S", {X(4.99)}},
        {"S", {X(5.0)}},
        {"S", {X(7.5)}},
        {"S", {X(-3.3)}},
        {"S", {X(1000.0)}},
        {"S", {X(1e300)}},
        {"S", {X(1e-110)}},
        {"S", {X(tiny)}},
        {"gsl_Jn", {I(3), X(2.5)}},
        {"gsl_Jn", {I(50), X(100.0)}},
        {"gsl_Jn", {I(-7), X(30.0)}},
        {"gsl_Jn", {I(200), X(1.0)}},
        {"gsl_Jn", {I(1000), X(1e4)}},
        {"gsl_Jn", {I(2), X(1e-300)}},
        {"gsl_Jn", {I(0), X(1e300)}},
        {"gsl_Pn", {I(10), X(0.3)}},
        {"gsl_Pn", {I(30000), X(0.999)}},
        {"gsl_Pn", {I(1 << 20), X(0.9999999)}},
        {"gsl_Pn", {I(3), X(-1.0)}},
        {"gsl_Pn", {I(100000), X(0.5)}},
        {"gsl_Pn", {I(5), X(2.0)}},
        {"gsl_Pnm", {I(10), I(3), X(0.3)}},
        {"gsl_Pnm", {I(1 << 20), I(1), X(1.0 - 1e-12)}},
        {"gsl_Pnm", {I(1 << 20), I(2), X(0.999999)}},
        {"gsl_Pnm", {I(50), I(50), X(0.1)}},
        {"gsl_Pnm", {I(5), I(6), X(0.5)}},
        {"gsl_Pnm", {I(300), I(150), X(0.999)}},
        {"gsl_Lna", {I(10), X(1.5), X(3.0)}},
        {"gsl_Lna", {I(2), X(0.0), X(0.5)}},
        {"gsl_Lna", {I(1000), X(-0.5), X(50.0)}},
        {"gsl_Lna", {I(100), X(10.0), X(1e3)}},
        {"gsl_Lna", {I(5), X(-3.0), X(1.0)}},
        {"gsl_Lna", {I(30), X(0.5), X(1e300)}},
        {"gsl_Si", {X(2.5)}},
        {"gsl_Si", {X(50.0)}},
        {"gsl_Si", {X(-4.0)}},
        {"gsl_Si", {X(1e-300)}},
        {"gsl_Si", {X(1e300)}},
        {"gsl_Si", {X(tiny)}},
        {"gsl_Ci", {X(2.5)}},
        {"gsl_Ci", {X(50.0)}},
        {"gsl_Ci", {X(-4.0)}},
        {"gsl_Ci", {X(1e-300)}},
        {"gsl_Ci", {X(1e300)}},
        {"gsl_Ci", {X(0.0)}},
        {"gsl_Ati", {X(2.5)}},
        {"gsl_Ati", {X(-7.0)}},
        {"gsl_Ati", {X(1e-300)}},
        {"gsl_Ati", {X(1e300)}},
        {"gsl_Am", {X(1.2), X(0.7)}},
        {"gsl_Am", {X(1000.0), X(1.0)}},
        {"gsl_Am", {X(-3.0), X(0.999999)}},
        {"gsl_Am", {X(1e5), X(0.5)}},
        {"gsl_Am", {X(0.5), X(0.0)}},
        {"gsl_Am", {X(2.0), X(1.5)}},
        {"gsl_Pnm", {I(3), I(1), of_type(STRING)}},
    };
    return table;
}

std::string describe(const point &p)
{
    std::string s = std::string(p.name) + "(";
    for (std::size_t i = 0; i < p.args.size(); ++i) {
        if (i > 0)
            s += ", ";
        const value &a = p.args[i];
        s += a.type == INTGR   ? std::to_string(a.v.int_val)
             : a.type == CMPLX ? testing::PrintToString(a.v.cmplx_val.real)
                               : "type " + std::to_string(a.type);
    }
    return s + ")";
}

// A result record as bits: type, real and imaginary parts.
struct record {
    int type;
    std::uint64_t real;
    std::uint64_t imag;
    bool operator==(const record &) const = default;
};
record bits_of(const value &r)
{
    if (r.type != CMPLX)
        return {r.type, 0, 0};
    return {r.type, std::bit_cast<std::uint64_t>(r.v.cmplx_val.real),
            std::bit_cast<std::uint64_t>(r.v.cmplx_val.imag)};
}

// What one call left behind.
struct observed {
    record result;
    fp_state state;
    int error_number;
};

// The call under a host environment: errno set to `errno_before`, the
// environment loaded, the call, the environment and errno read back, and
// the default environment loaded again before anything else runs.
observed call_under(const point &p, std::uint16_t x87_control, std::uint16_t x87_flags,
                    std::uint32_t mxcsr, int errno_before)
{
    const mathphys_function f = function(p.name);
    const int nargs = static_cast<int>(p.args.size());
    const value *args = p.args.data();
    errno = errno_before;
    load_state(x87_control, x87_flags, mxcsr);
    const value r = f(nargs, args, nullptr);
    const fp_state after = read_state();
    const int e = errno;
    load_default();
    return {bits_of(r), after, e};
}

constexpr int errno_sentinel = 4242;
constexpr std::uint16_t x87_error_summary = 0x0080, x87_busy = 0x8000;
constexpr std::uint16_t x87_all_empty = 0xFFFF;

// The default environment with no flags raised: the reference result.
record reference(const point &p) { return call_under(p, default_x87, 0, default_mxcsr, 0).result; }

class Environment : public testing::TestWithParam<environment> {};

TEST_P(Environment, EveryCallComputesAsInTheDefaultAndRestoresTheHostState)
{
    const environment &env = GetParam();
    const std::uint32_t host_mxcsr = env.mxcsr | env.sse_flags;
    for (const point &p : points()) {
        const record want = reference(p);
        const observed got = call_under(p, env.x87_control, env.x87_flags, host_mxcsr,
                                        errno_sentinel);
        SCOPED_TRACE(describe(p));
        EXPECT_EQ(got.result, want) << "result differs from the default environment's";
        EXPECT_EQ(got.state.x87_control, env.x87_control);
        EXPECT_EQ(got.state.x87_status & 0x3F, env.x87_flags) << "x87 exception flags";
        EXPECT_EQ(got.state.x87_status & (x87_error_summary | x87_busy), 0)
            << "x87 exception pending";
        EXPECT_EQ(got.state.x87_tags, x87_all_empty) << "x87 stack not empty";
        EXPECT_EQ(got.state.mxcsr, host_mxcsr);
        EXPECT_EQ(got.error_number, errno_sentinel);
    }
}

std::string environment_name(const testing::TestParamInfo<environment> &info)
{
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Host, Environment, testing::ValuesIn(environments()), environment_name);

// In the default environment nothing is switched: the control words stay,
// and the flags the computation raises are added to those the host had
// raised, as after any libm call; errno and the x87 stack are as before.
TEST(DefaultEnvironment, FlagsRaisedByTheCallStayRaised)
{
    bool some_raised = false;
    for (const point &p : points()) {
        SCOPED_TRACE(describe(p));
        const observed clean = call_under(p, default_x87, 0, default_mxcsr, 0);
        const unsigned x87_raised = clean.state.x87_status & all_six;
        const unsigned sse_raised = clean.state.mxcsr & all_six;
        if ((x87_raised | sse_raised) != 0)
            some_raised = true;
        // The host's flags: each alone, so that any one of them taken for a
        // mode would switch and discard what the call raised.
        for (unsigned flag = 1; flag <= 0x20; flag <<= 1) {
            const auto f16 = static_cast<std::uint16_t>(flag);
            const observed got = call_under(p, default_x87, f16, default_mxcsr | flag, 0);
            EXPECT_EQ(got.state.x87_control, default_x87);
            EXPECT_EQ(got.state.x87_status & all_six, x87_raised | flag) << "flag " << flag;
            EXPECT_EQ(got.state.mxcsr, default_mxcsr | sse_raised | flag) << "flag " << flag;
            EXPECT_EQ(got.state.x87_tags, x87_all_empty);
            EXPECT_EQ(got.state.x87_status & (x87_error_summary | x87_busy), 0);
            EXPECT_EQ(got.error_number, 0);
            EXPECT_EQ(got.result, clean.result);
        }
    }
    // Every accepted call above rounds somewhere: the inexact flag at least.
    EXPECT_TRUE(some_raised);
}

// The computations the table makes set errno inside libm (ERANGE on
// overflowing and underflowing steps, even where the result is right): the
// export hands errno back as it found it, whatever value that was.
TEST(DefaultEnvironment, ErrnoIsPreservedWhateverItHeld)
{
    for (const point &p : points()) {
        SCOPED_TRACE(describe(p));
        for (const int before : {0, ERANGE, EDOM, errno_sentinel}) {
            const observed got = call_under(p, default_x87, 0, default_mxcsr, before);
            EXPECT_EQ(got.error_number, before);
        }
    }
}

// Hn's recurrence ends at its first NaN; under a directed rounding mode or a
// short precision the terms would saturate at the largest finite value
// instead and the loop would run all 2^31 passes.  The call must return
// (the test's time-out catches a hang), with the default result.
TEST(HermiteLargestDegree, ReturnsUnderEveryRoundingModeAndPrecision)
{
    const point calls[] = {{"Hn", {I(INT_MAX), X(0.5)}},
                           {"Hn", {I(INT_MAX), X(-1e-3)}},
                           {"Hn", {I(1 << 28), X(0.5)}}};
    for (const point &p : calls) {
        SCOPED_TRACE(describe(p));
        const record want = reference(p);
        for (const unsigned rc : {nearest, downward, upward, toward_zero})
            for (const std::uint16_t precision :
                 {x87_single, x87_double, static_cast<std::uint16_t>(x87_precision_mask)}) {
                const std::uint16_t cw = x87_with(rc, precision, 0);
                const observed got = call_under(p, cw, 0, sse_with(rc, 0), 0);
                EXPECT_EQ(got.result, want) << "rounding " << rc << ", control word " << cw;
                EXPECT_EQ(got.state.x87_control, cw);
            }
    }
}

// The environment belongs to the thread: threads in different host
// environments call at the same time, and each gets the default results and
// its own environment back, call after call.
TEST(ThreadEnvironments, EachThreadKeepsItsOwnEnvironment)
{
    std::vector<record> want;
    for (const point &p : points())
        want.push_back(reference(p));
    const std::vector<environment> &envs = environments();
    constexpr int rounds = 40;
    std::vector<long> wrong(envs.size(), 0);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < envs.size(); ++t)
        threads.emplace_back([&, t] {
            const environment &env = envs[t];
            const std::uint32_t host_mxcsr = env.mxcsr | env.sse_flags;
            for (int round = 0; round < rounds; ++round)
                for (std::size_t i = 0; i < points().size(); ++i) {
                    const observed got = call_under(points()[i], env.x87_control, env.x87_flags,
                                                    host_mxcsr, errno_sentinel);
                    if (got.result != want[i] || got.state.x87_control != env.x87_control ||
                        (got.state.x87_status & all_six) != env.x87_flags ||
                        got.state.mxcsr != host_mxcsr || got.error_number != errno_sentinel)
                        ++wrong[t];
                }
        });
    for (std::thread &th : threads)
        th.join();
    for (std::size_t t = 0; t < envs.size(); ++t)
        EXPECT_EQ(wrong[t], 0) << envs[t].name;
}

// A host that calls with an x87 exception pending (a flag raised with its
// trap unmasked, as after an x87 instruction that raised it and no waiting
// instruction since): the call computes as in the default environment
// without the trap firing inside it, and hands the pending exception back
// unchanged.  The test clears it (fnclex, a no-wait instruction) before any
// x87 instruction of its own could take the trap.
TEST(PendingException, IsHandedBackWithoutFiringInsideTheCall)
{
    constexpr std::uint16_t invalid = 0x01;
    const std::uint16_t cw = x87_with(nearest, x87_precision_mask, invalid);
    for (const point &p : points()) {
        SCOPED_TRACE(describe(p));
        const record want = reference(p);
        const mathphys_function f = function(p.name);
        const int nargs = static_cast<int>(p.args.size());
        const value *args = p.args.data();
        x87_image e;
        asm volatile("fnstenv %0" : "=m"(e) : : "memory");
        std::uint16_t status = word_at(e, 1);
        status = static_cast<std::uint16_t>((status & ~0x80FFU) | invalid);
        std::memcpy(e.bytes, &cw, sizeof cw);
        std::memcpy(e.bytes + 4, &status, sizeof status);
        asm volatile("fldenv %0" : : "m"(e) : "memory");
        const value r = f(nargs, args, nullptr);
        x87_image after;
        asm volatile("fnstenv %0\n\tfnclex" : "=m"(after) : : "memory");
        load_default();
        EXPECT_EQ(bits_of(r), want);
        EXPECT_EQ(word_at(after, 0), cw);
        EXPECT_EQ(word_at(after, 1) & (x87_error_summary | all_six), x87_error_summary | invalid);
        EXPECT_EQ(word_at(after, 2), x87_all_empty);
    }
}

} // namespace
