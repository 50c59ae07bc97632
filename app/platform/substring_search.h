#pragma once

// Finding a short text in a long one at memory speed: the places where the needle's first and last bytes
// both match are found sixteen at a time, and only those are compared whole. Over millions of characters
// per key press this runs several times faster than QStringMatcher or memmem.

#include <cstddef>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace velmora {

// The first place at or after from where needle occurs in text, or npos. An empty needle is found at from.
[[nodiscard]] inline std::size_t findSubstring(std::string_view text, std::string_view needle, std::size_t from = 0)
{
    constexpr std::size_t npos = std::string_view::npos;
    const std::size_t n = needle.size();
    if (from > text.size() || text.size() - from < n)
        return npos;
    if (n == 0)
        return from;
    const char *begin = text.data();
    if (n == 1) {
        const void *found = std::memchr(begin + from, needle[0], text.size() - from);
        return found ? std::size_t(static_cast<const char *>(found) - begin) : npos;
    }
    // Candidate starts run to stop, exclusive.
    const std::size_t stop = text.size() - n + 1;
    std::size_t at = from;
#if defined(__SSE2__)
    const __m128i first = _mm_set1_epi8(needle.front());
    const __m128i last = _mm_set1_epi8(needle.back());
    for (; at + 16 <= stop; at += 16) {
        const __m128i heads = _mm_loadu_si128(reinterpret_cast<const __m128i *>(begin + at));
        const __m128i tails = _mm_loadu_si128(reinterpret_cast<const __m128i *>(begin + at + n - 1));
        auto mask = unsigned(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(heads, first), _mm_cmpeq_epi8(tails, last))));
        while (mask) {
            const auto bit = std::size_t(__builtin_ctz(mask));
            if (std::memcmp(begin + at + bit + 1, needle.data() + 1, n - 2) == 0)
                return at + bit;
            mask &= mask - 1;
        }
    }
#endif
    for (; at < stop; ++at) {
        if (begin[at] == needle.front() && std::memcmp(begin + at + 1, needle.data() + 1, n - 1) == 0)
            return at;
    }
    return npos;
}

}  // namespace velmora
