#include "library.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

#include "format.h"

#ifndef MATHPHYS_PLUGIN_RELPATHS
#define MATHPHYS_PLUGIN_RELPATHS "../lib/libmathphys.so"
#endif

namespace mathphys {

const std::vector<function_info> &function_table()
{
    static const std::vector<function_info> table = {
#define MATHPHYS_ROW(name, arity, r0, r1, r2, what) {#name, arity, {r0, r1, r2}, what},
        MATHPHYS_FUNCTIONS(MATHPHYS_ROW)
#undef MATHPHYS_ROW
    };
    return table;
}

const function_info *find_function(std::string_view name)
{
    for (const function_info &f : function_table())
        if (name == f.name)
            return &f;
    return nullptr;
}

std::string signature(const function_info &f)
{
    // A role reads "integer degree n": its symbol is the last word.
    std::string s = f.name;
    s += '(';
    for (int i = 0; i < f.arity && i < 3; ++i) {
        std::string_view role = f.roles[i];
        const auto paren = role.find(" (");
        std::string_view head = role.substr(0, paren);
        const auto space = head.rfind(' ');
        if (space != std::string_view::npos)
            head.remove_prefix(space + 1);
        if (i > 0)
            s += ", ";
        s += head;
    }
    s += ')';
    return s;
}

std::string_view domain(const function_info &f)
{
    // What each function answers with a number rather than NaN; a NaN
    // argument gives NaN everywhere (H_0 and T_0 aside, which are 1).
    static const std::pair<std::string_view, std::string_view> domains[] = {
        {"Hn", "every n, every x"},
        {"Tn", "every n, every x"},
        {"C", "every x"},
        {"S", "every x"},
        {"gsl_Jn", "n > -2147483648, every x"},
        {"gsl_Pn", "n >= 0, -1 <= x <= 1"},
        {"gsl_Pnm", "0 <= m <= n, -1 <= x <= 1"},
        {"gsl_Lna", "n >= 0, a > -1, every x (GSL's values for a <= -1)"},
        {"gsl_Si", "every x"},
        {"gsl_Ci", "every x (Ci(0) = -inf)"},
        {"gsl_Ati", "every x"},
        {"gsl_Am", "every u, -1 <= k <= 1"},
    };
    for (const auto &[name, where] : domains)
        if (name == f.name)
            return where;
    return "";
}

library::~library()
{
    if (handle_ != nullptr)
        dlclose(handle_);
}

bool library::open(const std::string &path, std::string &error)
{
    // The loader's message lives in per-thread storage; the command loads
    // its plug-in once, from one thread.
    dlerror(); // NOLINT(concurrency-mt-unsafe)
    void *h = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (h == nullptr) {
        const char *msg = dlerror(); // NOLINT(concurrency-mt-unsafe)
        error = msg != nullptr ? msg : ("cannot load " + path);
        // The loader names the path as given; a message shows it normalised.
        if (error.compare(0, path.size() + 1, path + ":") == 0)
            error.replace(0, path.size(), shown_path(path));
        return false;
    }
    // A library that defines none of the twelve names is some other
    // library, not a plug-in with a few functions missing.
    bool any = false;
    for (const function_info &f : function_table())
        any = any || dlsym(h, f.name) != nullptr;
    if (!any) {
        dlclose(h);
        error = shown_path(path) +
                " exports none of the functions of the table (Hn, Tn, C, S, gsl_Jn, ...): "
                "it is not the mathphys plug-in";
        return false;
    }
    if (handle_ != nullptr)
        dlclose(handle_);
    handle_ = h;
    path_ = path;
    return true;
}

bool library::open_default(std::string &error)
{
    std::vector<std::string> candidates;
    // NOLINTNEXTLINE(concurrency-mt-unsafe): read once, before any thread
    const char *env = std::getenv("MATHPHYS_PLUGIN");
    if (env != nullptr && *env != '\0') {
        candidates.emplace_back(env);
    } else {
        char exe[PATH_MAX + 1];
        const ssize_t n = readlink("/proc/self/exe", exe, PATH_MAX);
        if (n <= 0) {
            error = "cannot find the command's own directory (/proc/self/exe)\n"
                    "give the plug-in with --lib PATH or the environment variable "
                    "MATHPHYS_PLUGIN";
            return false;
        }
        std::string dir(exe, static_cast<std::size_t>(n));
        dir.erase(dir.rfind('/') + 1);
        std::string_view rel = MATHPHYS_PLUGIN_RELPATHS;
        while (!rel.empty()) {
            const auto colon = rel.find(':');
            candidates.push_back(dir + std::string(rel.substr(0, colon)));
            rel = colon == std::string_view::npos ? std::string_view() : rel.substr(colon + 1);
        }
    }

    // The first candidate that exists is loaded; every one tried is named
    // when none loads.
    std::string tried;
    for (const std::string &candidate : candidates) {
        const bool from_env = env != nullptr && *env != '\0';
        const std::string shown = from_env ? shown_path(candidate) + " (MATHPHYS_PLUGIN)"
                                           : shown_path(candidate);
        if (access(candidate.c_str(), F_OK) != 0 && candidate.find('/') != std::string::npos) {
            tried.append("\n  ").append(shown).append(": no such file");
            continue;
        }
        char *real = realpath(candidate.c_str(), nullptr);
        const std::string resolved = real != nullptr ? real : candidate;
        std::free(real);
        std::string why;
        if (open(resolved, why))
            return true;
        tried.append("\n  ").append(shown).append(": ").append(why);
    }
    error = "no plug-in could be loaded; tried, in order:" + tried +
            "\ngive the plug-in with --lib PATH or the environment variable MATHPHYS_PLUGIN";
    return false;
}

mathphys_function library::lookup(std::string_view name) const
{
    if (handle_ == nullptr || find_function(name) == nullptr)
        return nullptr;
    const std::string n(name);
    void *sym = dlsym(handle_, n.c_str());
    return sym == nullptr ? nullptr : reinterpret_cast<mathphys_function>(sym);
}

} // namespace mathphys
