// The command line: the options, their values, and the usage text.
#ifndef MATHPHYS_HOST_OPTIONS_H
#define MATHPHYS_HOST_OPTIONS_H

#include <string>
#include <vector>

namespace mathphys {

struct options {
    std::string lib;
    bool list = false;
    char info = 0; // 'h' or 'V', the first of --help and --version given
    std::vector<std::string> tables;
    std::vector<std::string> parametric; // XCALL, YCALL
    std::string range_text;
    bool have_range = false;
    std::string svg, title, ylim_text;
    bool have_title = false, have_ylim = false;
    std::vector<std::string> calls; // "-" stands for standard input
};

// The text of --help.
extern const char usage_text[];

// A usage error: the message and a pointer to --help on standard error;
// returns exit_usage.
int usage_error(const std::string &message);

// Parses the command line into `o`; returns -1 when all is well, else the
// exit status.  Single-value options may be given once.
int parse_options(int argc, char **argv, options &o);

} // namespace mathphys

#endif
