#include "data/live/json_list_batches.h"

#include <atomic>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace velmora {

namespace {

constexpr qsizetype kRunBytes = 1 << 20;
std::atomic<qsizetype> s_runBytesForTests{0};

bool isJsonSpace(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

// Past the closing quote of the string whose opening quote is at p; nullptr when it never closes.
const char *stringEnd(const char *p, const char *end)
{
    // Most of a reply's bytes are inside strings: memchr runs to each quote, and a quote preceded by an odd
    // run of backslashes is escaped.
    const char *const open = p;
    for (++p; p < end;) {
        const auto *quote = static_cast<const char *>(std::memchr(p, '"', std::size_t(end - p)));
        if (!quote)
            return nullptr;
        std::size_t backslashes = 0;
        for (const char *b = quote - 1; b > open && *b == '\\'; --b)
            ++backslashes;
        if (backslashes % 2 == 0)
            return quote + 1;
        p = quote + 1;
    }
    return nullptr;
}

#if defined(__SSE2__)

// The bits of the 64 bytes that equal c.
inline std::uint64_t bytesEqual(const __m128i (&bytes)[4], char c)
{
    const __m128i wanted = _mm_set1_epi8(c);
    const auto bitsOf = [&](int i) {
        return std::uint64_t(std::uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes[i], wanted))));
    };
    return bitsOf(0) | bitsOf(1) << 16 | bitsOf(2) << 32 | bitsOf(3) << 48;
}

// Past the close of the object or list that opens at p; nullptr when it does not close before the text
// ends. 64 bytes at a time: the quotes that are not escaped give the strings, and only the brackets outside
// them count. Text that is no JSON may be cut anywhere: the parser reads every element and rejects it.
const char *containerEnd(const char *p, const char *end)
{
    bool escapeCarried = false;  // the last byte of the previous block was a backslash that escapes
    std::uint64_t inStringCarried = 0;  // all ones when the previous block ended inside a string
    int depth = 0;
    char tail[64];
    for (const char *block = p; block < end; block += 64) {
        const char *bytes = block;
        if (end - block < 64) {
            // Blanks after the end: they open nothing, close nothing and escape nothing.
            std::memset(tail, ' ', sizeof tail);
            std::memcpy(tail, block, std::size_t(end - block));
            bytes = tail;
        }
        const __m128i chunk[4] = {_mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes)),
                                  _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes + 16)),
                                  _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes + 32)),
                                  _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes + 48))};
        // Left to right, each backslash escapes the byte after it, which then escapes nothing itself.
        std::uint64_t backslashes = bytesEqual(chunk, '\\');
        std::uint64_t escaped = 0;
        if (escapeCarried) {
            escaped = 1;
            backslashes &= ~std::uint64_t(1);
        }
        escapeCarried = false;
        while (backslashes) {
            const int at = __builtin_ctzll(backslashes);
            if (at == 63) {
                escapeCarried = true;
                break;
            }
            escaped |= std::uint64_t(1) << (at + 1);
            backslashes &= ~(std::uint64_t(3) << at);
        }
        // Inside a string from its opening quote up to, not including, its closing one.
        std::uint64_t inString = bytesEqual(chunk, '"') & ~escaped;
        inString ^= inString << 1;
        inString ^= inString << 2;
        inString ^= inString << 4;
        inString ^= inString << 8;
        inString ^= inString << 16;
        inString ^= inString << 32;
        inString ^= inStringCarried;
        inStringCarried = std::uint64_t(std::int64_t(inString) >> 63);
        // '[' and ']' differ from '{' and '}' in the bit 0x20 alone.
        const __m128i folded[4] = {_mm_or_si128(chunk[0], _mm_set1_epi8(0x20)), _mm_or_si128(chunk[1], _mm_set1_epi8(0x20)),
                                   _mm_or_si128(chunk[2], _mm_set1_epi8(0x20)), _mm_or_si128(chunk[3], _mm_set1_epi8(0x20))};
        const std::uint64_t opens = bytesEqual(folded, '{') & ~inString;
        std::uint64_t brackets = opens | (bytesEqual(folded, '}') & ~inString);
        while (brackets) {
            const int at = __builtin_ctzll(brackets);
            if (opens & (std::uint64_t(1) << at)) {
                ++depth;
            } else if (--depth == 0) {
                return block + at + 1;
            }
            brackets &= brackets - 1;
        }
    }
    return nullptr;
}

#endif

// Past the element that starts at p; nullptr when it does not end before the text does.
const char *elementEnd(const char *p, const char *end)
{
    if (*p == '"')
        return stringEnd(p, end);
    if (*p != '{' && *p != '[') {
        // A scalar runs to the next separator; the parser judges what it is.
        while (p < end && *p != ',' && *p != ']' && *p != '}' && !isJsonSpace(*p))
            ++p;
        return p;
    }
#if defined(__SSE2__)
    return containerEnd(p, end);
#else
    int depth = 0;
    while (p < end) {
        switch (*p) {
        case '"':
            p = stringEnd(p, end);
            if (!p)
                return nullptr;
            continue;
        case '{':
        case '[':
            ++depth;
            break;
        case '}':
        case ']':
            if (--depth == 0)
                return p + 1;
            break;
        default:
            break;
        }
        ++p;
    }
    return nullptr;
#endif
}

}  // namespace

const char *skipJsonSpace(const char *p, const char *end)
{
    while (p < end && isJsonSpace(*p))
        ++p;
    return p;
}

std::optional<JsonListBatches> splitJsonList(QByteArrayView text, qsizetype batchBytes)
{
    const char *const begin = text.data();
    const char *const end = begin + text.size();
    const char *p = skipJsonSpace(begin, end);
    if (p == end || *p != '[')
        return std::nullopt;
    p = skipJsonSpace(p + 1, end);
    JsonListBatches batches;
    if (p < end && *p == ']') {
        if (skipJsonSpace(p + 1, end) != end)
            return std::nullopt;
        return batches;
    }
    const char *batchStart = p;
    batches.firstElements.append(0);
    while (true) {
        if (p == end)
            return std::nullopt;
        const char *elementStop = elementEnd(p, end);
        if (!elementStop || elementStop == p)
            return std::nullopt;
        ++batches.elements;
        p = skipJsonSpace(elementStop, end);
        if (p == end)
            return std::nullopt;
        const bool last = *p == ']';
        if (!last && *p != ',')
            return std::nullopt;
        if (last || elementStop - batchStart >= batchBytes) {
            batches.slices.append({batchStart - begin, elementStop - batchStart});
            batchStart = nullptr;
        }
        if (last)
            return skipJsonSpace(p + 1, end) == end ? std::optional(batches) : std::nullopt;
        p = skipJsonSpace(p + 1, end);
        if (!batchStart) {
            batchStart = p;
            batches.firstElements.append(batches.elements);
        }
    }
}

qsizetype jsonListRunBytes()
{
    const qsizetype bytes = s_runBytesForTests.load();
    return bytes > 0 ? bytes : kRunBytes;
}

void setJsonListRunBytesForTests(qsizetype bytes)
{
    s_runBytesForTests.store(bytes);
}

}  // namespace velmora
