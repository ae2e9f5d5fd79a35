#include "table.h"

#include <cmath>
#include <utility>

#include "call.h"
#include "diagnostics.h"
#include "file_output.h"
#include "format.h"
#include "output.h"
#include "plot.h"

namespace mathphys {

namespace {

constexpr long max_points = 1000000;

// A call of the table, read and resolved.
struct table_call {
    call parsed;
    mathphys_function f = nullptr;

    bool evaluate(double x, double &y)
    {
        std::vector<value> records = parsed.records(x);
        const value r = f(static_cast<int>(records.size()), records.data(), nullptr);
        if (r.type != CMPLX)
            return false;
        y = r.v.cmplx_val.real;
        return true;
    }
};

bool prepare(const library &lib, const std::string &given, double x0, table_call &t)
{
    const std::string_view text = strip_comment(given);
    parse_result r = parse_call(text, true);
    if (!r.ok) {
        report_syntax(text, r.error, "");
        return false;
    }
    t.parsed = std::move(r.parsed);
    if (!t.parsed.has_placeholder()) {
        say(concat("mathphys: ", shown_call(t.parsed.text),
                   ": a table call needs the placeholder x among its arguments\n"));
        return false;
    }
    t.f = lib.lookup(t.parsed.name);
    if (t.f == nullptr) {
        report_unknown(lib, t.parsed, "");
        return false;
    }
    // Whether a call is rejected depends on the count and types only, not on
    // the value of x: one trial call finds out.
    double y = 0.0;
    if (!t.evaluate(x0, y)) {
        say(concat("mathphys: ", shown_call(t.parsed.text), ": the function rejects this call: ",
                   why_rejected(*find_function(t.parsed.name), t.parsed.records(x0)), "\n"));
        return false;
    }
    return true;
}

// Where a column of a table is NaN: how many points, and the first few runs
// of consecutive NaN points as ranges of x.
class nan_points {
public:
    void add(double x, double y)
    {
        const bool nan = std::isnan(y);
        if (nan) {
            ++count_;
            if (!in_run_) {
                ++runs_;
                if (runs_ <= shown_runs)
                    shown_.emplace_back(x, x);
            } else if (runs_ <= shown_runs) {
                shown_.back().second = x;
            }
        }
        in_run_ = nan;
        ++points_;
    }

    long count() const { return count_; }
    bool all() const { return count_ == points_; }

