// What the tests of the mathphys command share: running it, and what it
// printed as lines.
#ifndef MATHPHYS_TESTS_HOST_TEST_H
#define MATHPHYS_TESTS_HOST_TEST_H

#include <sstream>
#include <string>
#include <vector>

#include "command.h"

namespace hosttest {

using mptest::input_kind;
using mptest::outcome;
using mptest::output_kind;

inline outcome run(const std::vector<std::string> &args, const std::string &input = "")
{
    return mptest::run_command(args, input);
}

inline std::vector<std::string> lines(const std::string &s)
{
    std::vector<std::string> v;
    std::istringstream in(s);
    for (std::string l; std::getline(in, l);)
        v.push_back(l);
    return v;
}

// Whether this build runs under a sanitizer, where address-space limits do not hold.
inline bool sanitized()
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
    return true;
#else
    return false;
#endif
#else
    return false;
#endif
}

} // namespace hosttest

#endif
