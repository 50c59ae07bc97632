#include "data/guide/xml_mend.h"

#include "data/guide/html_entities.h"
#include "data/guide/xml_declaration.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

namespace velmora {

namespace {

constexpr bool isForbiddenControl(uchar c)
{
    return c < 0x20 && c != '\t' && c != '\n' && c != '\r';
}

// The characters XML 1.0 allows, by reference as much as written out.
constexpr bool isXmlCharacter(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
        || (c >= 0x10000 && c <= 0x10FFFF);
}

// Bytes of content that need a look: controls XML forbids, "&", "<" and, in UTF-8, the lead byte that
// U+FFFE and U+FFFF begin with.
constexpr std::array<bool, 256> contentStops(bool utf8)
{
    std::array<bool, 256> stops{};
    for (int c = 0; c < 256; ++c)
        stops[std::size_t(c)] = isForbiddenControl(uchar(c)) || c == '&' || c == '<' || (utf8 && c == 0xEF);
    return stops;
}
constexpr std::array<bool, 256> kUtf8ContentStops = contentStops(true);
constexpr std::array<bool, 256> kSingleByteContentStops = contentStops(false);

// Names as XML spells them, near enough: any byte past ASCII counts as a letter.
constexpr bool isNameStart(uchar c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || c >= 0x80;
}

constexpr bool isNameByte(uchar c)
{
    return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

constexpr bool isXmlSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

int digitValue(char c, bool hex)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (!hex)
        return -1;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool isPredefined(std::string_view name)
{
    return name == "amp" || name == "lt" || name == "gt" || name == "quot" || name == "apos";
}

bool startsWith(const char *at, const char *end, std::string_view text)
{
    return std::size_t(end - at) >= text.size() && std::memcmp(at, text.data(), text.size()) == 0;
}

// Whether the XML declaration says standalone="yes": then an undeclared entity is an error even with an
// external subset.
bool declaresStandalone(QByteArrayView feed)
{
    return xmlDeclarationValue(feed, "standalone") == QByteArrayView("yes");
}

}  // namespace

XmlMender::XmlMender(QByteArrayView feed, Encoding encoding)
    : m_begin(feed.data())
    , m_at(feed.data())
    , m_end(feed.data() + feed.size())
    , m_encoding(encoding)
    , m_standalone(declaresStandalone(feed))
{
}

bool XmlMender::mendsUpTo(QByteArrayView feed, Encoding encoding, qsizetype offset)
{
    XmlMender mender(feed, encoding);
    QByteArray scratch;
    while (!mender.atEnd() && mender.m_firstMend < 0 && mender.m_at - mender.m_begin <= offset) {
        scratch.truncate(0);
        mender.fill(scratch, qsizetype(1) << 14);
    }
    return mender.m_firstMend >= 0 && mender.m_firstMend <= offset;
}

void XmlMender::fill(QByteArray &out, qsizetype atLeast)
{
    const qsizetype target = out.size() + atLeast;
    while (m_at < m_end && out.size() < target) {
        const qsizetype room = target - out.size();
        switch (m_state) {
        case State::content: content(out, room); break;
        case State::comment: untilEnd(out, room, "-->"); break;
        case State::cdata: untilEnd(out, room, "]]>"); break;
        case State::instruction: untilEnd(out, room, "?>"); break;
        case State::doctype: doctype(out); break;
        }
    }
}

void XmlMender::mended()
{
    if (m_firstMend < 0)
        m_firstMend = m_at - m_begin;
    ++m_mends;
}

bool XmlMender::droppedForbidden()
{
    const auto c = uchar(*m_at);
    if (isForbiddenControl(c)) {
        mended();
        ++m_at;
        return true;
    }
    // U+FFFE and U+FFFF are no characters.
    if (m_encoding == Encoding::utf8 && c == 0xEF && m_end - m_at >= 3 && uchar(m_at[1]) == 0xBF
        && (uchar(m_at[2]) == 0xBE || uchar(m_at[2]) == 0xBF)) {
        mended();
        m_at += 3;
        return true;
    }
    return false;
}

void XmlMender::content(QByteArray &out, qsizetype room)
{
    const std::array<bool, 256> &stops = m_encoding == Encoding::utf8 ? kUtf8ContentStops : kSingleByteContentStops;
    const char *limit = m_at + std::min<qsizetype>(room, m_end - m_at);
    const char *run = m_at;
    while (run < limit && !stops[uchar(*run)])
        ++run;
    out.append(m_at, run - m_at);
    m_at = run;
    if (m_at == limit || droppedForbidden())
        return;
    if (*m_at == '&')
        reference(out);
    else if (*m_at == '<')
        markup(out);
    else
        out.append(*m_at++);
}

void XmlMender::reference(QByteArray &out)
{
    const char *p = m_at + 1;
    if (p < m_end && *p == '#') {
        const bool hex = ++p < m_end && *p == 'x';
        if (hex)
            ++p;
        const char *digits = p;
        char32_t value = 0;
        for (int digit; p < m_end && (digit = digitValue(*p, hex)) >= 0; ++p)
            value = std::min<char32_t>(value * (hex ? 16 : 10) + char32_t(digit), 0x110000);
        if (p > digits && p < m_end && *p == ';') {
            // A reference to a character XML forbids goes as the character itself would.
            if (isXmlCharacter(value))
                out.append(m_at, p + 1 - m_at);
            else
                mended();
            m_at = p + 1;
            return;
        }
    } else if (p < m_end && isNameStart(uchar(*p))) {
        const char *name = p;
        while (p < m_end && isNameByte(uchar(*p)))
            ++p;
        if (p < m_end && *p == ';') {
            const std::string_view entity(name, std::size_t(p - name));
            if (isPredefined(entity) || (m_undeclaredSkipped && !m_standalone)
                || m_declared.count(std::string(entity)) > 0) {
                out.append(m_at, p + 1 - m_at);
                m_at = p + 1;
                return;
            }
            mended();
            // Written as a character reference, which reads the same in every encoding.
            if (const char32_t character = htmlNamedCharacter(entity)) {
                out += "&#x" + QByteArray::number(uint(character), 16) + ';';
                m_at = p + 1;
                return;
            }
            // An unknown name reads as written: the "&" below, then the name as text.
            out += "&amp;";
            ++m_at;
            return;
        }
    }
    mended();
    out += "&amp;";
    ++m_at;
}

void XmlMender::markup(QByteArray &out)
{
    const auto opens = [&](std::string_view text, State state) {
        if (!startsWith(m_at, m_end, text))
            return false;
        out.append(m_at, qsizetype(text.size()));
        m_at += text.size();
        m_state = state;
        return true;
    };
    if (opens("<!--", State::comment) || opens("<![CDATA[", State::cdata) || opens("<?", State::instruction))
        return;
    if (opens("<!DOCTYPE", State::doctype)) {
        m_inSubset = false;
        m_quote = 0;
        return;
    }
    out.append(*m_at++);
}

void XmlMender::untilEnd(QByteArray &out, qsizetype room, const char *terminator)
{
    const std::string_view end(terminator);
    const char *limit = m_at + std::min<qsizetype>(room, m_end - m_at);
    const char *run = m_at;
    while (run < limit && !isForbiddenControl(uchar(*run)) && uchar(*run) != 0xEF && *run != end.front())
        ++run;
    out.append(m_at, run - m_at);
    m_at = run;
    if (m_at == limit || droppedForbidden())
        return;
    if (startsWith(m_at, m_end, end)) {
        out.append(m_at, qsizetype(end.size()));
        m_at += end.size();
        m_state = State::content;
        return;
    }
    out.append(*m_at++);
}

// The document type is short: it is read a byte at a time, its quotes, comments and instructions kept
// apart, for the entities it declares and whether it names an external subset.
void XmlMender::doctype(QByteArray &out)
{
    if (droppedForbidden())
        return;
    const char c = *m_at;
    const auto take = [&](std::string_view text) {
        if (!startsWith(m_at, m_end, text))
            return false;
        out.append(m_at, qsizetype(text.size()));
        m_at += text.size();
        return true;
    };
    if (m_quote) {
        if (c == m_quote)
            m_quote = 0;
    } else if (m_inSubsetComment) {
        if (take("-->")) {
            m_inSubsetComment = false;
            return;
        }
    } else if (m_inSubsetInstruction) {
        if (take("?>")) {
            m_inSubsetInstruction = false;
            return;
        }
    } else if (m_inSubset) {
        if (take("<!--")) {
            m_inSubsetComment = true;
            return;
        }
        if (take("<?")) {
            m_inSubsetInstruction = true;
            return;
        }
        if (take("<!ENTITY")) {
            declaredEntity();
            return;
        }
        if (c == '"' || c == '\'')
            m_quote = c;
        else if (c == ']')
            m_inSubset = false;
        else if (c == '%' && m_at + 1 < m_end && isNameStart(uchar(m_at[1])))
            m_undeclaredSkipped = true;
    } else if (c == '"' || c == '\'') {
        m_quote = c;
    } else if (c == '[') {
        m_inSubset = true;
    } else if (c == '>') {
        m_state = State::content;
    } else if (startsWith(m_at, m_end, "SYSTEM") || startsWith(m_at, m_end, "PUBLIC")) {
        m_undeclaredSkipped = true;
    }
    out.append(*m_at++);
}

// Right after "<!ENTITY": the name of a general entity the subset declares. The bytes stay to be copied.
void XmlMender::declaredEntity()
{
    const char *p = m_at;
    while (p < m_end && isXmlSpace(*p))
        ++p;
    if (p < m_end && *p == '%')
        return;
    const char *name = p;
    while (p < m_end && isNameByte(uchar(*p)))
        ++p;
    if (p > name)
        m_declared.emplace(name, std::size_t(p - name));
}

}  // namespace velmora
