// SVG pictures of tabulated functions: well-formed, one path per series,
// broken where a value is not finite, clipped to a bounded window.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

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

// Whether a real XML parser (python3's) reads `svg` as a well-formed
// document whose root is <svg>; its complaint in `why` when not.
bool parses_as_xml(const std::string &svg, std::string &why)
{
    char path[] = "/tmp/mathphys-plot-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0)
        return why = "no scratch file", false;
    const bool written = write(fd, svg.data(), svg.size()) == static_cast<ssize_t>(svg.size());
    close(fd);
    const std::string check =
        std::string("/usr/bin/python3 -c 'import sys, xml.etree.ElementTree as E; "
                    "r = E.parse(sys.argv[1]).getroot(); "
                    "sys.exit(0 if r.tag == \"{http://www.w3.org/2000/svg}svg\" else 3)' ") +
        path + " 2>&1";
    std::FILE *p = popen(check.c_str(), "r"); // NOLINT(cert-env33-c): a fixed command
    why = p != nullptr ? mptest::slurp_pipe(p) : "cannot run python3";
    const int st = p != nullptr ? pclose(p) : -1;
    unlink(path);
    return written && st == 0;
}

// Every picture a test draws goes through this: it must be XML.
std::string checked(const std::string &svg)
{
    std::string why;
    EXPECT_TRUE(parses_as_xml(svg, why)) << why << svg.substr(0, 2000);
    return svg;
}

// The command's standard output, its exit status in `status`; a picture it
// prints is checked by the XML parser.
std::string run(const std::vector<std::string> &args, int &status)
{
    const mptest::outcome o = mptest::run_command(args);
    status = o.status;
    if (o.out.compare(0, 5, "<?xml") == 0)
        return checked(o.out);
    return o.out;
}

std::string render(const mathphys::plot_layout &layout, const std::vector<mathphys::series> &data)
{
    return checked(mathphys::render_svg(layout, data));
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
    EXPECT_EQ(one.find("stroke=\"#bbb\""), std::string::npos); // no legend box
    EXPECT_EQ(count(one, ">Hn(2, x)<"), 1u);                   // the y axis only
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
    const std::string svg = render(layout, {s});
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

    const std::string svg = render(mathphys::plot_layout{}, {s});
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

TEST(Plot, ShowsTheFullRangeUpToFourTimesTheBulk)
{
    // T_n over [-1, 1.01] at 2011 points: the values at x <= 1 (99.5 % of
    // them) fill [-1, 1], so the bulk (2nd to 98th percentile) is 1.997 high,
    // and the few beyond 1 reach T_n(1.01).  The whole range is shown while
    // it is at most 4 times the bulk, and the bulk (with a margin) beyond.
    const std::pair<const char *, bool> rows[] = {
        {"Tn(14, x)", false}, // full range 2.35 times the bulk
        {"Tn(17, x)", false}, // 3.29 times
        {"Tn(18, x)", false}, // 3.71 times
        {"Tn(19, x)", true},  // 4.19 times
        {"Tn(20, x)", true},  // 4.74 times
    };
    for (const auto &[call, clipped] : rows) {
        SCOPED_TRACE(call);
        int status = 0;
        const std::string svg = run({"--table", call, "--range", "-1:1.01:2011", "--svg", "-"},
                                    status);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(svg.find("values outside the window are clipped") != std::string::npos, clipped);
    }
    // A window given is never called clipped, and equal ends are refused
    // (RejectsBadPictureOptions).
    int status = 0;
    EXPECT_EQ(run({"--table", "Tn(20, x)", "--range", "-1:1.01:2011", "--ylim", "-1:9", "--svg",
                   "-"},
                  status)
                  .find("clipped"),
              std::string::npos);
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
          with({"--svg", "-", "--ylim", "1:1"}), with({"--svg", "-", "--ylim", "-0:0"}),
          with({"--ylim", "0:1"}), with({"--svg", "/nonexistent/dir/p.svg"}),
          args{"--svg", "p.svg", "Hn(1, 2)"}}) {
        SCOPED_TRACE(a.back());
        EXPECT_EQ(run(a, status), "");
        EXPECT_EQ(status, 2);
    }
}

double to_number(const char *s) { return std::strtod(s, nullptr); }

// The <text> elements of a picture: position, anchor, font size and text.
struct text_element {
    double x = 0, y = 0, size = 13;
    std::string anchor, text;
};

