// Texts shared between decoded values, so that a repeated text costs no allocation per use.
#pragma once

#include <QString>

#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tarnu::json {

// The member name for these UTF-8 bytes. Short ASCII names are kept for the rest of the run in
// one table for all threads and handed out as QStrings over that permanent storage: no
// allocation, and copies without reference counting. The table has a fixed size; once full, or
// for long or non-ASCII names, a plain QString is made. `ascii` is true when the name is known to
// be ASCII (false may also mean "not checked").
QString memberName(std::string_view utf8, bool &ascii);

// Whether the UTF-16 text equals these bytes read as Latin-1 (exact for ASCII bytes). Inline:
// it runs for every member name and short string value decoded.
inline bool sameLatin1(QStringView text, std::string_view bytes) noexcept
{
    const size_t n = bytes.size();
    if (size_t(text.size()) != n)
        return false;
    const char16_t *units = text.utf16();
    const auto *b = reinterpret_cast<const unsigned char *>(bytes.data());
#if defined(__SSE2__)
    if (n >= 8) {
        // Eight units at a time: widen eight bytes to 16 bits and compare; the last block overlaps.
        const __m128i zero = _mm_setzero_si128();
        auto block = [&](size_t i) {
            const __m128i wide
                = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(b + i)), zero);
            const __m128i have = _mm_loadu_si128(reinterpret_cast<const __m128i *>(units + i));
            return _mm_movemask_epi8(_mm_cmpeq_epi16(wide, have)) == 0xffff;
        };
        for (size_t i = 0; i + 8 <= n; i += 8) {
            if (!block(i))
                return false;
        }
        return n % 8 == 0 || block(n - 8);
    }
#endif
    for (size_t i = 0; i < n; ++i) {
        if (units[i] != b[i])
            return false;
    }
    return true;
}

// The string value for these UTF-8 bytes. Short ASCII texts seen recently on this thread (a role,
// a status, the id and name of a person who is a member of many spaces) share one QString.
QString stringValue(std::string_view utf8);

} // namespace tarnu::json
