// Catches anything written to standard output or standard error: between
// begin() and end() file descriptors 1 and 2 point at an anonymous temporary
// file, so a message from the plug-in (or from a library inside it) lands
// there instead of the terminal, whether it goes through stdio or write(2).
// A sanitizer report is not caught: it is sent to a copy of the original
// standard error, so a fault found while capturing is still shown.
#ifndef MATHPHYS_TESTS_CAPTURE_H
#define MATHPHYS_TESTS_CAPTURE_H

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

// Provided by the sanitizer runtimes; absent (null) in a plain build.
// NOLINTNEXTLINE(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
extern "C" void __sanitizer_set_report_fd(void *fd) __attribute__((weak));

namespace mptest {

class output_capture {
public:
    output_capture()
    {
        file_ = std::tmpfile();
        if (file_ == nullptr)
            std::abort();
        report_fd_ = dup(2);
        if (report_fd_ < 0)
            std::abort();
        // The runtime takes the descriptor disguised as a pointer.
        const long fd = report_fd_;
        if (__sanitizer_set_report_fd != nullptr)
            // NOLINTNEXTLINE(performance-no-int-to-ptr)
            __sanitizer_set_report_fd(reinterpret_cast<void *>(fd));
    }
    ~output_capture()
    {
        if (active_)
            end();
        std::fclose(file_);
        // report_fd_ stays open: the sanitizer runtime may still write to it.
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
    }

    // Restores the two descriptors and returns how many bytes were written
    // since the capture was made (over all begin/end pairs).
    long end()
    {
        std::fflush(stdout);
        std::fflush(stderr);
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
    int report_fd_ = -1;
    bool active_ = false;
};

} // namespace mptest

#endif
