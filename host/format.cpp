#include "format.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <filesystem>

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

std::string cut(std::string_view s, std::size_t n)
{
    if (s.size() <= n)
        return std::string(s);
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80)
        --n;
    return concat(s.substr(0, n), " [...]");
}

namespace {

// The length of the well-formed UTF-8 sequence at the start of `s` (the
// shortest form, no surrogate, at most U+10FFFF), or 0.
std::size_t utf8_length(std::string_view s)
{
    const auto b = static_cast<unsigned char>(s[0]);
    std::size_t len = 0;
    std::uint32_t c = 0;
    if (b < 0x80)
        return 1;
    if (b >= 0xC2 && b <= 0xDF) {
        len = 2;
        c = b & 0x1Fu;
    } else if (b >= 0xE0 && b <= 0xEF) {
        len = 3;
        c = b & 0x0Fu;
    } else if (b >= 0xF0 && b <= 0xF4) {
        len = 4;
        c = b & 0x07u;
    } else {
        return 0;
    }
    if (s.size() < len)
        return 0;
    for (std::size_t k = 1; k < len; ++k) {
        const auto t = static_cast<unsigned char>(s[k]);
        if ((t & 0xC0u) != 0x80u)
            return 0;
        c = (c << 6) | (t & 0x3Fu);
    }
    const bool overlong = (len == 3 && c < 0x800) || (len == 4 && c < 0x10000);
    if (overlong || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return 0;
    return len;
}

} // namespace

std::string printable(std::string_view s)
{
    static const char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        std::size_t len = utf8_length(s.substr(i));
        const bool control = (b < 0x20 && b != '\n' && b != '\t') || b == 0x7f;
        // U+0080 to U+009F, the C1 controls, are C2 80 to C2 9F.
        const bool c1 = len == 2 && b == 0xC2 && static_cast<unsigned char>(s[i + 1]) < 0xA0;
        if (len == 0 || control || c1) {
            const std::size_t n = len == 0 ? 1 : len;
            for (std::size_t k = 0; k < n; ++k) {
                const auto e = static_cast<unsigned char>(s[i + k]);
                out += "\\x";
                out += hex[e >> 4];
                out += hex[e & 0xF];
            }
            i += n;
            continue;
        }
        out.append(s, i, len);
        i += len;
    }
    return out;
}

std::string shown_path(const std::string &path)
{
    if (path.find('/') == std::string::npos)
        return path;
    std::string normal = std::filesystem::path(path).lexically_normal().string();
    // "a/b/" stays a directory's name, but "a/.." is "a/../", shown as "."
    if (normal.size() > 1 && normal.back() == '/' && path.back() != '/')
        normal.pop_back();
    return normal.empty() ? path : normal;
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
