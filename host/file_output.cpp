#include "file_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>

#include "format.h"
#include "output.h"

namespace mathphys {

namespace {

// Writes all of `text` to `fd`; false with errno set when a write fails.
bool write_all(int fd, std::string_view text)
{
    while (!text.empty()) {
        const ssize_t n = write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool cannot_write(const std::string &file, int error)
{
    say(concat("mathphys: cannot write ", shown_path(file), ": ", reason(error), "\n"));
    return false;
}

} // namespace

bool write_file(const std::string &file, const std::string &text)
{
    if (file == "-") {
        put(text);
        return true;
    }
    // A symbolic link is followed: the file it names is replaced.
    std::string target = file;
    struct stat st {};
    const bool exists = stat(file.c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) {
        const int fd = open(file.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (fd < 0)
            return cannot_write(file, errno);
        const bool ok = write_all(fd, text);
        const int error = errno;
        if (close(fd) != 0 && ok)
            return cannot_write(file, errno);
        return ok || cannot_write(file, error);
    }
    // A file the user may not write is refused, as the shell's `>` refuses
    // it, although the directory would let a new file be renamed over it.
    if (exists && access(file.c_str(), W_OK) != 0)
        return cannot_write(file, errno);
    if (exists) {
        char *real = realpath(file.c_str(), nullptr);
        if (real != nullptr)
            target = real;
        std::free(real);
    }
    const auto slash = target.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : target.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    std::string scratch = concat(dir, slash == std::string::npos ? "/." : ".", base, ".XXXXXX");
    const int fd = mkstemp(scratch.data());
    if (fd < 0)
        return cannot_write(file, errno);
    mode_t mode = 0;
    if (exists) {
        mode = st.st_mode & 07777;
    } else {
        const mode_t mask = umask(0); // read the mask, then put it back
        umask(mask);
        mode = 0666 & ~mask;
    }
    const bool ok = fchmod(fd, mode) == 0 && write_all(fd, text) && fsync(fd) == 0;
    int error = errno;
    const bool closed = close(fd) == 0;
    if (ok && !closed)
        error = errno;
    if (!ok || !closed || rename(scratch.c_str(), target.c_str()) != 0) {
        if (ok && closed)
            error = errno;
        unlink(scratch.c_str());
        return cannot_write(file, error);
    }
    // The new name on the disk too (a failure here loses nothing written).
    const int d = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (d >= 0) {
        static_cast<void>(fsync(d));
        close(d);
    }
    return true;
}

} // namespace mathphys
