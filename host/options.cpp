/*
 * Turns argv into an options record and supplies the texts around it: the usage text and the
 * messages for a bad command line. parse_options takes options from getopt_long one at a time and
 * keeps their values as text; reading a range or a window, and refusing options that conflict, is
 * left to the caller. long_name and bad_option search the same long_options table that getopt_long
 * uses, so messages and accepted names agree. getopt_long keeps its place in globals such as
 * optind, so the parse is a single pass over argv.
 */
#include "options.h"

#include <getopt.h>

#include <string_view>

#include "format.h"
#include "output.h"

namespace mathphys {

// A raw string, so quotes and backslashes print as typed; the text must not contain a closing
// parenthesis directly followed by a double quote, which would end it. The extern declaration in
// options.h gives this const array external linkage. The limits quoted here are written by hand,
// so a change to max_picture_calls or max_picture_values has to be repeated in the text.
const char usage_text[] = R"(Usage:
  mathphys [--lib PATH] CALL...          evaluate each call, one line each
  mathphys [--lib PATH] [-]              read calls from standard input
  mathphys [--lib PATH] --table CALL... --range A:B:N [--svg FILE ...]
  mathphys [--lib PATH] --parametric XCALL YCALL --range A:B:N [--svg FILE ...]
  mathphys [--lib PATH] --list
  mathphys --help | --version

Calls the special functions of the mathphys plug-in the way a host program
does: loads the library with dlopen, finds each function by name and passes
it an argument count and an array of value records.

A CALL is a function name and its arguments, e.g. 'Hn(3, 2)'.  Arguments:
  42, -7           an integer: an INTGR record (it must fit an int)
  2.5, -1e-3, inf  a real number: a CMPLX record with imaginary part 0
  nan, -infinity   (a point or an exponent makes a number real: 3.0, 3e0)
  {2.5, 1}         a CMPLX record with that real and imaginary part
  "text"           a STRING record (escapes \" \\ \n \t)
The number of arguments is not checked here: the function itself rejects a
wrong count or a record of the wrong type, and standard error says which.
A '#' outside a string starts a comment, in a CALL as on an input line.

Each call prints one line, the call as typed and its result:
  Hn(3, 2) = 40
A result is the shortest decimal that reads back to the same double (every
NaN prints as nan); a call the function rejects (an INVALID_VALUE result)
prints "= invalid" and says why on standard error.  A call that cannot be
read is reported on standard error with its column.  A number too small
for a double rounds to a subnormal or to zero; one too large is an error.

With no CALL, or with "-" among them, calls are read from standard input, one
per line, until the end of the input; blank lines are skipped, and a '#'
outside a string starts a comment that runs to the end of the line.  A line
may hold 1 MiB (1048576 bytes) before its comment; a longer one is refused.

Options (a long option may be shortened to any unique prefix; short options
may be bundled, as in -lL PATH; "--" ends the options):
  -L, --lib PATH   load this plug-in (a PATH without '/' is searched for by
                   the dynamic loader).  Without it the command loads the one
                   named by the environment variable MATHPHYS_PLUGIN, else
                   the one installed or built beside the command
  -t, --table CALL tabulate CALL, in which the placeholder x stands for one or
                   more arguments (passed as CMPLX records); may be repeated,
                   one column per call
  -p, --parametric XCALL YCALL
                   tabulate two calls of the parameter x together: the points
                   (XCALL, YCALL), e.g. --parametric 'C(x)' 'S(x)'
  -r, --range A:B:N
                   N equally spaced values of x from A to B, both included
                   (A and B finite, N from 2 to 1000000): x_i = A + (B - A)
                   * i / (N - 1) in doubles, left to right, and x_N-1 = B
                   (in long double where (B - A) * i overflows)
  -s, --svg FILE   draw the table as an SVG line plot into FILE ("-" for
                   standard output) instead of printing it: one line per
                   --table call with a legend, or the curve of --parametric;
                   a NaN or infinite value breaks the line.  A picture holds
                   at most 48 calls and 2000000 values (calls times N).  An
                   existing FILE is replaced whole or, on a failure, kept;
                   one the user may not write is refused, as by the shell
  -y, --ylim A:B   the y window of the plot (default: the range of the
                   values, or their bulk when a few lie far outside it)
  -T, --title TEXT the title of the plot (default: the calls)
  -l, --list       list the functions the library exports, with the role
                   of each argument and the domain (NaN outside it)
  -h, --help       show this text (the first of --help and --version counts)
  -V, --version    show the version
--lib, --range, --svg, --ylim, --title and --parametric may each be given
once.

A table prints one row per x as it is computed: x and the value of each call,
separated by tabs; a call that is NaN at some points says at how many and
where on standard error, and a picture with no finite value is not drawn
(exit status 1).  For example:
  mathphys --table 'Tn(3, x)' --table 'Tn(4, x)' --range -1:1:201 --svg t.svg

Exit status: 0 when every call succeeded; 1 when any call was rejected, could
not be read or names a function the library does not export; 2 for a usage
error, when the plug-in cannot be loaded, when the input cannot be read or
the output cannot be written, or when memory runs out.
)";

// Returns the status, so that a caller can report and leave in one statement.
int usage_error(const std::string &message)
{
    say(concat("mathphys: ", message, "\n(mathphys --help shows the usage)\n"));
    return exit_usage;
}

namespace {

// The leading colon makes getopt_long return ':' for a missing value and '?' for other errors,
// which parse_options relies on to tell them apart. A colon after a letter means that the option
// takes a value.
const char short_options[] = ":L:t:p:r:s:y:T:lhV";
// With a null flag, getopt_long returns the last field, so a long option arrives as the same
// letter as its short form and one switch serves both. The row of zeros ends the table for
// getopt_long; the loops below meet it too and must test for the null name.
const option long_options[] = {
    {"lib", required_argument, nullptr, 'L'},
    {"table", required_argument, nullptr, 't'},
    {"parametric", required_argument, nullptr, 'p'},
    {"range", required_argument, nullptr, 'r'},
    {"svg", required_argument, nullptr, 's'},
    {"ylim", required_argument, nullptr, 'y'},
    {"title", required_argument, nullptr, 'T'},
    {"list", no_argument, nullptr, 'l'},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {nullptr, 0, nullptr, 0},
};

// "--table" for 't', and so on.
std::string long_name(int code)
{
    for (const option &o : long_options)
        if (o.name != nullptr && o.val == code)
            return concat("--", o.name);
    return concat("-", std::string(1, static_cast<char>(code)));
}

// What an option lacking its value needs.
std::string needs(int code)
{
    // The default serves 'T', the one option with a value that has no case of its own. A new
    // option that takes a value needs a case here.
    switch (code) {
    case 'L':
        return "--lib needs a PATH";
    case 't':
        return "--table needs a CALL, e.g. --table 'Tn(3, x)'";
    case 'p':
        return "--parametric needs two calls, e.g. --parametric 'C(x)' 'S(x)'";
    case 'r':
        return "--range needs A:B:N, e.g. --range -1.5:1.5:301";
    case 's':
        return "--svg needs a FILE";
    case 'y':
        return "--ylim needs A:B, e.g. --ylim -5:5";
    default:
        return "--title needs a TEXT";
    }
}

// The message for an option getopt_long did not accept, `arg` as given.
std::string bad_option(std::string_view arg, int code)
{
    // A short option may sit inside a bundle, so the message names the letter getopt_long stopped
    // at and not the whole word.
    if (arg.substr(0, 2) != "--")
        return concat("unknown option -", std::string(1, static_cast<char>(code)));
    // Cuts the name out between "--" and any '=': in "--list=x" the '=' is at 6, which leaves 4
    // characters, "list". Without an '=' the count is huge and substr stops at the end of the
    // word.
    const std::string_view name = arg.substr(2, arg.find('=') - 2);
    std::string matches;
    int count = 0;
    for (const option &o : long_options) {
        if (o.name == nullptr || std::string_view(o.name).substr(0, name.size()) != name)
            continue;
        // An exact name was recognised, and a missing value is reported as ':' elsewhere, so what
        // is left is a value given to an option that takes none.
        if (name == o.name)
            return concat("--", name, " takes no value");
        matches += concat(count > 0 ? ", " : "", "--", o.name);
        ++count;
    }
    // The empty name, as in "--=x", is a prefix of every option, so it is caught here before it
    // would be called ambiguous.
    if (count == 0 || name.empty())
        return concat("unknown option --", name);
    // getopt_long accepts a unique prefix, so a single match means an unwanted value again:
    // "--lis=3" gives "--list takes no value".
    if (count == 1)
        return concat(matches, " takes no value");
    // Two or more matches: "--t" gives "ambiguous option --t (--table, --title)".
    return concat("ambiguous option --", name, " (", matches, ")");
}

} // namespace

int parse_options(int argc, char **argv, options &o)
{
    opterr = 0; // the messages are ours
    // These two flags are local because options has no have_ field for --lib and --svg; the other
    // single options keep theirs in o.
    bool have_lib = false;
    bool have_svg = false;
    // Marks an option as seen and returns -1 the first time; the second time it prints the message
    // and returns exit_usage.
    auto once = [](bool &seen, int code) {
        if (seen)
            return usage_error(long_name(code) + " may be given only once");
        seen = true;
        return -1;
    };
    for (;;) {
        // Where this step starts, kept so that the default case can find the offending word
        // afterwards.
        const int at = optind;
        // NOLINTNEXTLINE(concurrency-mt-unsafe): one thread, at start-up
        const int c = getopt_long(argc, argv, short_options, long_options, nullptr);
        if (c == -1)
            break;
        int e = -1;
        switch (c) {
        case 'L':
            e = once(have_lib, c);
            o.lib = optarg;
            // Testing e first keeps a repeated --lib with an empty PATH to one message, the one
            // about the repetition.
            if (e < 0 && o.lib.empty())
                return usage_error(needs(c));
            break;
        case 't':
            o.tables.emplace_back(optarg);
            break;
        case 'p': {
            // A filled parametric is itself the sign that the option was given, so a temporary
            // flag is enough for once.
            bool seen = !o.parametric.empty();
            e = once(seen, c);
            // The second call is the word after the first.
            if (optind >= argc || argv[optind][0] == '-')
                return usage_error(needs(c));
            // optarg holds XCALL and argv[optind] YCALL. Stepping optind past YCALL keeps
            // getopt_long from treating it as a separate call.
            o.parametric = {optarg, argv[optind]};
            ++optind;
            break;
        }
        case 'r':
            // A required value is the next word even when it begins with '-', so --range
            // -1.5:1.5:301 works without an '='. The text is only stored here.
            e = once(o.have_range, c);
            o.range_text = optarg;
            break;
        case 's':
            e = once(have_svg, c);
            o.svg = optarg;
            if (e < 0 && o.svg.empty())
                return usage_error(needs(c));
            break;
        case 'y':
            e = once(o.have_ylim, c);
            o.ylim_text = optarg;
            break;
        case 'T':
            e = once(o.have_title, c);
            o.title = optarg;
            break;
        case 'l':
            o.list = true;
            break;
        case 'h':
        case 'V':
            // The first of them is acted on, as GNU tools do.
            if (o.info == 0)
                o.info = static_cast<char>(c);
            break;
        case ':':
            // For ':' getopt_long leaves the letter of the option that lacks its value in optopt,
            // for long options as well.
            return usage_error(needs(optopt));
        default:
            // An unknown short option leaves optind on its word while the
            // bundle goes on; a long one has moved past it.
            return usage_error(bad_option(argv[optind > at ? optind - 1 : at], optopt));
        }
        // Repetitions caught by once leave here, after the switch; the value was already
        // overwritten, but the caller stops on the status.
        if (e >= 0)
            return e;
    }
    // getopt_long moves the other words behind the options by default, so calls may stand before,
    // between or after them. A lone "-" counts as such a word and reaches o.calls.
    for (int i = optind; i < argc; ++i)
        o.calls.emplace_back(argv[i]);
    return -1;
}

} // namespace mathphys
