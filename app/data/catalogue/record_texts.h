#pragma once

// The texts of one catalogue record made in one allocation. Each text is a QString that shares the one
// buffer and ends with a '\0' of its own, as every text does: a list of hundreds of thousands of records
// then costs one allocation and one header per record, not one per text, and its memory is touched once.
// A change to any of the texts copies that text out first, as for any shared text.

#include <QString>
#include <QStringView>

#include <string_view>

namespace velmora {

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
};

}  // namespace velmora
