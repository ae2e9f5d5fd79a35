#include "format.h"

#include <charconv>
#include <cmath>

namespace mathphys {

std::string shortest(double d)
{
    // The sign of a NaN carries no meaning for a reader: every NaN is "nan".
    if (std::isnan(d))
        return "nan";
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

std::string typeset_minus(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        const bool starts = i == 0 || s[i - 1] == ' ' || s[i - 1] == '(' || s[i - 1] == ',' ||
                            s[i - 1] == '{';
        const char next = i + 1 < s.size() ? s[i + 1] : '\0';
        const bool number = (next >= '0' && next <= '9') || next == '.' || next == 'i' ||
                            next == 'I' || next == 'n' || next == 'N';
        if (c == '-' && starts && number)
            out += "\u2212";
        else
            out += c;
    }
    return out;
}

} // namespace mathphys
