// Catches anything written to standard output or standard error: between
// begin() and end() file descriptors 1 and 2 point at an anonymous temporary
// file, so a message from the plug-in (or from a library inside it) lands
// there instead of the terminal, whether it goes through stdio or write(2).
// A sanitizer report is not lost: if a sanitizer ends the process during a
// capture, what was caught (the report included) is copied to the original
// standard error first.
#ifndef MATHPHYS_TESTS_CAPTURE_H
#define MATHPHYS_TESTS_CAPTURE_H

#include <dlfcn.h>
#include <link.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace mptest {

namespace capture_detail {

// A copy of the original standard error, and the file of the capture in
// progress (null between captures).
inline int original_stderr = -1;
inline std::FILE *live = nullptr;

// Called by a sanitizer runtime just before it ends the process: whatever
// the capture in progress has caught (the sanitizer's report, the plug-in's
// own output) is copied to the original standard error, so it is not lost.
inline void show_capture_on_death()
{
    if (live == nullptr || original_stderr < 0)
        return;
    char buf[4096];
    off_t at = 0;
    ssize_t n = 0;
    while ((n = pread(fileno(live), buf, sizeof buf, at)) > 0) {
        if (write(original_stderr, buf, static_cast<std::size_t>(n)) != n)
            return;
        at += n;
    }
}

// Gives every loaded sanitizer runtime the callback above.  A report itself
// goes to descriptor 2, into the capture (UndefinedBehaviorSanitizer resets
// any other report descriptor when it starts, so none is set).  g++ loads
// AddressSanitizer and UndefinedBehaviorSanitizer as two libraries, each with
// its own callback, so each is found by name; in a plain build there is none
// and nothing happens.
inline void hook_sanitizers()
{
    auto visit = [](dl_phdr_info *info, std::size_t, void *) {
        if (info->dlpi_name == nullptr || std::strstr(info->dlpi_name, "san") == nullptr)
            return 0;
        void *h = dlopen(info->dlpi_name, RTLD_LAZY | RTLD_NOLOAD);
        if (h == nullptr)
            return 0;
        if (void *sym = dlsym(h, "__sanitizer_set_death_callback"))
            reinterpret_cast<void (*)(void (*)())>(sym)(show_capture_on_death);
        dlclose(h);
        return 0;
    };
    dl_iterate_phdr(visit, nullptr);
}

// An abort() during a capture (a library that prints and aborts) shows the
// capture the same way, then hands the signal to whoever handled it before.
inline struct sigaction previous_abort {
};

inline void on_abort(int sig)
{
    show_capture_on_death();
    sigaction(SIGABRT, &previous_abort, nullptr);
    raise(sig);
}

inline void hook_abort()
{
    struct sigaction sa {};
    sa.sa_handler = on_abort;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGABRT, &sa, &previous_abort);
}

} // namespace capture_detail

class output_capture {
public:
    output_capture()
    {
        file_ = std::tmpfile();
        if (file_ == nullptr)
            std::abort();
        if (capture_detail::original_stderr < 0) {
            capture_detail::original_stderr = dup(2);
            if (capture_detail::original_stderr < 0)
                std::abort();
            capture_detail::hook_sanitizers();
            capture_detail::hook_abort();
        }
    }
    ~output_capture()
    {
        if (active_)
            end();
        std::fclose(file_);
    }
    output_capture(const output_capture &) = delete;
    output_capture &operator=(const output_capture &) = delete;

    void begin()
    {
        std::fflush(stdout);
        std::fflush(stderr);
        saved_out_ = dup(1);
        saved_err_ = dup(2);
        if (saved_out_ < 0 || saved_err_ < 0 || dup2(fileno(file_), 1) < 0 ||
            dup2(fileno(file_), 2) < 0)
            std::abort();
        active_ = true;
        capture_detail::live = file_;
    }

    // Restores the two descriptors and returns how many bytes were written
    // since the capture was made (over all begin/end pairs).
    long end()
    {
        std::fflush(stdout);
        std::fflush(stderr);
        capture_detail::live = nullptr;
        if (dup2(saved_out_, 1) < 0 || dup2(saved_err_, 2) < 0)
            std::abort();
        close(saved_out_);
        close(saved_err_);
        active_ = false;
        return written();
    }

    long written() const
    {
        struct stat st {};
        if (fstat(fileno(file_), &st) != 0)
            std::abort();
        return static_cast<long>(st.st_size);
    }

    // What was written, for a failure message.
    std::string text() const
    {
        std::string s;
        std::rewind(file_);
        char buf[512];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, file_)) > 0)
            s.append(buf, n);
        return s;
    }

private:
    std::FILE *file_ = nullptr;
    int saved_out_ = -1;
    int saved_err_ = -1;
    bool active_ = false;
};

} // namespace mptest

#endif
