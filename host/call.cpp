/*
 * Reads the text of one function call, such as Hn(3, {0.5, 7}), into a name and a list of
 * arguments, and later turns those arguments into the value records a plug-in function takes. One
 * parser object walks the text from left to right through a shared position; the first failure
 * stores an offset and a message, and false returns carry it out. The argument x is only marked
 * while parsing and gets its number in records(), so one parsed call can be evaluated at many
 * points. Numbers in a call and those given to parse_real share one conversion. Comment stripping
 * is a separate pass that follows quotes and escapes as the string parser does.
 */
#include "call.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <system_error>

#include "format.h"

namespace mathphys {

bool call::has_placeholder() const
{
    return std::any_of(args.begin(), args.end(), [](const argument &a) { return a.placeholder; });
}

// Fills copies of the stored records, so the same call can be used again with another x. A STRING
// record points into the text owned by this call, so the returned records must not outlive the
// call or a change to its arguments.
std::vector<value> call::records(double x)
{
    std::vector<value> out;
    out.reserve(args.size());
    for (argument &a : args) {
        value r = a.record;
        if (a.placeholder) {
            r = value{};
            r.type = CMPLX;
            r.v.cmplx_val.real = x;
            r.v.cmplx_val.imag = 0.0;
        } else if (r.type == STRING) {
            // Set here and not while parsing, because the argument is moved into the list
            // afterwards, and moving a short std::string can change the address of its characters.
            r.v.string_val = a.text.data();
        }
        out.push_back(r);
    }
    return out;
}

namespace {

// `s`, the whole of it, as a double rounded to nearest.  A literal too
// small for a normal double is a number all the same: it rounds to a
// subnormal or to a zero of its sign (from_chars reports that as out of
// range, strtod as ERANGE; neither is an error here).  One too large
// becomes an infinity, which the caller tells from a written inf.
bool read_double(std::string_view s, double &d)
{
    // Requiring ptr to reach the end rejects trailing characters, as in 1.5z. An out-of-range
    // literal passes the same test, since from_chars still moves ptr past the whole number.
    const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), d);
    if (ptr != s.data() + s.size() || (ec != std::errc() && ec != std::errc::result_out_of_range))
        return false;
    if (ec == std::errc::result_out_of_range) {
        // from_chars leaves `d` alone here; strtod gives the rounded value.
        const std::string copy(s);
        // strtod needs a terminating zero, which a string_view does not promise, hence the copy.
        // For example, 1e-400 becomes 0 and 1e400 becomes infinity.
        d = std::strtod(copy.c_str(), nullptr);
    }
    return true;
}

bool is_blank(char c)
{
    // Fixed ASCII comparisons do not depend on the locale and, unlike isspace, are well defined
    // for a negative char.
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool is_word(char c) { return is_alpha(c) || is_digit(c); }

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Lowers only the first word, so the second must be given in lower case: INF matches inf, but not
// the other way round.
bool same_word(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != b[i])
            return false;
    return true;
}

// One numeric literal as lexed: where it lies and whether it is integral.
struct number_token {
    std::size_t begin = 0, end = 0; // [begin, end) in the text, sign included
    bool integral = false;          // digits only: no point, exponent, inf or nan
};

// Each parsing method either returns true with pos_ just past what it read, or returns false with
// error_ set. The position is never reset, so an object serves for one text, and that text must
// outlive it because only a view is held.
class parser {
public:
    parser(std::string_view text, bool allow_placeholder)
        : text_(text), allow_placeholder_(allow_placeholder)
    {
    }

    parse_result run()
    {
        parse_result res;
        if (!parse(res.parsed)) {
            res.error = error_;
            // Errors are recorded as byte offsets; the column a reader would count is worked out
            // once, here.
            res.error.column = column_of(error_.offset);
            return res;
        }
        res.ok = true;
        return res;
    }

private:
    std::string_view text_;
    bool allow_placeholder_;
    std::size_t pos_ = 0;
    syntax_error error_;