    // "gsl_Pn(2, x) is NaN at 100 of 201 points: x from -2 to -1.01, x from
    // 1.01 to 2" in one line.
    std::string report(const std::string &call) const
    {
        std::string s = concat("mathphys: ", shown_call(call), " is NaN at ",
                               std::to_string(count_), " of ", std::to_string(points_),
                               " points: ");
        for (std::size_t i = 0; i < shown_.size(); ++i) {
            const auto &[from, to] = shown_[i];
            s += i == 0 ? "" : ", ";
            s += from == to ? concat("x = ", shortest(from))
                            : concat("x from ", shortest(from), " to ", shortest(to));
        }
        if (runs_ > shown_runs)
            s += concat(" and in ", std::to_string(runs_ - shown_runs), " more runs");
        return s + "\n";
    }

private:
    static constexpr long shown_runs = 3;
    long count_ = 0, points_ = 0, runs_ = 0;
    bool in_run_ = false;
    std::vector<std::pair<double, double>> shown_;
};

// One line on standard error for each call that has NaN points.
void report_nans(const std::vector<table_call> &calls, const std::vector<nan_points> &nans)
{
    for (std::size_t k = 0; k < calls.size(); ++k)
        if (nans[k].count() > 0)
            say(nans[k].report(calls[k].parsed.text));
}

// The calls, with the minus sign of the ticks in their numbers.
std::string default_title(const std::vector<table_call> &calls, bool parametric, const range &r)
{
    if (parametric)
        return typeset_minus(concat("(", calls[0].parsed.text, ", ", calls[1].parsed.text,
                                    ") for x from ", shortest(r.a), " to ", shortest(r.b)));
    std::string t;
    for (const table_call &c : calls) {
        t += t.empty() ? "" : ", ";
        t += c.parsed.text;
    }
    return typeset_minus(t);
}

// Prints the rows of the table as they are computed: x and the value of
// each call, tab-separated.  Nothing is kept from one row to the next but
// where each call is NaN, reported at the end.
int print_rows(std::vector<table_call> &calls, const range &r)
{
    int status = exit_ok;
    std::string row;
    std::vector<nan_points> nans(calls.size());
    for (long i = 0; i < r.n; ++i) {
        const double x = r.at(i);
        row = shortest(x);
        for (std::size_t k = 0; k < calls.size(); ++k) {
            double y = 0.0;
            row += '\t';
            if (calls[k].evaluate(x, y)) {
                row += shortest(y);
                nans[k].add(x, y);
            } else {
                row += "invalid";
                status = exit_rejected;
            }
        }
        row += '\n';
        put(row);
    }
    report_nans(calls, nans);
    return status;
}

} // namespace

bool parse_range(std::string_view text, range &r, std::string &error)
{
    const auto c1 = text.find(':');
    const auto c2 = c1 == std::string_view::npos ? c1 : text.find(':', c1 + 1);
    if (c2 == std::string_view::npos || text.find(':', c2 + 1) != std::string_view::npos) {
        error = "--range takes A:B:N, e.g. -1.5:1.5:301";
        return false;
    }
    if (!parse_real(text.substr(0, c1), r.a) ||
        !parse_real(text.substr(c1 + 1, c2 - c1 - 1), r.b)) {
        error = "--range: A and B must be numbers";
        return false;
    }
    if (!std::isfinite(r.a) || !std::isfinite(r.b)) {
        error = "--range: A and B must be finite";
        return false;
    }
    if (r.a == r.b) {
        error = "--range: A and B must differ";
        return false;
    }
    const std::string_view count = text.substr(c2 + 1);
    long n = 0;
    bool digits = !count.empty() && count.size() <= 8;
    for (char ch : count)
        digits = digits && ch >= '0' && ch <= '9';
    if (digits)
        for (char ch : count)
            n = n * 10 + (ch - '0');
    if (!digits || n < 2 || n > max_points) {
        error = "--range: N must be an integer from 2 to " + std::to_string(max_points);
        return false;
    }
    r.n = n;
    return true;
}

int tabulate(const library &lib, const std::vector<std::string> &texts, const range &r,
             bool parametric, const picture &pic)
{
    std::vector<table_call> calls(texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i)
        if (!prepare(lib, texts[i], r.a, calls[i]))
            return exit_rejected;
    if (pic.file.empty())
        return print_rows(calls, r);

    int status = exit_ok;
    const double rejected = std::nan("");
    std::vector<double> xs(static_cast<std::size_t>(r.n));
    std::vector<std::vector<double>> columns(calls.size(), std::vector<double>(xs.size()));
    std::vector<nan_points> nans(calls.size());
    for (std::size_t i = 0; i < xs.size(); ++i) {
        xs[i] = r.at(static_cast<long>(i));
        for (std::size_t k = 0; k < calls.size(); ++k) {
            double y = 0.0;
            if (calls[k].evaluate(xs[i], y)) {
                columns[k][i] = y;
                nans[k].add(xs[i], y);
            } else {
                columns[k][i] = rejected; // drawn as a break in the line
                status = exit_rejected;
            }
        }
    }
    report_nans(calls, nans);
    // A picture with no point to draw is not written: the calls give
    // nothing over this range.
    bool drawable = false;
    for (std::size_t i = 0; i < xs.size() && !drawable; ++i) {
        if (parametric) {
            drawable = std::isfinite(columns[0][i]) && std::isfinite(columns[1][i]);
        } else {
            for (const std::vector<double> &c : columns)
                drawable = drawable || std::isfinite(c[i]);
        }
    }
    if (!drawable) {
        say(concat("mathphys: nothing to draw: every value from x = ", shortest(r.a), " to ",
                   shortest(r.b), " is NaN or infinite",
                   pic.file == "-" ? "" : concat("; ", shown_path(pic.file), " is left as it was"),
                   "\n"));
        return exit_rejected;
    }

    plot_layout layout;
    layout.title = pic.title.empty() ? default_title(calls, parametric, r) : pic.title;
    layout.have_ylim = pic.have_ylim;
    layout.ylo = pic.ylo;
    layout.yhi = pic.yhi;
    std::vector<series> data;
    if (parametric) {
        layout.equal_aspect = true;
        layout.width = 640; // nearly square: one unit is as long on both axes
        layout.height = 600;
        layout.xlabel = typeset_minus(calls[0].parsed.text);
        layout.ylabel = typeset_minus(calls[1].parsed.text);
        data.push_back({layout.title, std::move(columns[0]), std::move(columns[1])});
    } else {
        layout.xlabel = std::string("x"); // (assigning the bare literal trips a false
                                          // -Wrestrict of GCC 12 here)
        if (calls.size() == 1)
            layout.ylabel = typeset_minus(calls[0].parsed.text);
        for (std::size_t k = 0; k < calls.size(); ++k)
            data.push_back({typeset_minus(calls[k].parsed.text), xs, std::move(columns[k])});
    }
    if (!write_file(pic.file, render_svg(layout, data)))
        return exit_usage;
    return status;
}

} // namespace mathphys
