// The plug-in's own copy of GSL's error entry point.
//
// GSL's special functions report an error by calling gsl_error, which in the
// library's error module looks up a process-wide handler and, by default,
// prints a message and aborts.  The plug-in links GSL statically with every
// archive symbol hidden; defining gsl_error here resolves the functions' calls
// to this definition, so the archive's error module (its handler variable,
// gsl_set_error_handler and the stream that prints) is never linked in.  A GSL
// error inside the plug-in therefore prints nothing, ends nothing and touches
// no global state, not even the handler of a GSL that the host itself uses:
// the function simply returns its status, which the caller reads.
#include <gsl/gsl_errno.h>

extern "C" __attribute__((visibility("hidden"))) void gsl_error(const char *, const char *, int,
                                                                int)
{
}
