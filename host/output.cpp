/*
 * Results gather in the stdio buffer through put, and say flushes them before it writes to
 * standard error, which keeps the two streams in order. A failed write or flush ends in
 * output_failed, with EIO standing in when errno was left at 0.
 */
#include "output.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <system_error>

#include "format.h"

namespace mathphys {

std::string reason(int error) { return std::error_code(error, std::generic_category()).message(); }

void say_fixed(const char *message)
{
    static_cast<void>(std::fflush(stdout));
    static_cast<void>(std::fputs(message, stderr));
}

[[noreturn]] void output_failed(int error)
{
    const std::string m = concat("mathphys: cannot write the output: ", reason(error), "\n");
    // Written directly, because say would flush and could come back here. _Exit then skips the
    // exit handlers.
    static_cast<void>(std::fwrite(m.data(), 1, m.size(), stderr));
    std::_Exit(exit_usage);
}

void flush()
{
    errno = 0;
    if (std::fflush(stdout) != 0)
        output_failed(errno != 0 ? errno : EIO);
}

void say(std::string_view s)
{
    flush();
    const std::string shown = printable(s);
    static_cast<void>(std::fwrite(shown.data(), 1, shown.size(), stderr));
}

void put(std::string_view s)
{
    errno = 0;
    if (std::fwrite(s.data(), 1, s.size(), stdout) != s.size())
        output_failed(errno != 0 ? errno : EIO);
}

} // namespace mathphys
