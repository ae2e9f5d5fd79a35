#include "plot.h"

#include "format.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string_view>

namespace mathphys {

namespace {

// Colours that stay apart from one another on white.
const char *const palette[] = {"#1f77b4", "#d62728", "#2ca02c", "#ff7f0e",
                               "#9467bd", "#8c564b", "#e377c2", "#17becf"};
constexpr std::size_t palette_size = sizeof palette / sizeof palette[0];

// Appends every part to `out`.
void put_one(std::string &out, std::string_view part) { out.append(part); }
template <class... Parts>
void put(std::string &out, const Parts &...parts)
{
    (put_one(out, parts), ...);
}

bool finite_point(double x, double y) { return std::isfinite(x) && std::isfinite(y); }

// The length of the UTF-8 sequence that starts with byte `b` and the bits
// of its first byte, or 0 when `b` cannot start one.
int sequence_length(unsigned char b, std::uint32_t &bits)
{
    if (b < 0x80) {
        bits = b;
        return 1;
    }
    if (b >= 0xC2 && b <= 0xDF) {
        bits = b & 0x1Fu;
        return 2;
    }
    if (b >= 0xE0 && b <= 0xEF) {
        bits = b & 0x0Fu;
        return 3;
    }
    if (b >= 0xF0 && b <= 0xF4) {
        bits = b & 0x07u;
        return 4;
    }
    return 0;
}

// A noncharacter: U+FDD0 to U+FDEF and the last two code points of every
// plane, U+FFFE and U+FFFF among them (which XML does not allow at all).
bool noncharacter(std::uint32_t c)
{
    return (c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFEu) == 0xFFFEu;
}

// `s` as XML character data: the markup characters as entities, control
// characters (but tab) left out, and each byte that does not begin a
// well-formed UTF-8 sequence, and each noncharacter, replaced by U+FFFD.
std::string escape(const std::string &s)
{
    std::string out;
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        std::uint32_t c = 0;
        const int len = sequence_length(b, c);
        bool ok = len > 0 && i + static_cast<std::size_t>(len) <= s.size();
        for (int k = 1; ok && k < len; ++k) {
            const auto t = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
            ok = (t & 0xC0u) == 0x80u;
            c = (c << 6) | (t & 0x3Fu);
        }
        // The shortest form only (E0 and F0 sequences below their range are
        // overlong), no surrogate, nothing beyond U+10FFFF.
        ok = ok && !(len == 3 && c < 0x800) && !(len == 4 && c < 0x10000) && c <= 0x10FFFF &&
             !(c >= 0xD800 && c <= 0xDFFF);
        if (!ok || noncharacter(c)) {
            out += "\uFFFD";
            // past the noncharacter, or on to the next byte to resynchronise
            i += ok ? static_cast<std::size_t>(len) : 1;
            continue;
        }
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            // XML 1.0 has no place for most control characters.
            if (c >= 0x20 || c == '\t')
                out.append(s, i, static_cast<std::size_t>(len));
        }
        i += static_cast<std::size_t>(len);
    }
    return out;
}

// `v` printed by `format`, which takes a precision and a long double.
std::string printed(const char *format, int precision, long double v)
{
    char buf[64];
    const int n = std::snprintf(buf, sizeof buf, format, precision, v);
    if (n < 0)
        return "?";
    return {buf, std::min<std::size_t>(static_cast<std::size_t>(n), sizeof buf - 1)};
}

std::string num(long double v)
{
    std::string s = printed("%.*Lf", 1, v);
    if (s == "-0.0")
        s = "0.0";
    return s;
}

// A step of 1, 2 or 5 times a power of ten that cuts [lo, hi] into about
// `target` pieces.
long double nice_step(long double lo, long double hi, int target)
{
    const long double raw = (hi - lo) / target;
    const long double mag = std::pow(10.0L, std::floor(std::log10(raw)));
    const long double norm = raw / mag;
    const long double m = norm < 1.5L ? 1 : norm < 3 ? 2 : norm < 7 ? 5 : 10;
    return m * mag;
}