std::vector<text_element> texts(const std::string &svg)
{
    std::vector<text_element> out;
    auto attribute = [](const std::string &tag, const char *name) -> std::string {
        const std::string key = std::string(" ") + name + "=\"";
        const auto at = tag.find(key);
        if (at == std::string::npos)
            return "";
        const auto from = at + key.size();
        return tag.substr(from, tag.find('"', from) - from);
    };
    for (auto at = svg.find("<text"); at != std::string::npos; at = svg.find("<text", at + 1)) {
        const auto close = svg.find('>', at);
        const std::string tag = svg.substr(at, close - at);
        text_element t;
        t.x = to_number(attribute(tag, "x").c_str());
        t.y = to_number(attribute(tag, "y").c_str());
        t.anchor = attribute(tag, "text-anchor");
        if (const std::string f = attribute(tag, "font-size"); !f.empty())
            t.size = to_number(f.c_str());
        t.text = svg.substr(close + 1, svg.find("</text>", close) - close - 1);
        out.push_back(t);
    }
    return out;
}

// Characters of UTF-8 text.
double characters(const std::string &s)
{
    return static_cast<double>(
        std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

double attribute_of_svg(const std::string &svg, const char *name)
{
    const std::string key = std::string(" ") + name + "=\"";
    return to_number(svg.c_str() + svg.find(key) + key.size());
}

// The x tick labels: the middle-anchored texts on the row of the first one.
std::vector<text_element> x_tick_labels(const std::string &svg)
{
    std::vector<text_element> all = texts(svg);
    std::vector<text_element> out;
    double row = -1;
    for (const text_element &t : all) {
        if (t.anchor != "middle" || t.size != 13)
            continue;
        if (row < 0)
            row = t.y;
        if (t.y == row)
            out.push_back(t);
    }
    std::sort(out.begin(), out.end(),
              [](const text_element &a, const text_element &b) { return a.x < b.x; });
    return out;
}

// Checks that the x tick labels of `svg` clear one another and the edges of
// the canvas; returns how many there are.  At 13 px the widest digit and the
// minus sign are 0.64 em wide or less in the sans fonts named.
std::size_t check_x_labels(const std::string &svg)
{
    constexpr double em = 0.64;
    const double width = attribute_of_svg(svg, "width");
    const auto labels = x_tick_labels(svg);
    for (std::size_t i = 0; i < labels.size(); ++i) {
        const double half = characters(labels[i].text) * 13 * em / 2;
        EXPECT_GE(labels[i].x - half, 0) << labels[i].text;
        EXPECT_LE(labels[i].x + half, width) << labels[i].text;
        if (i > 0) {
            const double prev_half = characters(labels[i - 1].text) * 13 * em / 2;
            EXPECT_GT(labels[i].x - half, labels[i - 1].x + prev_half)
                << labels[i - 1].text << " and " << labels[i].text;
        }
    }
    return labels.size();
}

TEST(Plot, TickLabelsStayApartAndOnTheCanvas)
{
    // The number of labels drawn: every tick where there is room, else every
    // second or fifth, never one past the edge of the canvas.
    const std::pair<const char *, std::size_t> rows[] = {
        {"-1e150:1e150:11", 10},
        {"0:1:11", 11},
        {"-1:1:11", 11},
        {"1e-300:2e-300:5", 5},
        {"123456789:123456790:11", 11},
        {"-1e15:1e15:11", 11},
        {"0.001:1000:7", 10},
        {"-123456.7:-123456.1:9", 7},
        {"-1e307:1e307:3", 10},
    };
    for (const auto &[r, shown] : rows) {
        SCOPED_TRACE(r);
        int status = 0;
        const std::string svg = run({"--table", "Hn(0, x)", "--range", r, "--svg", "-"}, status);
        ASSERT_EQ(status, 0);
        EXPECT_EQ(check_x_labels(svg), shown);
    }
    // On a narrow canvas long labels go on every second tick (-100000, 0,
    // 100000).
    const std::pair<double, std::size_t> narrow[] = {{123456, 3}, {1234567, 3}};
    for (const auto &[end, shown] : narrow) {
        mathphys::plot_layout layout;
        layout.width = 320;
        mathphys::series s{"f", {-end, end}, {0, 1}};
        EXPECT_EQ(check_x_labels(render(layout, {s})), shown) << end;
    }
}

TEST(Plot, ManySeriesAllLookDifferentAndTheTitleFits)
{
    std::vector<std::string> args;
    for (int n = 0; n < 48; ++n) {
        args.emplace_back("--table");
        args.push_back("gsl_Lna(" + std::to_string(n) + ", -0.5, x)");
    }
    args.insert(args.end(), {"--range", "0:4:9", "--svg", "-"});
    int status = 0;
    const std::string svg = run(args, status);
    ASSERT_EQ(status, 0);
    // Each curve has a stroke of its own: colour and dash pattern.
    std::vector<std::string> styles;
    for (auto at = svg.find("<path "); at != std::string::npos; at = svg.find("<path ", at + 1))
        styles.push_back(svg.substr(at, svg.find(" d=\"", at) - at));
    ASSERT_EQ(styles.size(), 48u);
    std::sort(styles.begin(), styles.end());
    EXPECT_EQ(std::unique(styles.begin(), styles.end()), styles.end());
    // The legend shows the same strokes and fits the canvas.
    const double height = attribute_of_svg(svg, "height");
    const double width = attribute_of_svg(svg, "width");
    double lowest = 0;
    for (const text_element &t : texts(svg))
        lowest = std::max(lowest, t.y);
    EXPECT_LE(lowest, height);
    EXPECT_EQ(count(svg, "stroke-dasharray"), 2u * (48u - 8u));
    // The default title, one line of all the calls, fits the width at an
    // average 0.55 em a character.
    const std::vector<text_element> all = texts(svg);
    const auto title = std::find_if(all.begin(), all.end(),
                                    [](const text_element &t) { return t.y == 28; });
    ASSERT_NE(title, all.end());
    EXPECT_LE(characters(title->text) * title->size * 0.55, width) << title->text;
    const std::string first = "gsl_Lna(0, \u22120.5, x), gsl_Lna(1, \u22120.5, x), ";
    EXPECT_EQ(title->text.compare(0, first.size(), first), 0) << title->text;

    // One call more is refused, and so is a picture of too many values.
    args.insert(args.begin(), {"--table", "Hn(1, x)"});
    EXPECT_EQ(mptest::run_command(args).err,
              "mathphys: a picture draws at most 48 calls; this one has 49\n"
              "(mathphys --help shows the usage)\n");
    // Two calls at the largest N are just within the bound.
    const std::string most =
        run({"-t", "Hn(1, x)", "-t", "Hn(0, x)", "-r", "0:1:1000000", "-s", "-"}, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(paths(most).size(), 2u);
    const mptest::outcome big = mptest::run_command(
        {"-t", "C(x)", "-t", "S(x)", "-t", "Hn(1, x)", "-r", "0:1:666667", "-s", "-"});
    EXPECT_EQ(big.status, 2);
    EXPECT_EQ(big.err, "mathphys: a picture holds at most 2000000 values (calls times points); "
                       "this one would hold 2000001: use a smaller N in --range\n"
                       "(mathphys --help shows the usage)\n");
}

TEST(Plot, WritesTheMinusSignAlike)
{
    int status = 0;
    const std::string svg = run({"--parametric", "C(x)", "gsl_Lna(2, -0.5, x)", "--range",
                                 "-3:3:61", "--svg", "-"},
                                status);
    ASSERT_EQ(status, 0);
    bool title = false;
    for (const text_element &t : texts(svg)) {
        for (std::size_t i = 0; i + 1 < t.text.size(); ++i)
            EXPECT_FALSE(t.text[i] == '-' && (std::isdigit(t.text[i + 1]) || t.text[i + 1] == '.'))
                << t.text;
        title = title || t.text == "(C(x), gsl_Lna(2, \u22120.5, x)) for x from \u22123 to 3";
    }
    EXPECT_TRUE(title);
    EXPECT_NE(svg.find(">\u22122<"), std::string::npos) << svg; // a tick
}

TEST(Plot, ReplacesTextThatIsNotUtf8)
{
    // Invalid bytes, a lone surrogate, an overlong form and noncharacters
    // become U+FFFD; valid characters of every length stay.
    int status = 0;
    const std::string svg = run({"--table", "Hn(1, x)", "--range", "0:1:3", "--svg", "-", "--title",
                                 "a\xff"
                                 "b\xef\xbf\xbe"
                                 "c\xed\xa0\x80"
                                 "d\xc0\xaf"
                                 "e\xef\xb7\x90"
                                 "f\xf4\x90\x80\x80"
                                 "g\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\x01h\xe2\x82"
                                 "i\xe0\x80\xaf"
                                 "j\xf0\x80\x80\xaf"
                                 "k\xf0\x9f\xbf\xbf"
                                 "l\xef\xbf\xbf"
                                 "m\xef\xb7\xaf"
                                 "n\xef\xb7\xb0\xee\x80\x80\xef\xbf\xbd"},
                                status);
    ASSERT_EQ(status, 0);
    const std::string r = "\xef\xbf\xbd";
    EXPECT_NE(svg.find("<title>a" + r + "b" + r + "c" + r + r + r + "d" + r + r + "e" + r + "f" +
                       r + r + r + r + "g\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80h" + r + r + "i" + r +
                       r + r + "j" + r + r + r + r + "k" + r + "l" + r + "m" + r +
                       "n\xef\xb7\xb0\xee\x80\x80\xef\xbf\xbd</title>"),
              std::string::npos)
        << svg.substr(0, 600);
}

} // namespace
