#pragma once

// The texts of one catalogue record made in one allocation. Each text is a QString that shares the one
// buffer and ends with a '\0' of its own, as every text does: a list of hundreds of thousands of records
// then costs one allocation and one header per record, not one per text, and its memory is touched once.
// A change to any of the texts copies that text out first, as for any shared text.

#include <QString>
#include <QStringView>

#include <string_view>

namespace velmora {

// Buffers that the texts of many records of one list are cut from, one record after another: a list of tens
// of thousands of records then touches fresh memory a few big buffers at a time, on huge pages and faulted
// in together, instead of one small allocation per record, each faulting in its own pages. A record's texts
// keep their buffer alive, so a chunk is bounded: one record kept from a dropped list holds at most that.
// One list's reading uses one, on one thread.
class TextChunks
{
public:
    // expectedChars: about what the list's texts take, so that a short list gets a buffer to its size.
    explicit TextChunks(qsizetype expectedChars);
    TextChunks(const TextChunks &) = delete;
    TextChunks &operator=(const TextChunks &) = delete;
    // Gives the pages of the last chunk that no text took back to the system.
    ~TextChunks();

private:
    friend class RecordTexts;
    static constexpr qsizetype kMinChunkChars = qsizetype(16) << 10;  // 32 KB
    static constexpr qsizetype kMaxChunkChars = qsizetype(2) << 20;  // 4 MB

    [[nodiscard]] qsizetype nextChunkChars(qsizetype room);

    QString m_chunk;
    qsizetype m_used = 0;
    qsizetype m_expected = 0;
    qsizetype m_made = 0;
};

class RecordTexts
{
public:
    // Where a text lies in the buffer.
    struct Place
    {
        qsizetype offset = 0;
        qsizetype length = 0;

        // The text from `skip` on: an id's native id at its end shares the id's characters.
        [[nodiscard]] Place from(qsizetype skip) const { return {offset + skip, length - skip}; }
    };

    // room: at least the UTF-16 length of every text to add (a UTF-8 text is never longer in UTF-16 than
    // its bytes), plus one per text.
    explicit RecordTexts(qsizetype room);
    // The texts cut from chunks, which must outlive this.
    RecordTexts(qsizetype room, TextChunks &chunks);
    RecordTexts(const RecordTexts &) = delete;
    RecordTexts &operator=(const RecordTexts &) = delete;
    ~RecordTexts();

    // Texts are all added before any is taken: once taken, the buffer is shared.
    Place add(QStringView text);
    Place addLatin1(std::string_view latin1);
    Place addUtf8(std::string_view utf8);
    // Several pieces as one text.
    void append(QStringView text);
    void appendLatin1(std::string_view latin1);
    void appendUtf8(std::string_view utf8);
    Place finishText();

    [[nodiscard]] QString text(Place place) const;

private:
    QString m_buffer;
    QChar *m_out = nullptr;
    qsizetype m_textStart = 0;
    TextChunks *m_chunks = nullptr;
};

}  // namespace velmora