struct axis {
    long double lo = 0, hi = 1;
    long double step = 0.2L;
    std::vector<long double> ticks;
    std::vector<std::string> labels;
    std::string offset; // added to every label when the window is narrow ("+1")
};

// The number of characters of a UTF-8 text.
std::size_t text_width(const std::string &s)
{
    return static_cast<std::size_t>(std::count_if(s.begin(), s.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

// Widths in pixels of the text of the picture, at its font size, per
// character: a little more than the widest digit (0.64 em in the usual sans
// fonts), so that an estimate never falls short for numbers.
constexpr long double char_em = 0.66L;
constexpr long double tick_font = 13;
constexpr long double title_font = 17;
constexpr long double smallest_title_font = 11;
constexpr long double legend_font = 12;

long double width_at(const std::string &s, long double font)
{
    return char_em * font * static_cast<long double>(text_width(s));
}

// The first `n` characters of `s` and an ellipsis, when `s` has more.
std::string shortened(const std::string &s, std::size_t n)
{
    if (text_width(s) <= n)
        return s;
    std::size_t chars = 0;
    std::size_t i = 0;
    for (; i < s.size(); ++i)
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80 && chars++ == n - 1)
            break;
    return s.substr(0, i) + "\u2026";
}

// Dash patterns that, with the colours, tell series apart: the first eight
// series are solid, the next eight dashed, and so on.
const char *const dashes[] = {"", "7 4", "2 3", "10 3 2 3", "14 5", "2 7"};
constexpr std::size_t dash_count = sizeof dashes / sizeof dashes[0];

// The stroke attributes of series `k`.
std::string stroke(std::size_t k)
{
    std::string a = "stroke=\"";
    a += palette[k % palette_size];
    a += '"';
    const char *d = dashes[(k / palette_size) % dash_count];
    if (*d != '\0') {
        a += " stroke-dasharray=\"";
        a += d;
        a += '"';
    }
    return a;
}

std::string with_minus_sign(std::string s)
{
    if (s.size() > 1 && s[0] == '-' && s.find_first_not_of("-0.") == std::string::npos)
        s.erase(0, 1); // never "-0"
    if (s.size() > 1 && s[0] == '-')
        s.replace(0, 1, "\u2212"); // a minus sign, not a hyphen
    return s;
}

// A tick label on an axis whose ticks reach `maxabs` at steps of 10^e times
// 1, 2 or 5: as many decimals as the step needs, in fixed notation for
// moderate magnitudes.
std::string tick_label(long double t, long double maxabs, long double e)
{
    if (maxabs == 0 || (maxabs >= 1e-4L && maxabs < 1e6L)) {
        const int decimals = e < 0 ? static_cast<int>(-e) : 0;
        return with_minus_sign(printed("%.*Lf", decimals, t));
    }
    const long double digits = std::floor(std::log10(maxabs)) - e + 1;
    const int p = digits < 1 ? 1 : digits > 15 ? 15 : static_cast<int>(digits);
    return with_minus_sign(printed("%.*Lg", p, t));
}

void make_ticks(axis &a, int target)
{
    a.step = nice_step(a.lo, a.hi, target);
    a.ticks.clear();
    a.labels.clear();
    a.offset.clear();
    const long double first = std::ceil(a.lo / a.step - 1e-9L);
    for (int i = 0; i < 100; ++i) {
        const long double k = first + i;
        long double t = k * a.step;
        if (t > a.hi + a.step * 1e-9L)
            break;
        if (k == 0)
            t = 0; // never "-0"
        a.ticks.push_back(t);
    }
    long double maxabs = 0;
    for (long double t : a.ticks)
        maxabs = std::max(maxabs, std::fabs(t));
    // The exponent of the step, a small whole number for any finite step.
    const long double e = std::floor(std::log10(a.step) + 1e-9L);
    // A window far narrower than its distance from zero: label the ticks
    // from the first one, and show that one once.
    long double base = 0;
    if (a.ticks.size() >= 2 && maxabs > 0 && std::floor(std::log10(maxabs)) - e + 1 > 6) {
        base = a.ticks.front();
        maxabs = a.ticks.back() - base;
        const std::string b = with_minus_sign(shortest(static_cast<double>(base)));
        a.offset = b.compare(0, 3, "\u2212") == 0 ? b : "+" + b;
    }
    for (long double t : a.ticks)
        a.labels.push_back(tick_label(t - base, maxabs, e));
}

// The indices of the x tick labels drawn: those of every `every`-th tick
// counted from zero, for the smallest `every` of 1, 2, 5, 10, 20, 50, 100,
// 200 at which no two drawn labels come closer than a gap, leaving out those
// that would reach past the canvas [0, width].  An axis has at most 100
// ticks, so at 200 one label at most is left.
template <class Position>
std::vector<std::size_t> x_labels_shown(const axis &a, Position px, long double width)
{
    constexpr long double gap = 8;
    constexpr int spacings[] = {1, 2, 5, 10, 20, 50, 100, 200};
    std::vector<std::size_t> shown;
    for (const int every : spacings) {
        shown.clear();
        bool apart = true;
        long double last_right = 0;
        for (std::size_t i = 0; i < a.ticks.size(); ++i) {
            if (std::fmod(std::round(a.ticks[i] / a.step), every) != 0)
                continue;
            const long double half = width_at(a.labels[i], tick_font) / 2;
            const long double x = px(a.ticks[i]);
            if (x - half < 0 || x + half > width)
                continue;
            if (!shown.empty() && x - half < last_right + gap)
                apart = false;
            shown.push_back(i);
            last_right = x + half;
        }
        if (apart)
            break;
    }
    return shown;
}

// The part of the segment from (x0, y0) to (x1, y1) inside the rectangle
// [xmin, xmax] x [ymin, ymax] (Liang-Barsky); false when none of it is.
bool clip(long double &x0, long double &y0, long double &x1, long double &y1, long double xmin,
          long double xmax, long double ymin, long double ymax)
{
    long double t0 = 0;
    long double t1 = 1;
    const long double dx = x1 - x0;
    const long double dy = y1 - y0;
    const long double p[4] = {-dx, dx, -dy, dy};
    const long double q[4] = {x0 - xmin, xmax - x0, y0 - ymin, ymax - y0};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0)
                return false;
            continue;
        }
        const long double r = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, r);
        else
            t1 = std::min(t1, r);
        if (t0 > t1)
            return false;
    }
    const long double nx0 = x0 + t0 * dx;
    const long double ny0 = y0 + t0 * dy;
    const long double nx1 = x0 + t1 * dx;
    const long double ny1 = y0 + t1 * dy;
    x0 = nx0;
    y0 = ny0;
    x1 = nx1;
    y1 = ny1;
    return true;
}

} // namespace

