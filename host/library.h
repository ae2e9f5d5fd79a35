// The plug-in as the command sees it: loaded with dlopen, its functions
// resolved by name, and only the names of the table of exports ever called.
#ifndef MATHPHYS_HOST_LIBRARY_H
#define MATHPHYS_HOST_LIBRARY_H

#include <string>
#include <string_view>
#include <vector>

#include "mathphys/functions.h"

namespace mathphys {

// One row of the table of exports.
struct function_info {
    const char *name;
    int arity;
    const char *roles[3];
    const char *what;
};

// The rows of MATHPHYS_FUNCTIONS, in its order.
const std::vector<function_info> &function_table();

// The row named `name`, or null.
const function_info *find_function(std::string_view name);

// `Hn(n, x)`: the name and the symbol of each argument role.
std::string signature(const function_info &f);

// The arguments at which `f` has a value, e.g. "n >= 0, -1 <= x <= 1";
// outside them it returns NaN.
std::string_view domain(const function_info &f);

class library {
public:
    library() = default;
    ~library();
    library(const library &) = delete;
    library &operator=(const library &) = delete;

    // Loads `path` with RTLD_NOW | RTLD_LOCAL.  On failure returns false and
    // leaves the reason in `error`: the loader's message, or that the library
    // exports none of the functions of the table.
    bool open(const std::string &path, std::string &error);

    // Loads the plug-in named by the environment variable MATHPHYS_PLUGIN
    // when it is set, else the first of MATHPHYS_PLUGIN_RELPATHS (relative to
    // the executable's directory) that exists.  On failure `error` names
    // every path tried, in order, and what to do.
    bool open_default(std::string &error);

    const std::string &path() const { return path_; }

    // The exported function `name`, or null when the name is not in the table
    // of exports or the library does not export it.  Only names of the table
    // are looked up, so no other symbol is ever called with this signature.
    mathphys_function lookup(std::string_view name) const;

private:
    void *handle_ = nullptr;
    std::string path_;
};

} // namespace mathphys

#endif
