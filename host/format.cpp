#include "format.h"

#include <charconv>
#include <cmath>

namespace mathphys {

std::string shortest(double d)
{
    if (std::isnan(d))
        return std::signbit(d) ? "-nan" : "nan";
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, d);
    return {buf, res.ptr};
}

std::string show_result(const value &r, bool &ok)
{
    ok = false;
    switch (static_cast<int>(r.type)) {
    case CMPLX:
        ok = true;
        if (r.v.cmplx_val.imag == 0.0)
            return shortest(r.v.cmplx_val.real);
        {
            std::string s = "{";
            s += shortest(r.v.cmplx_val.real);
            s += ", ";
            s += shortest(r.v.cmplx_val.imag);
            s += '}';
            return s;
        }
    case INVALID_VALUE:
        return "invalid";
    default:
        // No export returns any other type; a foreign library might.  Its
        // payload is not read: only the code is reported.
        {
            std::string s = "unexpected result (type code ";
            s += std::to_string(static_cast<int>(r.type));
            s += ')';
            return s;
        }
    }
}

} // namespace mathphys