    bool at_end() const { return pos_ >= text_.size(); }
    // The '\0' at the end matches none of the character tests, so callers can look ahead without a
    // bounds check. A zero byte in the text gives the same answer; only at_end() tells the two
    // apart.
    char peek() const { return at_end() ? '\0' : text_[pos_]; }
    void skip_blanks()
    {
        while (!at_end() && is_blank(text_[pos_]))
            ++pos_;
    }

    // Returns false so that a caller can report and leave in one statement. The offset may lie
    // before pos_, for instance at the quote that opened an unterminated string.
    bool fail(std::size_t at, std::string message)
    {
        error_.offset = at;
        error_.message = std::move(message);
        return false;
    }

    // What stands at the current position, for messages.
    std::string found() const
    {
        if (at_end())
            return "the end of the call";
        const char c = text_[pos_];
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f) {
            static const char hex[] = "0123456789ABCDEF";
            std::string s = "the control character U+00";
            // The high and then the low half of the byte complete the four digits: 0x1B gives
            // U+001B.
            s += hex[u >> 4];
            s += hex[u & 0xF];
            return s;
        }
        std::string s = "'";
        s += c;
        // the rest of a UTF-8 sequence, so the message shows one character
        for (std::size_t i = pos_ + 1; u >= 0xC0 && i < text_.size() && i < pos_ + 4 &&
                                       (static_cast<unsigned char>(text_[i]) & 0xC0) == 0x80;
             ++i)
            s += text_[i];
        s += '\'';
        return s;
    }

    // Columns start at 1. If a two-byte character comes first, offset 2 is column 2, because its
    // second byte is not counted.
    std::size_t column_of(std::size_t offset) const
    {
        std::size_t col = 1;
        for (std::size_t i = 0; i < offset && i < text_.size(); ++i)
            if ((static_cast<unsigned char>(text_[i]) & 0xC0) != 0x80)
                ++col; // counts characters, not UTF-8 continuation bytes
        return col;
    }

    bool parse(call &c)
    {
        skip_blanks();
        const std::size_t first = pos_;
        if (!is_alpha(peek()))
            return fail(pos_, "expected a function name, found " + found());
        while (!at_end() && is_word(text_[pos_]))
            ++pos_;
        c.name = std::string(text_.substr(first, pos_ - first));
        skip_blanks();
        if (peek() != '(')
            return fail(pos_, "expected '(' after " + cut(c.name) + ", found " + found());
        ++pos_;
        skip_blanks();
        // An empty list is accepted only here. After a comma an argument must follow, so f(1,)
        // fails in lex_number, which finds ')' where a number should start.
        if (peek() == ')') {
            ++pos_;
        } else {
            for (;;) {
                // Tested before the argument is read, so the error points at the first one too
                // many.
                if (c.args.size() == max_arguments)
                    return fail(pos_, "too many arguments (at most " +
                                          std::to_string(max_arguments) + ")");
                argument a;
                if (!parse_argument(a))
                    return false;
                c.args.push_back(std::move(a));
                skip_blanks();
                if (peek() == ',') {
                    ++pos_;
                    skip_blanks();
                    continue;
                }
                if (peek() == ')') {
                    ++pos_;
                    break;
                }
                return fail(pos_, "expected ',' or ')', found " + found());
            }
        }
        // Taken before the trailing blanks are skipped, so the stored text ends at ')'. Blanks
        // inside the parentheses are kept.
        const std::size_t last = pos_;
        skip_blanks();
        if (!at_end())
            return fail(pos_, "expected the end of the call after ')', found " + found());
        c.text = std::string(text_.substr(first, last - first));
        return true;
    }

    // The first character decides the kind. The spelling of a number decides its type: 3 becomes
    // INTGR, while 3.0 and 3e0 become CMPLX with a zero imaginary part.
    bool parse_argument(argument &a)
    {
        const char ch = peek();
        if (ch == '"')
            return parse_string(a);
        if (ch == '{')
            return parse_pair(a);
        // Only an x standing alone is the placeholder; x1 goes on to lex_number and is reported
        // there as a word.
        if (ch == 'x' && (pos_ + 1 >= text_.size() || !is_word(text_[pos_ + 1]))) {
            if (!allow_placeholder_)
                return fail(pos_,
                            "the placeholder x stands only in a --table or --parametric call");
            a.placeholder = true;
            ++pos_;
            return true;
        }
        number_token t;
        if (!lex_number(t))
            return false;
        const std::string_view digits = literal(t);
        if (t.integral) {
            int i = 0;
            // Converts straight to int, so -2147483648 is accepted and 2147483648 is an error
            // instead of silently becoming a real number.
            const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), i);
            if (ec == std::errc::result_out_of_range)
                return fail(t.begin, "the integer " + cut(text_.substr(t.begin, t.end - t.begin)) +
                                         " is outside the range of int (-2147483648 to 2147483647);"
                                         " write it with a decimal point for a real number");
            if (ec != std::errc() || ptr != digits.data() + digits.size())
                return fail(t.begin, "malformed integer");
            a.record.type = INTGR;
            a.record.v.int_val = i;
            return true;
        }
        double d = 0.0;
        if (!to_double(t, d))
            return false;
        a.record.type = CMPLX;
        a.record.v.cmplx_val.real = d;
        a.record.v.cmplx_val.imag = 0.0;
        return true;
    }

    // `{re, im}`: both parts are real numbers (an integer is read as a real).
    bool parse_pair(argument &a)
    {
        // Kept so that a pair cut off after its imaginary part is reported at its opening brace. A
        // text ending earlier, as in {1, fails at the missing comma instead.
        const std::size_t open = pos_;
        ++pos_;
        skip_blanks();
        double re = 0.0;
        double im = 0.0;
        number_token t;
        if (!lex_number(t) || !to_double(t, re))
            return false;
        skip_blanks();
        if (peek() != ',')
            return fail(pos_, "expected ',' between the real and imaginary part, found " + found());
        ++pos_;
        skip_blanks();
        if (!lex_number(t) || !to_double(t, im))
            return false;
        skip_blanks();
        if (peek() != '}') {
            if (at_end())
                return fail(open, "unclosed '{'");
            return fail(pos_, "expected '}' after the imaginary part, found " + found());
        }
        ++pos_;
        a.record.type = CMPLX;
        a.record.v.cmplx_val.real = re;
        a.record.v.cmplx_val.imag = im;
        return true;
    }

    bool parse_string(argument &a)
    {
        const std::size_t open = pos_;
        ++pos_;
        std::string s;
        for (;;) {
            if (at_end())
                return fail(open, "unterminated string");
            const char c = text_[pos_];
            if (c == '"') {
                ++pos_;
                break;
            }
            if (c == '\\') {
                // A backslash at the very end of the text yields '\0' here and so fails as an
                // unknown escape.
                const char e = pos_ + 1 < text_.size() ? text_[pos_ + 1] : '\0';
                if (e == '"' || e == '\\')
                    s += e;
                else if (e == 'n')
                    s += '\n';
                else if (e == 't')
                    s += '\t';
                else
                    return fail(pos_, R"(unknown escape in a string (use \", \\, \n or \t))");
                pos_ += 2;
                continue;
            }
            s += c;
            ++pos_;
        }
        // Only the type is set; the characters stay in a.text until records() supplies the
        // pointer.
        a.record.type = STRING;
        a.text = std::move(s);
        return true;
    }

    // A sign, then digits with an optional point and exponent, or one of the
    // words inf, infinity, nan (any case).
    bool lex_number(number_token &t)
    {
        // The branch for words returns without touching integral, so it relies on this reset when
        // parse_pair passes the same token twice.
        t = number_token{};
        t.begin = pos_;
        if (peek() == '+' || peek() == '-')
            ++pos_;
        if (is_alpha(peek())) {
            const std::size_t w = pos_;
            // Takes the whole word before comparing, so that info is not read as inf with a stray
            // o.
            while (!at_end() && is_word(text_[pos_]))
                ++pos_;
            const std::string_view word = text_.substr(w, pos_ - w);
            if (!same_word(word, "inf") && !same_word(word, "infinity") &&
                !same_word(word, "nan")) {
                // w differs from t.begin only after a sign, as in -x. An unsigned x arrives here
                // only from inside a pair and gets the general message.
                if (word == "x" && w != t.begin)
                    return fail(t.begin, "the placeholder x takes no sign");
                return fail(w,
                            "expected a number, {re, im} or \"text\", found '" + cut(word) + "'");
            }
            t.end = pos_;
            return true;
        }
        // Counts digits on both sides of the point, so 5. and .5 are numbers while a lone point is
        // not.
        std::size_t digits = 0;
        while (is_digit(peek())) {
            ++pos_;
            ++digits;
        }
        bool integral = true;
        if (peek() == '.') {
            integral = false;
            ++pos_;
            while (is_digit(peek())) {
                ++pos_;
                ++digits;
            }
        }
        if (digits == 0) {
            // Nothing was consumed, so the message names the character found; otherwise a sign or
            // point stands without digits.
            if (pos_ == t.begin)
                return fail(pos_, "expected a number, {re, im} or \"text\", found " + found());
            return fail(t.begin, "malformed number");
        }
        if (peek() == 'e' || peek() == 'E') {
            integral = false;
            const std::size_t e = pos_;
            ++pos_;
            if (peek() == '+' || peek() == '-')
                ++pos_;
            if (!is_digit(peek()))
                return fail(e, "the exponent has no digits");
            while (is_digit(peek()))
                ++pos_;
        }
        // Catches tails such as 12ab or 1.2.3 here, so the whole literal is blamed and not a
        // missing comma after it.
        if (is_word(peek()) || peek() == '.')
            return fail(t.begin, "malformed number");
        t.end = pos_;
        t.integral = integral;
        return true;
    }

    // The literal without a leading '+', which from_chars does not take.
    std::string_view literal(const number_token &t) const
    {
        std::string_view s = text_.substr(t.begin, t.end - t.begin);
        if (!s.empty() && s.front() == '+')
            s.remove_prefix(1);
        return s;
    }

    bool to_double(const number_token &t, double &d)
    {
        if (!read_double(literal(t), d))
            return fail(t.begin, "malformed number");
        // The last character separates an overflow from a written infinity: 1e999 ends in a digit,
        // inf and infinity in a letter.
        if (std::isinf(d) && !is_alpha(text_[t.end - 1]))
            return fail(t.begin, "the number " + cut(text_.substr(t.begin, t.end - t.begin)) +
                                     " is outside the range of a double");
        return true;
    }
};

} // namespace

