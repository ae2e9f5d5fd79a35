#include "diagnostics.h"

#include <algorithm>
#include <cstddef>

#include "format.h"
#include "output.h"

namespace mathphys {

namespace {

// A call longer than this many bytes is echoed in part in a message.
constexpr std::size_t max_echo = 160;

bool continuation_byte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The start of the UTF-8 character at or before byte `i`.
std::size_t char_start(std::string_view s, std::size_t i)
{
    while (i > 0 && i < s.size() && continuation_byte(s[i]))
        --i;
    return i;
}

// A call as echoed in a message: whole when short, else its start, the
// neighbourhood of byte `offset` and markers for what is left out.
// `caret` becomes the byte offset of `offset` in the result.
std::string excerpt(std::string_view text, std::size_t offset, std::size_t &caret)
{
    caret = offset;
    if (text.size() <= max_echo)
        return std::string(text);
    constexpr std::size_t context = 40; // bytes kept at the start and each side of the caret
    const std::size_t head = char_start(text, context);
    std::string shown(text.substr(0, head));
    std::size_t from = offset < context ? 0 : char_start(text, offset - context);
    if (from <= head) {
        from = head; // the neighbourhood joins the start
    } else {
        shown += " [...] ";
        caret = shown.size() + (offset - from);
    }
    const std::size_t to = char_start(text, std::min(text.size(), offset + context));
    shown += text.substr(from, to - from);
    if (to < text.size())
        shown += " [...]";
    return shown;
}

// `s` as printable() writes it, with a newline written as \x0a too, so that
// an excerpt stays on one line above its caret.
std::string one_line(std::string_view s)
{
    std::string out;
    for (const char c : printable(s))
        out += c == '\n' ? std::string_view("\\x0a") : std::string_view(&c, 1);
    return out;
}

void print_caret(const std::string_view text, std::size_t offset)
{
    std::size_t caret = 0;
    const std::string shown = excerpt(text, offset, caret);
    // Every byte that could drive a terminal (a control byte but a tab, a
    // stray byte, a C1 control) is written as \xNN, before and after the
    // caret apart, so that the caret stays under its character.
    caret = std::min(caret, shown.size());
    const std::string before = one_line(std::string_view(shown).substr(0, caret));
    std::string line = "  ";
    for (const char c : before) {
        if (continuation_byte(c))
            continue;
        line += c == '\t' ? '\t' : ' ';
    }
    line += '^';
    say(concat("  ", before, one_line(std::string_view(shown).substr(caret)), "\n", line, "\n"));
}

// `a` and `b` equal but for the case of their letters.
bool same_but_case(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto fold = [](char c) {
            return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        };
        if (fold(a[i]) != fold(b[i]))
            return false;
    }
    return true;
}

char fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The number of single-character insertions, deletions, substitutions and
// transpositions of two neighbours that turn `a` into `b` (Damerau's
// distance, each substring edited once), letters compared without case.
std::size_t edit_distance(std::string_view a, std::string_view b)
{
    // Three rows of the table: i - 2, i - 1 and i characters of `a`.
    std::vector<std::size_t> before(b.size() + 1);
    std::vector<std::size_t> prev(b.size() + 1);
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j)
        prev[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t change = fold(a[i - 1]) == fold(b[j - 1]) ? 0 : 1;
            row[j] = std::min({prev[j] + 1, row[j - 1] + 1, prev[j - 1] + change});
            if (i > 1 && j > 1 && fold(a[i - 1]) == fold(b[j - 2]) &&
                fold(a[i - 2]) == fold(b[j - 1]))
                row[j] = std::min(row[j], before[j - 2] + 1);
        }
        std::swap(before, prev);
        std::swap(prev, row);
    }
    return prev[b.size()];
}

// The exports nearest to a misspelt `name`: those it differs from only in
// case or in the prefix gsl_ (hn -> Hn, Jn -> gsl_Jn, gsl_C -> C), else
// those within one edit (two for a name of five or more characters without
// its prefix: Hm -> Hn, gsl_Pmn -> gsl_Pnm), as "Hn" or "Hn or Tn"; "" when
// none is near, or when the nearest is a function of the table that this
// library lacks.  Of names equally far, those with the same first letter
// come first, then those of the same length (a slip of one key or two keys
// swapped rather than one missing).
std::string suggestion(const library &lib, std::string_view name)
{
    const std::string_view prefix = "gsl_";
    std::string_view bare = name;
    if (bare.size() > prefix.size() && same_but_case(bare.substr(0, prefix.size()), prefix))
        bare.remove_prefix(prefix.size());
    if (bare.size() > 64)
        return ""; // far from every name of the table
    const std::size_t most = bare.size() >= 5 ? 2 : 1;
    // The distance, then another first letter, then another length: the
    // smaller the nearer.
    const auto nearness = [&](std::string_view fbare) {
        const std::size_t d = same_but_case(bare, fbare) ? 0 : edit_distance(bare, fbare);
        const bool other_first = bare.empty() || fold(bare[0]) != fold(fbare[0]);
        const bool other_length = bare.size() != fbare.size();
        return 4 * d + (other_first ? 2 : 0) + (other_length ? 1 : 0);
    };
    std::size_t best = 4 * (most + 1);
    std::vector<const function_info *> nearest;
    for (const function_info &f : function_table()) {
        std::string_view fbare = f.name;
        if (fbare.substr(0, prefix.size()) == prefix)
            fbare.remove_prefix(prefix.size());
        const std::size_t key = nearness(fbare);
        if (key < best) {
            nearest.clear();
            best = key;
        }
        if (key == best)
            nearest.push_back(&f);
    }
    std::vector<std::string> names;
    for (const function_info *f : nearest)
        if (lib.lookup(f->name) != nullptr)
            names.emplace_back(f->name);
    std::string s;
    for (std::size_t i = 0; i < names.size(); ++i)
        s += concat(i == 0 ? "" : i + 1 == names.size() ? " or " : ", ", names[i]);
    return s;
}

} // namespace

void report_syntax(std::string_view text, const syntax_error &e, const std::string &where)
{
    say(concat("mathphys: ", where, "column ", std::to_string(e.column), ": ", e.message, "\n"));
    print_caret(text, e.offset);
}

std::string shown_call(const std::string &text)
{
    if (text.size() <= max_echo)
        return one_line(text);
    return one_line(text.substr(0, char_start(text, 60))) + " [...]";
}

void report_unknown(const library &lib, const call &c, const std::string &where)
{
    const std::string better = suggestion(lib, c.name);
    say(concat("mathphys: ", where, shown_call(c.text),
               ": the library does not export a function named '", shown_call(c.name), "'",
               better.empty() ? "" : "; did you mean ", better, better.empty() ? "" : "?",
               " (mathphys --list shows those it does)\n"));
}

std::string why_rejected(const function_info &f, const std::vector<value> &records)
{
    const std::string form = signature(f); // "Hn(n, x)"
    const std::string symbols = form.substr(form.find('('));
    const std::size_t n = records.size();
    if (n != static_cast<std::size_t>(f.arity))
        return concat(f.name, " takes ", std::to_string(f.arity),
                      f.arity == 1 ? " argument " : " arguments ", symbols, ", got ",
                      std::to_string(n));
    for (std::size_t i = 0; i < n; ++i)
        if (records[i].type != INTGR && records[i].type != CMPLX)
            return concat(f.name, ": argument ", std::to_string(i + 1), " (", f.roles[i],
                          ") is a string; it must be a number");
    return concat(f.name, " rejects this call");
}

} // namespace mathphys
