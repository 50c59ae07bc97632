#include "data/live/json_list_batches.h"

#include <cstring>

namespace velmora {

namespace {

bool isJsonSpace(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

const char *skipSpace(const char *p, const char *end)
{
    while (p < end && isJsonSpace(*p))
        ++p;
    return p;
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
}

}  // namespace

std::optional<JsonListBatches> splitJsonList(QByteArrayView text, qsizetype batchBytes)
{
    const char *const begin = text.data();
    const char *const end = begin + text.size();
    const char *p = skipSpace(begin, end);
    if (p == end || *p != '[')
        return std::nullopt;
    p = skipSpace(p + 1, end);
    JsonListBatches batches;
    if (p < end && *p == ']') {
        if (skipSpace(p + 1, end) != end)
            return std::nullopt;
        return batches;
    }
    const char *batchStart = p;
    while (true) {
        if (p == end)
            return std::nullopt;
        const char *elementStop = elementEnd(p, end);
        if (!elementStop || elementStop == p)
            return std::nullopt;
        ++batches.elements;
        p = skipSpace(elementStop, end);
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
            return skipSpace(p + 1, end) == end ? std::optional(batches) : std::nullopt;
        p = skipSpace(p + 1, end);
        if (!batchStart)
            batchStart = p;
    }
}

}  // namespace velmora
