#include "platform/utf8_repair.h"

#include <simdjson.h>

namespace velmora {

namespace {

// The length of the well-formed sequence at p, or the length of its maximal ill-formed start (at least 1)
// negated.
qsizetype sequenceAt(const uchar *p, const uchar *end)
{
    const uchar lead = *p;
    if (lead < 0x80)
        return 1;
    int length = 0;
    uchar low = 0x80;
    uchar high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;  // nothing past U+10FFFF
    } else {
        return -1;
    }
    qsizetype at = 1;
    for (; at < length; ++at) {
        if (p + at >= end)
            return -at;
        const uchar c = p[at];
        const uchar min = at == 1 ? low : 0x80;
        const uchar max = at == 1 ? high : 0xBF;
        if (c < min || c > max)
            return -at;
    }
    return length;
}

}  // namespace

qsizetype repairUtf8(QByteArray &text)
{
    if (simdjson::validate_utf8(text.constData(), std::size_t(text.size())))
        return 0;
    static constexpr char kReplacement[] = "\xEF\xBF\xBD";
    QByteArray repaired;
    repaired.reserve(text.size() + text.size() / 16 + 3);
    const auto *p = reinterpret_cast<const uchar *>(text.constData());
    const auto *const end = p + text.size();
    const auto *run = p;
    qsizetype replaced = 0;
    while (p < end) {
        const qsizetype length = sequenceAt(p, end);
        if (length > 0) {
            p += length;
            continue;
        }
        repaired.append(reinterpret_cast<const char *>(run), p - run);
        repaired.append(kReplacement, 3);
        ++replaced;
        p += -length;
        run = p;
    }
    repaired.append(reinterpret_cast<const char *>(run), end - run);
    text = std::move(repaired);
    return replaced;
}

}  // namespace velmora
