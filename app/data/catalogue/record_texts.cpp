#include "data/catalogue/record_texts.h"

#include "data/catalogue/record_pages.h"

#include <QStringDecoder>

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace velmora {

namespace {

// Whether every byte is below 0x80; 16 at a time where SSE2 (baseline x86-64) is there.
bool isAscii(std::string_view bytes)
{
    std::size_t at = 0;
#if defined(__SSE2__)
    for (; at + 16 <= bytes.size(); at += 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes.data() + at));
        if (_mm_movemask_epi8(chunk) != 0)
            return false;
    }
#endif
    unsigned char seen = 0;
    for (; at < bytes.size(); ++at)
        seen |= static_cast<unsigned char>(bytes[at]);
    return seen < 0x80;
}

// A chunk's pages mapped at once, on huge pages where the system gives them: hints either way.
void prepareChunkPages(const QString &chunk)
{
    const auto bytes = std::size_t(chunk.size()) * sizeof(QChar);
    adviseHugePages(chunk.constData(), bytes);
    faultInPages(chunk.constData(), bytes);
}

}  // namespace

TextChunks::TextChunks(qsizetype expectedChars)
    : m_expected(expectedChars)
{
}

TextChunks::~TextChunks()
{
    // Nothing reads past the texts taken; a text that grows in place later gets fresh pages there.
    if (m_used < m_chunk.size())
        releasePages(m_chunk.constData() + m_used, std::size_t(m_chunk.size() - m_used) * sizeof(QChar));
}

qsizetype TextChunks::nextChunkChars(qsizetype room)
{
    // Past the expected size, each chunk is an eighth of what was made: a few more, none far too big.
    const qsizetype left = std::max({m_expected - m_made, m_made / 8, kMinChunkChars});
    const qsizetype chars = std::max(room, std::min(left, kMaxChunkChars));
    m_made += chars;
    return chars;
}

RecordTexts::RecordTexts(qsizetype room)
    : m_buffer(room, Qt::Uninitialized)
    , m_out(m_buffer.data())
{
}

RecordTexts::RecordTexts(qsizetype room, TextChunks &chunks)
    : m_chunks(&chunks)
{
    if (chunks.m_chunk.size() - chunks.m_used < room) {
        chunks.m_chunk = QString(chunks.nextChunkChars(room), Qt::Uninitialized);
        chunks.m_used = 0;
        prepareChunkPages(chunks.m_chunk);
    }
    m_buffer = chunks.m_chunk;
    // Written where no text taken so far lies, so the sharing never shows: no detach.
    m_out = const_cast<QChar *>(m_buffer.constData()) + chunks.m_used;
    m_textStart = chunks.m_used;
}

RecordTexts::~RecordTexts()
{
    if (m_chunks)
        m_chunks->m_used = m_out - m_buffer.constData();
}

void RecordTexts::append(QStringView text)
{
    if (text.isEmpty())
        return;  // a null text has no characters to copy, nor a place to copy them from
    Q_ASSERT(m_out + text.size() < m_buffer.constData() + m_buffer.size() + 1);
    std::memcpy(static_cast<void *>(m_out), text.data(), std::size_t(text.size()) * sizeof(QChar));
    m_out += text.size();
}

void RecordTexts::appendLatin1(std::string_view latin1)
{
    Q_ASSERT(m_out + qsizetype(latin1.size()) < m_buffer.constData() + m_buffer.size() + 1);
    std::size_t at = 0;
#if defined(__SSE2__)
    // Each byte widened to its UTF-16 unit, 16 at a time.
    const __m128i zero = _mm_setzero_si128();
    for (; at + 16 <= latin1.size(); at += 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(latin1.data() + at));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(m_out), _mm_unpacklo_epi8(chunk, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(m_out + 8), _mm_unpackhi_epi8(chunk, zero));
        m_out += 16;
    }
#endif
    for (; at < latin1.size(); ++at)
        *m_out++ = QLatin1Char(latin1[at]);
}

void RecordTexts::appendUtf8(std::string_view utf8)
{
    Q_ASSERT(m_out + qsizetype(utf8.size()) < m_buffer.constData() + m_buffer.size() + 1);
    // Most titles and addresses are ASCII, which widens as it is; the rest is decoded.
    if (isAscii(utf8)) {
        appendLatin1(utf8);
        return;
    }
    // As QString::fromUtf8 decodes: a leading byte order mark is dropped, bad bytes become replacement
    // characters.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    m_out = decoder.appendToBuffer(m_out, QByteArrayView(utf8.data(), qsizetype(utf8.size())));
}

RecordTexts::Place RecordTexts::finishText()
{
    Q_ASSERT(m_out < m_buffer.constData() + m_buffer.size() + 1);
    const qsizetype end = m_out - m_buffer.constData();
    *m_out++ = QChar(u'\0');
    const Place place{m_textStart, end - m_textStart};
    m_textStart = end + 1;
    return place;
}

RecordTexts::Place RecordTexts::add(QStringView text)
{
    append(text);
    return finishText();
}

RecordTexts::Place RecordTexts::addLatin1(std::string_view latin1)
{
    appendLatin1(latin1);
    return finishText();
}

RecordTexts::Place RecordTexts::addUtf8(std::string_view utf8)
{
    appendUtf8(utf8);
    return finishText();
}

QString RecordTexts::text(Place place) const
{
    QString shared = m_buffer;
    QString::DataPointer &data = shared.data_ptr();
    data.setBegin(data.data() + place.offset);
    data.size = place.length;
    return shared;
}

}  // namespace velmora