void auto_window(const std::vector<series> &data, double &lo, double &hi, bool &clipped)
{
    std::vector<double> ys;
    for (const series &s : data)
        for (std::size_t i = 0; i < s.x.size() && i < s.y.size(); ++i)
            if (finite_point(s.x[i], s.y[i]))
                ys.push_back(s.y[i]);
    clipped = false;
    if (ys.empty()) {
        lo = -1;
        hi = 1;
        return;
    }
    std::sort(ys.begin(), ys.end());
    const std::size_t n = ys.size();
    const double full_lo = ys.front();
    const double full_hi = ys.back();
    const double p_lo = ys[(n - 1) * 2 / 100];
    const double p_hi = ys[(n - 1) - (n - 1) * 2 / 100];
    const long double bulk = static_cast<long double>(p_hi) - p_lo;
    const long double full = static_cast<long double>(full_hi) - full_lo;
    if (full <= 4 * bulk || bulk == 0) {
        lo = full_lo;
        hi = full_hi;
        return;
    }
    // A few values far from the rest (a pole, a blow-up at the end of the
    // range): show the bulk with half its height again as a margin.
    lo = static_cast<double>(std::max<long double>(full_lo, p_lo - bulk / 2));
    hi = static_cast<double>(std::min<long double>(full_hi, p_hi + bulk / 2));
    clipped = lo > full_lo || hi < full_hi;
}

