// SVG pictures of tabulated functions: well-formed, one path per series,
// broken where a value is not finite, clipped to a bounded window.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "command.h"
#include "plot.h"

namespace {

// A small well-formedness check: tags nest and close, attribute values are
// quoted, text holds no raw '<' and '&' only starts a known entity.
bool well_formed(const std::string &s, std::string &why)
{
    std::vector<std::string> open;
    int roots = 0;
    auto entity_ok = [&](std::size_t at) {
        const std::vector<std::string> entities = {"&amp;", "&lt;", "&gt;", "&quot;"};
        return std::any_of(entities.begin(), entities.end(),
                           [&](const std::string &e) { return s.compare(at, e.size(), e) == 0; });
    };
    std::size_t i = 0;
    if (s.compare(0, 5, "<?xml") == 0)
        i = s.find("?>") + 2;
    while (i < s.size()) {
        if (s[i] == '&' && !entity_ok(i))
            return why = "bare & at " + std::to_string(i), false;
        if (s[i] == '>')
            return why = "bare > at " + std::to_string(i), false;
        if (s[i] != '<') {
            ++i;
            continue;
        }
        const std::size_t end = s.find('>', i);
        if (end == std::string::npos)
            return why = "unclosed tag", false;
        std::string tag = s.substr(i + 1, end - i - 1);
        i = end + 1;
        if (tag.find('<') != std::string::npos)
            return why = "'<' inside a tag", false;
        if (tag[0] == '/') {
            if (open.empty() || open.back() != tag.substr(1))
                return why = "mismatched </" + tag.substr(1) + ">", false;
            open.pop_back();
            continue;
        }
        const bool empty = tag.back() == '/';
        const std::string name = tag.substr(0, tag.find_first_of(" /"));
        if (std::count(tag.begin(), tag.end(), '"') % 2 != 0)
            return why = "unbalanced quotes in <" + name + ">", false;
        if (open.empty())
            ++roots;
        if (!empty)
            open.push_back(name);
    }
    if (!open.empty())
        return why = "<" + open.back() + "> never closed", false;
    if (roots != 1)
        return why = "not one root element", false;
    return true;
}

std::size_t count(const std::string &s, const std::string &what)
{
    std::size_t n = 0;
    for (auto at = s.find(what); at != std::string::npos; at = s.find(what, at + 1))
        ++n;
    return n;
}

// The d attribute of each <path>.
std::vector<std::string> paths(const std::string &svg)
{
    std::vector<std::string> out;
    for (auto at = svg.find("<path"); at != std::string::npos; at = svg.find("<path", at + 1)) {
        const auto d = svg.find(" d=\"", at) + 4;
        out.push_back(svg.substr(d, svg.find('"', d) - d));
    }
    return out;
}

// The command's standard output, its exit status in `status`.
std::string run(const std::vector<std::string> &args, int &status)
{
    const mptest::outcome o = mptest::run_command(args);
    status = o.status;
    return o.out;
}

TEST(Plot, DrawsOnePathPerTableWithALegend)
{
    int status = 0;
    const std::string svg = run({"--table", "Hn(1, x)", "--table", "Hn(2, x)", "--table",
                                 "Tn(3, x)", "--range", "-1:1:41", "--svg", "-"},
                                status);
    ASSERT_EQ(status, 0);
    std::string why;
    EXPECT_TRUE(well_formed(svg, why)) << why;
    EXPECT_EQ(paths(svg).size(), 3u);
    for (const char *label : {">Hn(1, x)<", ">Hn(2, x)<", ">Tn(3, x)<"})
        EXPECT_EQ(count(svg, label), 1u) << label; // in the legend
    EXPECT_NE(svg.find("<title>Hn(1, x), Hn(2, x), Tn(3, x)</title>"), std::string::npos);

    // One call: no legend, the call labels the y axis.
    const std::string one =
        run({"--table", "Hn(2, x)", "--range", "0:2:5", "--svg", "-", "--title", "H&lt;2"}, status);
    ASSERT_EQ(status, 0);
    EXPECT_TRUE(well_formed(one, why)) << why;
    ASSERT_EQ(paths(one).size(), 1u);
    EXPECT_EQ(count(paths(one)[0], "M"), 1u);
    EXPECT_EQ(count(paths(one)[0], "L"), 4u);
    EXPECT_NE(one.find("H&amp;lt;2"), std::string::npos);
}

TEST(Plot, DrawsAParametricCurve)
{
    int status = 0;
    const std::string svg =
        run({"--parametric", "Hn(1, x)", "Hn(2, x)", "--range", "-1:1:21", "--svg", "-"}, status);
    ASSERT_EQ(status, 0);
    std::string why;
    EXPECT_TRUE(well_formed(svg, why)) << why;
    EXPECT_EQ(paths(svg).size(), 1u);
    EXPECT_EQ(count(paths(svg)[0], "L"), 20u);
}

TEST(Plot, BreaksTheLineWhereAValueIsNotFinite)
{
    mathphys::series s{"f", {0, 1, 2, 3, 4, 5, 6, 7}, {0, 1, NAN, 1, 0, INFINITY, 2, 3}};
    mathphys::plot_layout layout;
    layout.title = "breaks";
    const std::string svg = mathphys::render_svg(layout, {s});
    std::string why;
    EXPECT_TRUE(well_formed(svg, why)) << why;
    const auto d = paths(svg);
    ASSERT_EQ(d.size(), 1u);
    // (0,1), then (3,4), then (6,7): three pieces, one segment each.
    EXPECT_EQ(count(d[0], "M"), 3u) << d[0];
    EXPECT_EQ(count(d[0], "L"), 3u) << d[0];
    EXPECT_EQ(svg.find("nan"), std::string::npos);
    EXPECT_EQ(svg.find("inf"), std::string::npos);
}

TEST(Plot, ClipsValuesThatBlowUp)
{
    mathphys::series s{"f", {}, {}};
    for (int i = 0; i <= 100; ++i) {
        s.x.push_back(i);
        s.y.push_back(std::sin(i / 10.0));
    }
    s.y[50] = 1e300;
    s.y[51] = -1e300;
    double lo = 0;
    double hi = 0;
    bool clipped = false;
    mathphys::auto_window({s}, lo, hi, clipped);
    EXPECT_TRUE(clipped);
    EXPECT_GE(lo, -3.0);
    EXPECT_LE(hi, 3.0);

    const std::string svg = mathphys::render_svg(mathphys::plot_layout{}, {s});
    const auto d = paths(svg);
    ASSERT_EQ(d.size(), 1u);
    // Every coordinate lies on the canvas (give or take the stroke).
    for (std::size_t at = 0; at < d[0].size();) {
        char *end = nullptr;
        const double v = std::strtod(d[0].c_str() + at + 1, &end);
        EXPECT_GE(v, -5.0);
        EXPECT_LE(v, 805.0);
        at = d[0].find_first_of("ML ", static_cast<std::size_t>(end - d[0].c_str()));
    }
    EXPECT_NE(svg.find("clipped"), std::string::npos);

    // A window of the user's own.
    int status = 0;
    const std::string own = run({"--table", "Hn(4, x)", "--range", "-3:3:61", "--ylim", "-20:20",
                                 "--svg", "-"},
                                status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(own.find(">20<"), std::string::npos);
    EXPECT_NE(own.find(">\u221220<"), std::string::npos);
}

TEST(Plot, RejectsBadPictureOptions)
{
    using args = std::vector<std::string>;
    const args table = {"--table", "Hn(1, x)", "--range", "0:1:5"};
    auto with = [&](const args &more) {
        args a = table;
        a.insert(a.end(), more.begin(), more.end());
        return a;
    };
    int status = 0;
    for (const args &a :
         {with({"--svg", "-", "--ylim", "2:1"}), with({"--svg", "-", "--ylim", "0:nan"}),
          with({"--ylim", "0:1"}), with({"--svg", "/nonexistent/dir/p.svg"}),
          args{"--svg", "p.svg", "Hn(1, 2)"}}) {
        SCOPED_TRACE(a.back());
        EXPECT_EQ(run(a, status), "");
        EXPECT_EQ(status, 2);
    }
}

} // namespace
