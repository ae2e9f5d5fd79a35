#include "library.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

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
    // A role reads "degree n (IVAL)": its symbol is the word before " (".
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
    char exe[PATH_MAX + 1];
    const ssize_t n = readlink("/proc/self/exe", exe, PATH_MAX);
    if (n <= 0) {
        error = "cannot find the command's own directory (/proc/self/exe); use --lib PATH";
        return false;
    }
    std::string dir(exe, static_cast<std::size_t>(n));
    dir.erase(dir.rfind('/') + 1);

    std::string tried;
    std::string_view rel = MATHPHYS_PLUGIN_RELPATHS;
    while (!rel.empty()) {
        const auto colon = rel.find(':');
        const std::string candidate = dir + std::string(rel.substr(0, colon));
        rel = colon == std::string_view::npos ? std::string_view() : rel.substr(colon + 1);
        if (access(candidate.c_str(), F_OK) == 0) {
            char *real = realpath(candidate.c_str(), nullptr);
            const std::string resolved = real != nullptr ? real : candidate;
            std::free(real);
            return open(resolved, error);
        }
        tried += "\n  " + candidate;
    }
    error = "no plug-in found beside the command; looked for:" + tried + "\nuse --lib PATH";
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
