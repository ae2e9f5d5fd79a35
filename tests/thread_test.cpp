// Calls are independent: eight threads calling every function at once, on one
// shared table of arguments, get bit for bit what a single thread gets.  Under
// ThreadSanitizer the same run shows that no call touches shared state.
#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <cstdint>
#include <latch>
#include <thread>

#include "hostile.h"

using namespace mptest;

namespace {

struct row {
    mathphys_function f;
    std::size_t function_index;
    std::vector<value> args;
};

// Values for a role: some of its hostile values (up to half the list), then
// ordinary ones, degrees around the small integers and points over and
// beyond the interval [-1, 1].
std::vector<value> values_for(bool integer, std::size_t count)
{
    std::vector<value> v = integer ? hostile_degrees() : hostile_points();
    if (v.size() > count / 2)
        v.resize(count / 2);
    for (int i = 0; v.size() < count; ++i) {
        if (integer)
            v.push_back(i % 3 == 2 ? X(0.5 * i + 0.75, 3.0) : I(i % 2 == 0 ? i / 2 : -(i / 2) - 1));
        else
            v.push_back(i % 4 == 3 ? I(i / 4 - 3) : X(-8.5 + 0.37 * i, -1.0));
    }
    return v;
}

// A few hundred rows per function: the cross product of its roles' values.
// Rows whose GSL call takes time linear in a huge degree are left out (see
// hostile.h): they would make the test slow without adding any sharing.
std::vector<row> table()
{
    std::vector<row> rows;
    rows.reserve(roles().size() * std::size_t{350});
    for (std::size_t fi = 0; fi < roles().size(); ++fi) {
        const role_info &e = roles()[fi];
        const std::size_t per_role = e.arity == 1 ? 300 : e.arity == 2 ? 18 : 7;
        std::vector<std::vector<value>> lists;
        lists.reserve(static_cast<std::size_t>(e.arity));
        for (int i = 0; i < e.arity; ++i)
            lists.push_back(values_for(e.integer[i], per_role));
        std::size_t total = 1;
        for (const auto &l : lists)
            total *= l.size();
        for (std::size_t k = 0; k < total; ++k) {
            std::vector<value> args;
            std::size_t rest = k;
            for (const auto &l : lists) {
                args.push_back(l[rest % l.size()]);
                rest /= l.size();
            }
            rows.push_back({function(e.name), fi, args});
        }
    }
    return rows;
}

std::uint64_t bits(const value &r)
{
    return r.type == CMPLX ? std::bit_cast<std::uint64_t>(r.v.cmplx_val.real)
                           : static_cast<std::uint64_t>(r.type);
}

TEST(Threads, EightThreadsGetTheResultsOfOne)
{
    const std::vector<row> rows = table();
    ASSERT_GT(rows.size(), 12u * 100u);

    std::vector<value> want;
    want.reserve(rows.size());
    for (const row &r : rows)
        want.push_back(r.f(static_cast<int>(r.args.size()), r.args.data(), nullptr));

    constexpr int threads = 8;
    constexpr int rounds = 3;
    std::vector<std::vector<value>> got(threads, std::vector<value>(rows.size()));
    std::latch start(threads);
    std::vector<std::thread> pool;
    pool.reserve(threads);
    for (int t = 0; t < threads; ++t) {
        pool.emplace_back([&, t] {
            start.arrive_and_wait();
            // Each thread walks the table from its own offset, so different
            // functions and arguments are in flight at the same moment.
            const std::size_t n = rows.size();
            for (int round = 0; round < rounds; ++round) {
                for (std::size_t i = 0; i < n; ++i) {
                    const std::size_t k = (i + static_cast<std::size_t>(t) * n / threads) % n;
                    const row &r = rows[k];
                    got[t][k] = r.f(static_cast<int>(r.args.size()), r.args.data(), nullptr);
                }
            }
        });
    }
    for (auto &th : pool)
        th.join();

    for (int t = 0; t < threads; ++t) {
        for (std::size_t k = 0; k < rows.size(); ++k) {
            const value &w = want[k];
            const value &g = got[t][k];
            ASSERT_EQ(g.type, w.type) << roles()[rows[k].function_index].name << " row " << k;
            ASSERT_EQ(bits(g), bits(w))
                << roles()[rows[k].function_index].name << " row " << k << " thread " << t;
            if (w.type == CMPLX) {
                ASSERT_EQ(std::bit_cast<std::uint64_t>(g.v.cmplx_val.imag), 0u);
            }
        }
    }
}

} // namespace
