// Fuzz target: arbitrary bytes become a call of one exported function with
// any count and any records, and the result must keep the contract.
//
// Input layout (missing bytes read as zero):
//   byte 0        which function, modulo the number of exports
//   byte 1        the count: below 0xF0 it is byte % 5 (0 to 4, so both the
//                 right and the wrong counts are common); from 0xF0 on, the
//                 next four bytes are the count as a raw int (negative, huge)
//   then per record
//     1 byte      the type code: below 0xF8 it is byte % 8 (0 to 7: every
//                 code of the enumeration and the two just outside); from
//                 0xF8 on, the next four bytes are the code as a raw int
//     16 bytes    the union's payload, bit for bit (an int, a double pair or
//                 a pointer that must never be followed)
//
// With the right count, `arg` holds exactly that many records in an
// allocation of exactly that size, so reading past them is a heap overflow
// under AddressSanitizer.  With a wrong count `arg` is null or a zero-length
// allocation, so reading it at all faults or is reported.  `p` is a
// zero-length allocation too: it is never read.
//
// The property: INVALID_VALUE exactly when the count differs from the arity
// or one of the first `arity` codes is neither INTGR nor CMPLX; otherwise
// CMPLX with an imaginary part of +0, bit for bit.  Nothing may be written to
// standard output or standard error during the call.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "capture.h"
#include "hostile.h"

namespace {

class reader {
public:
    reader(const std::uint8_t *data, std::size_t size) : data_(data), size_(size) {}

    std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }

    std::int32_t int32()
    {
        std::uint32_t u = 0;
        for (int i = 0; i < 4; ++i)
            u |= static_cast<std::uint32_t>(byte()) << (8 * i);
        return std::bit_cast<std::int32_t>(u);
    }

    void bytes(void *out, std::size_t n)
    {
        auto *o = static_cast<std::uint8_t *>(out);
        for (std::size_t i = 0; i < n; ++i)
            o[i] = byte();
    }

private:
    const std::uint8_t *data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

[[noreturn]] void fail(const char *what, const char *name, int nargs)
{
    std::fprintf(stderr, "contract broken: %s (%s, nargs=%d)\n", what, name, nargs);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static mptest::output_capture out;
    const auto &table = mptest::roles();

    reader in(data, size);
    const mptest::role_info &e = table[in.byte() % table.size()];
    const std::uint8_t c = in.byte();
    const int nargs = c < 0xF0 ? c % 5 : in.int32();
    const bool right_count = nargs == e.arity;

    // Records are decoded for the right count only; a wrong count gets none.
    const std::size_t n = right_count ? static_cast<std::size_t>(e.arity) : 0;
    std::unique_ptr<value[]> records(new value[n]);
    bool valid = right_count;
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t t = in.byte();
        const int code = t < 0xF8 ? t % 8 : in.int32();
        std::memset(&records[i], 0, sizeof(value));
        records[i].type = static_cast<DATA_TYPES>(code);
        in.bytes(&records[i].v, sizeof records[i].v);
        if (code != INTGR && code != CMPLX)
            valid = false;
    }
    // A wrong count: half the time no array at all.
    const value *arg = (right_count || (c & 1) == 0) ? records.get() : nullptr;

    const std::unique_ptr<char[]> opaque(new char[0]);
    const mathphys_function f = mptest::function(e.name);
    out.begin();
    const value r = f(nargs, arg, opaque.get());
    if (out.end() != 0)
        fail("something was printed", e.name, nargs);

    if (!valid) {
        if (r.type != INVALID_VALUE)
            fail("a wrong count or code was not rejected", e.name, nargs);
    } else {
        if (r.type != CMPLX)
            fail("a valid call did not return CMPLX", e.name, nargs);
        if (std::bit_cast<std::uint64_t>(r.v.cmplx_val.imag) != 0)
            fail("the imaginary part is not +0", e.name, nargs);
    }
    return 0;
}
