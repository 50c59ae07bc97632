#pragma once

// Mending a guide whose structure is sound but which XML refuses for one stray character: a control
// character XML forbids (an ESC byte in a description, "invalid char value 26") is dropped, and an "&" that
// starts no entity ("Tom & Jerry") reads as text. A named reference XML does not define reads as the HTML
// character of that name ("&nbsp;", "&eacute;"), else as text; one to a character XML forbids ("&#27;") is
// dropped. Comments, CDATA sections and processing instructions keep their "&" as they are. The mended
// bytes are made a slice at a time from the whole feed, so nothing is copied whole and every reference is
// judged with all its bytes in view; the work is linear in the feed.

#include <QByteArray>
#include <QByteArrayView>

#include <unordered_set>
#include <string>

namespace velmora {

class XmlMender
{
public:
    // How the feed's bytes are written: UTF-8, or one byte a character (ISO-8859-1, US-ASCII). Both keep
    // ASCII as it is, which is all the mending reads; only UTF-8 has the non-characters U+FFFE and U+FFFF.
    enum class Encoding { utf8, singleByte };

    XmlMender(QByteArrayView feed, Encoding encoding);

    // Appends the next mended bytes to out: at least atLeast of them, unless the feed ends first.
    void fill(QByteArray &out, qsizetype atLeast);
    [[nodiscard]] bool atEnd() const { return m_at == m_end; }
    // How many characters or references were dropped or rewritten so far.
    [[nodiscard]] qsizetype mends() const { return m_mends; }

    // Whether a mend starts at or before `offset` of the feed: the place where a reader gave up.
    [[nodiscard]] static bool mendsUpTo(QByteArrayView feed, Encoding encoding, qsizetype offset);

private:
    enum class State { content, comment, cdata, instruction, doctype };

    void content(QByteArray &out, qsizetype room);
    void reference(QByteArray &out);
    void markup(QByteArray &out);
    void untilEnd(QByteArray &out, qsizetype room, const char *terminator);
    void doctype(QByteArray &out);
    void declaredEntity();
    // Drops the forbidden character at m_at, if one is there; gives whether it did.
    bool droppedForbidden();
    void mended();

    const char *m_begin;
    const char *m_at;
    const char *m_end;
    Encoding m_encoding;
    State m_state = State::content;
    qsizetype m_mends = 0;
    qsizetype m_firstMend = -1;

    // The document type: where in it the reading is, and what it says of entities.
    bool m_inSubset = false;
    char m_quote = 0;
    bool m_inSubsetComment = false;
    bool m_inSubsetInstruction = false;
    // With an external subset (never read) or a parameter entity in the internal one, XML reads a reference
    // to an undeclared entity as skipped, not as an error: those are left as they stand.
    bool m_undeclaredSkipped = false;
    bool m_standalone = false;
    std::unordered_set<std::string> m_declared;
};

}  // namespace velmora