// Must be given the characters of a line one by one, in order, because quote and escape state
// carries over between calls. A backslash counts only inside quotes.
bool comment_scanner::starts_comment(char c)
{
    if (escaped_)
        escaped_ = false; // the escaped character, which may be a quote
    else if (quoted_ && c == '\\')
        escaped_ = true;
    else if (c == '"')
        quoted_ = !quoted_;
    else if (c == '#' && !quoted_)
        return true;
    return false;
}

// Returns a view into the caller's line. From f("a#b") # c it keeps everything before the second
// '#', including the blank. After an unclosed quote, no '#' cuts the line.
std::string_view strip_comment(std::string_view line)
{
    comment_scanner scan;
    for (std::size_t i = 0; i < line.size(); ++i)
        if (scan.starts_comment(line[i]))
            return line.substr(0, i);
    return line;
}

parse_result parse_call(std::string_view text, bool allow_placeholder)
{
    return parser(text, allow_placeholder).run();
}

bool parse_real(std::string_view text, double &out)
{
    std::string_view s = text;
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    if (s.empty() || s.front() == '+')
        return false;
    // Converts into a local variable, so out keeps its old value whenever false is returned.
    double d = 0.0;
    if (!read_double(s, d))
        return false;
    // An overflow, not an infinity written as such: outside the doubles.
    if (std::isinf(d) && s.back() >= '0' && s.back() <= '9')
        return false;
    out = d;
    return true;
}

} // namespace mathphys