std::string render_svg(const plot_layout &layout, const std::vector<series> &data)
{
    const long double W = layout.width;

    // The legend, right of the plot, when there are several series; its
    // labels shortened so that the plot keeps most of the width, and the
    // canvas made taller when its rows need it.
    const bool legend = data.size() > 1;
    constexpr std::size_t longest_label = 32;
    constexpr long double legend_row = 20;
    std::vector<std::string> labels;
    long double longest = 0;
    for (const series &s : data) {
        labels.push_back(shortened(s.label, longest_label));
        longest = std::max(longest, width_at(labels.back(), legend_font));
    }
    const long double legend_w = legend ? 54 + longest : 0;
    const long double legend_h = 10 + legend_row * static_cast<long double>(data.size());
    const int height = legend ? std::max(layout.height, static_cast<int>(std::ceil(legend_h)) + 110)
                              : layout.height;
    const long double H = height;

    long double left = 78; // widened below when the y labels need more
    const long double right = 24 + legend_w;
    const long double top = 48;
    const long double bottom = 58;
    long double pw = W - left - right;
    const long double ph = H - top - bottom;

    // The window in data coordinates.
    axis ax;
    axis ay;
    bool any = false;
    bool clipped = false;
    long double xmin = 0;
    long double xmax = 0;
    for (const series &s : data)
        for (std::size_t i = 0; i < s.x.size() && i < s.y.size(); ++i) {
            // A graph spans its whole range of x; a curve in the plane spans
            // the points drawn.
            const bool counts = layout.equal_aspect ? finite_point(s.x[i], s.y[i])
                                                    : std::isfinite(s.x[i]);
            if (!counts)
                continue;
            if (!any) {
                xmin = xmax = s.x[i];
                any = true;
            }
            xmin = std::min<long double>(xmin, s.x[i]);
            xmax = std::max<long double>(xmax, s.x[i]);
        }
    if (!any || xmin == xmax) {
        xmin -= 1;
        xmax += 1;
    }
    double ylo = layout.ylo;
    double yhi = layout.yhi;
    if (!layout.have_ylim)
        auto_window(data, ylo, yhi, clipped);
    else
        for (const series &s : data)
            for (std::size_t i = 0; i < s.x.size() && i < s.y.size(); ++i)
                if (finite_point(s.x[i], s.y[i]) && (s.y[i] < ylo || s.y[i] > yhi))
                    clipped = true;
    long double ymin = ylo;
    long double ymax = yhi;
    if (ymin == ymax) {
        const long double d = ymin == 0 ? 1 : std::fabs(ymin) / 10;
        ymin -= d;
        ymax += d;
    }
    if (!layout.have_ylim) {
        const long double pad = (ymax - ymin) * 0.04L;
        ymin -= pad;
        ymax += pad;
    }
    const long double data_xmin = xmin;
    const long double data_xmax = xmax;
    const long double data_ymin = ymin;
    const long double data_ymax = ymax;
    for (int pass = 0; pass < 2; ++pass) {
        xmin = data_xmin;
        xmax = data_xmax;
        ymin = data_ymin;
        ymax = data_ymax;
        if (layout.equal_aspect) {
            const long double xpad = (xmax - xmin) * 0.04L;
            xmin -= xpad;
            xmax += xpad;
            const long double u = std::max((xmax - xmin) / pw, (ymax - ymin) / ph);
            const long double cx = (xmin + xmax) / 2;
            const long double cy = (ymin + ymax) / 2;
            xmin = cx - u * pw / 2;
            xmax = cx + u * pw / 2;
            ymin = cy - u * ph / 2;
            ymax = cy + u * ph / 2;
        }
        ax.lo = xmin;
        ax.hi = xmax;
        ay.lo = ymin;
        ay.hi = ymax;
        make_ticks(ax, 8);
        make_ticks(ay, 6);
        // Room for the widest y label between the axis title and the axis.
        std::size_t widest = 0;
        for (const std::string &l : ay.labels)
            widest = std::max(widest, text_width(l));
        const long double need = 40 + char_em * tick_font * static_cast<long double>(widest);
        if (need <= left)
            break;
        left = need;
        pw = W - left - right;
    }

    auto px = [&](long double x) { return left + (x - xmin) / (xmax - xmin) * pw; };
    auto py = [&](long double y) { return top + ph - (y - ymin) / (ymax - ymin) * ph; };

    std::string o;
    o += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    put(o, R"(<svg xmlns="http://www.w3.org/2000/svg" width=")", std::to_string(layout.width),
        "\" height=\"", std::to_string(height), "\" viewBox=\"0 0 ", std::to_string(layout.width),
        " ", std::to_string(height),
        "\" font-family=\"DejaVu Sans, Helvetica, Arial, sans-serif\" font-size=\"13\">\n");
    put(o, "<title>", escape(layout.title), "</title>\n");
    o += "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    put(o, R"(<defs><clipPath id="plot-area"><rect x=")", num(left), "\" y=\"", num(top),
        "\" width=\"", num(pw), "\" height=\"", num(ph), "\"/></clipPath></defs>\n");

    // Grid, then the axes through zero where they fall inside.
    o += "<g stroke=\"#e6e6e6\" stroke-width=\"1\">\n";
    for (long double t : ax.ticks)
        put(o, "<line x1=\"", num(px(t)), "\" y1=\"", num(top), "\" x2=\"", num(px(t)), "\" y2=\"",
            num(top + ph), "\"/>\n");
    for (long double t : ay.ticks)
        put(o, "<line x1=\"", num(left), "\" y1=\"", num(py(t)), "\" x2=\"", num(left + pw),
            "\" y2=\"", num(py(t)), "\"/>\n");
    o += "</g>\n<g stroke=\"#9a9a9a\" stroke-width=\"1\">\n";
    if (xmin < 0 && xmax > 0)
        put(o, "<line x1=\"", num(px(0)), "\" y1=\"", num(top), "\" x2=\"", num(px(0)), "\" y2=\"",
            num(top + ph), "\"/>\n");
    if (ymin < 0 && ymax > 0)
        put(o, "<line x1=\"", num(left), "\" y1=\"", num(py(0)), "\" x2=\"", num(left + pw),
            "\" y2=\"", num(py(0)), "\"/>\n");
    o += "</g>\n";

    // Ticks and their labels.
    o += "<g stroke=\"#333\" stroke-width=\"1\">\n";
    for (long double t : ax.ticks)
        put(o, "<line x1=\"", num(px(t)), "\" y1=\"", num(top + ph), "\" x2=\"", num(px(t)),
            "\" y2=\"", num(top + ph + 5), "\"/>\n");
    for (long double t : ay.ticks)
        put(o, "<line x1=\"", num(left - 5), "\" y1=\"", num(py(t)), "\" x2=\"", num(left),
            "\" y2=\"", num(py(t)), "\"/>\n");
    o += "</g>\n<g fill=\"#222\">\n";
    // The x labels on every tick, or on every 2nd, 5th, 10th ... when long
    // ones would run into one another; a label that would run off the
    // canvas is left out.
    const std::vector<std::size_t> shown = x_labels_shown(ax, px, W);
    for (std::size_t i : shown)
        put(o, "<text x=\"", num(px(ax.ticks[i])), "\" y=\"", num(top + ph + 20),
            R"(" text-anchor="middle">)", escape(ax.labels[i]), "</text>\n");
    for (std::size_t i = 0; i < ay.ticks.size(); ++i)
        put(o, "<text x=\"", num(left - 9), "\" y=\"", num(py(ay.ticks[i]) + 4.5L),
            R"(" text-anchor="end">)", escape(ay.labels[i]), "</text>\n");
    o += "</g>\n";
    put(o, "<rect x=\"", num(left), "\" y=\"", num(top), "\" width=\"", num(pw), "\" height=\"",
        num(ph), "\" fill=\"none\" stroke=\"#333\" stroke-width=\"1\"/>\n");

    if (!ax.offset.empty())
        put(o, "<text x=\"", num(left + pw), "\" y=\"", num(top + ph + 38),
            R"(" text-anchor="end" font-size="11">)", escape(ax.offset), "</text>\n");
    if (!ay.offset.empty())
        put(o, "<text x=\"", num(left), "\" y=\"", num(top - 6), R"(" font-size="11">)",
            escape(ay.offset), "</text>\n");

    // Title and axis labels.
    // The title in one line across the canvas: smaller when long, and
    // shortened when even the smallest size does not fit.
    const long double room = W - 16;
    long double font = title_font;
    std::string title = layout.title;
    if (width_at(title, font) > room)
        font = std::max(smallest_title_font,
                        std::floor(room / (char_em * static_cast<long double>(text_width(title)))));
    if (width_at(title, font) > room)
        title = shortened(title, static_cast<std::size_t>(room / (char_em * font)) - 1);
    put(o, "<text x=\"", num(W / 2), R"(" y="28" text-anchor="middle" font-size=")", num(font),
        "\">", escape(title), "</text>\n");
    if (clipped)
        put(o, "<text x=\"", num(left + pw), "\" y=\"", num(top - 6),
            "\" text-anchor=\"end\" font-size=\"11\" fill=\"#777\">values outside the window are "
            "clipped</text>\n");
    if (!layout.xlabel.empty())
        put(o, "<text x=\"", num(left + pw / 2), "\" y=\"", num(H - 14),
            R"(" text-anchor="middle">)", escape(layout.xlabel), "</text>\n");
    if (!layout.ylabel.empty())
        put(o, "<text transform=\"translate(18 ", num(top + ph / 2),
            ") rotate(-90)\" text-anchor=\"middle\">", escape(layout.ylabel), "</text>\n");

    // The curves: one path per series, a new subpath after every break.
    o += "<g clip-path=\"url(#plot-area)\" fill=\"none\" stroke-width=\"1.8\" "
         "stroke-linejoin=\"round\" stroke-linecap=\"round\">\n";
    const long double cl = left - 2;
    const long double cr = left + pw + 2;
    const long double ct = top - 2;
    const long double cb = top + ph + 2;
    for (std::size_t k = 0; k < data.size(); ++k) {
        const series &s = data[k];
        std::string d;
        bool pen = false;
        long double penx = 0;
        long double peny = 0;
        bool have_prev = false;
        long double prevx = 0;
        long double prevy = 0;
        for (std::size_t i = 0; i < s.x.size() && i < s.y.size(); ++i) {
            if (!finite_point(s.x[i], s.y[i])) {
                have_prev = pen = false;
                continue;
            }
            const long double x = px(s.x[i]);
            const long double y = py(s.y[i]);
            if (have_prev) {
                long double x0 = prevx;
                long double y0 = prevy;
                long double x1 = x;
                long double y1 = y;
                if (clip(x0, y0, x1, y1, cl, cr, ct, cb)) {
                    if (!pen || x0 != penx || y0 != peny)
                        put(d, "M", num(x0), " ", num(y0));
                    put(d, "L", num(x1), " ", num(y1));
                    pen = true;
                    penx = x1;
                    peny = y1;
                } else {
                    pen = false;
                }
            }
            have_prev = true;
            prevx = x;
            prevy = y;
        }
        put(o, "<path ", stroke(k), " d=\"", d, "\"/>\n");
    }
    o += "</g>\n";

    if (legend) {
        const long double lx = left + pw + 16;
        const long double ly = top + 4;
        put(o, "<rect x=\"", num(lx), "\" y=\"", num(ly), "\" width=\"", num(legend_w - 14),
            "\" height=\"", num(legend_h), "\" fill=\"white\" stroke=\"#bbb\"/>\n");
        for (std::size_t k = 0; k < data.size(); ++k) {
            const long double y = ly + 18 + legend_row * static_cast<long double>(k);
            put(o, "<line x1=\"", num(lx + 8), "\" y1=\"", num(y - 4), "\" x2=\"", num(lx + 30),
                "\" y2=\"", num(y - 4), "\" ", stroke(k), " stroke-width=\"2.5\"/>\n");
            put(o, "<text x=\"", num(lx + 36), "\" y=\"", num(y), R"(" font-size="12">)",
                escape(labels[k]), "</text>\n");
        }
    }
    o += "</svg>\n";
    return o;
}

} // namespace mathphys
