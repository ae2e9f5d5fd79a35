#include "plot.h"

#include "format.h"

#include <algorithm>
#include <cmath>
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

std::string escape(const std::string &s)
{
    std::string out;
    for (char c : s) {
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
            if (static_cast<unsigned char>(c) >= 0x20 || c == '\t')
                out += c;
        }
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
    const long double H = layout.height;

    // The legend, right of the plot, when there are several series.
    const bool legend = data.size() > 1;
    std::size_t longest = 0;
    for (const series &s : data)
        longest = std::max(longest, s.label.size());
    const long double legend_w = legend ? 54 + 7.2L * static_cast<long double>(longest) : 0;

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
        const long double need = 40 + 7.5L * static_cast<long double>(widest);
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
        "\" height=\"", std::to_string(layout.height), "\" viewBox=\"0 0 ",
        std::to_string(layout.width), " ", std::to_string(layout.height),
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
    // Long x labels go on every second or fifth tick, so that they never
    // run into one another.
    std::size_t widest_x = 0;
    for (const std::string &l : ax.labels)
        widest_x = std::max(widest_x, text_width(l));
    const long double spacing = ax.step / (xmax - xmin) * pw;
    const long double room = 7.5L * static_cast<long double>(widest_x) + 12;
    const long double every = room <= spacing       ? 1
                              : room <= 2 * spacing ? 2
                              : room <= 5 * spacing ? 5
                                                    : 10;
    for (std::size_t i = 0; i < ax.ticks.size(); ++i)
        if (std::fmod(std::round(ax.ticks[i] / ax.step), every) == 0)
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
    put(o, "<text x=\"", num(left + pw / 2), R"(" y="28" text-anchor="middle" font-size="17">)",
        escape(layout.title), "</text>\n");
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
        put(o, "<path stroke=\"", std::string(palette[k % palette_size]), "\" d=\"", d, "\"/>\n");
    }
    o += "</g>\n";

    if (legend) {
        const long double lx = left + pw + 16;
        const long double ly = top + 4;
        put(o, "<rect x=\"", num(lx), "\" y=\"", num(ly), "\" width=\"", num(legend_w - 14),
            "\" height=\"", num(10 + 20 * static_cast<long double>(data.size())),
            "\" fill=\"white\" stroke=\"#bbb\"/>\n");
        for (std::size_t k = 0; k < data.size(); ++k) {
            const long double y = ly + 18 + 20 * static_cast<long double>(k);
            put(o, "<line x1=\"", num(lx + 8), "\" y1=\"", num(y - 4), "\" x2=\"", num(lx + 30),
                "\" y2=\"", num(y - 4), "\" stroke=\"", palette[k % palette_size],
                "\" stroke-width=\"2.5\"/>\n");
            put(o, "<text x=\"", num(lx + 36), "\" y=\"", num(y), R"(" font-size="12">)",
                escape(data[k].label), "</text>\n");
        }
    }
    o += "</svg>\n";
    return o;
}

} // namespace mathphys
