#include "data/live/utf8_trim.h"

namespace velmora {

namespace {

using Byte = unsigned char;

bool isMultiByteSpace(Byte b0, Byte b1)
{
    return b0 == 0xC2 && (b1 == 0x85 || b1 == 0xA0);
}

bool isMultiByteSpace(Byte b0, Byte b1, Byte b2)
{
    switch (b0) {
    case 0xE1:
        return b1 == 0x9A && b2 == 0x80;
    case 0xE2:
        if (b1 == 0x80)
            return b2 <= 0x8A ? b2 >= 0x80 : (b2 == 0xA8 || b2 == 0xA9 || b2 == 0xAF);
        return b1 == 0x81 && b2 == 0x9F;
    case 0xE3:
        return b1 == 0x80 && b2 == 0x80;
    case 0xEF:
        return b1 == 0xBB && b2 == 0xBF;
    default:
        return false;
    }
}

bool isAsciiSpace(Byte b)
{
    return b == ' ' || (b >= 0x09 && b <= 0x0D);
}

// Length of the white-space character at the start of [p, end), or 0.
qsizetype leadingSpace(const Byte *p, const Byte *end)
{
    const qsizetype left = end - p;
    if (isAsciiSpace(p[0]))
        return 1;
    if (p[0] < 0xC2)
        return 0;
    if (left >= 2 && isMultiByteSpace(p[0], p[1]))
        return 2;
    if (left >= 3 && isMultiByteSpace(p[0], p[1], p[2]))
        return 3;
    return 0;
}

// Length of the white-space character that ends [begin, end), or 0.
qsizetype trailingSpace(const Byte *begin, const Byte *end)
{
    const qsizetype left = end - begin;
    const Byte last = end[-1];
    if (isAsciiSpace(last))
        return 1;
    if (last < 0x80)
        return 0;
    if (left >= 2 && isMultiByteSpace(end[-2], last))
        return 2;
    if (left >= 3 && isMultiByteSpace(end[-3], end[-2], last))
        return 3;
    return 0;
}

}  // namespace

QByteArrayView trimUtf8(QByteArrayView text)
{
    const Byte *begin = reinterpret_cast<const Byte *>(text.data());
    const Byte *end = begin + text.size();
    while (begin < end) {
        const qsizetype n = leadingSpace(begin, end);
        if (n == 0)
            break;
        begin += n;
    }
    while (begin < end) {
        const qsizetype n = trailingSpace(begin, end);
        if (n == 0)
            break;
        end -= n;
    }
    return QByteArrayView(reinterpret_cast<const char *>(begin), end - begin);
}

}  // namespace velmora
