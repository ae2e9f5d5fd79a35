// A picture written into its file whole or not at all.
#ifndef MATHPHYS_HOST_FILE_OUTPUT_H
#define MATHPHYS_HOST_FILE_OUTPUT_H

#include <string>

namespace mathphys {

// Writes `text` into `file` ("-": standard output).  A regular file, or one
// that does not exist yet, is replaced whole or not at all: the text goes
// into a new file beside it, which is synced to the disk and then renamed
// over it, so that a failed write (a full disk, a file size limit, no
// memory) leaves the old file as it was and no scratch file behind.  The new
// file takes the old one's permissions (or those a new file gets).  Any
// other file (a device such as /dev/null, a pipe) is written in place.  A
// file the user may not write is refused with the reason, as by the shell.
bool write_file(const std::string &file, const std::string &text);

} // namespace mathphys

#endif
