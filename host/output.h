// The command's two streams and its exit statuses: results on standard
// output, messages on standard error, and output that cannot be written
// ending the command.
#ifndef MATHPHYS_HOST_OUTPUT_H
#define MATHPHYS_HOST_OUTPUT_H

#include <string>
#include <string_view>

namespace mathphys {

inline constexpr int exit_ok = 0;
inline constexpr int exit_rejected = 1; // a call was rejected, unreadable or unknown
inline constexpr int exit_usage = 2;    // bad options, unloadable plug-in, failed input or output

// The text of an errno value, as a shell shows it ("Permission denied").
std::string reason(int error);

// A message that needs no memory, for when there is none left.
void say_fixed(const char *message);

// Output that cannot be written ends the command at once: one message, exit
// status 2, and nothing more is read or computed.
[[noreturn]] void output_failed(int error);

// Flushes standard output; a failure ends the command as output_failed does.
void flush();

// Messages go to standard error, after what standard output holds so far
// (so that the two read in order where they meet), with every byte that
// could drive a terminal escaped; a failure to write them cannot be
// reported.
void say(std::string_view s);

// Writes `s` to standard output.
void put(std::string_view s);

} // namespace mathphys

#endif
