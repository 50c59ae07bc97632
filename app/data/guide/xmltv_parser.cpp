#include "data/guide/xmltv_parser.h"

#include "data/entry_limit.h"
#include "data/guide/epg_index_data.h"
#include "data/guide/html_entities.h"
#include "data/guide/xml_declaration.h"
#include "data/guide/xml_mend.h"
#include "platform/utf8_repair.h"

#include <QChar>
#include <QDebug>
#include <QHash>

// The library is built with DTD support; the define makes its entity-bomb limits visible.
#ifndef XML_DTD
#define XML_DTD
#endif
#include <expat.h>

#include <cstring>
#include <limits>
#include <memory>
#include <vector>

// The feed is read as a stream of expat events straight from the bytes: real guides reach hundreds of
// megabytes, so there is no document tree and no UTF-16 copy. Only the text of the first title, desc and
// rating value of each programme is kept, appended to one arena that the finished index owns.

namespace velmora {

namespace {

// Legitimate feeds expand almost nothing; a higher ratio is an entity bomb.
constexpr float kMaxEntityAmplification = 4.0f;
// expat copies what it is given into a buffer of its own, so the feed goes in slices: a whole feed at
// once would be held twice.
constexpr qsizetype kParseChunk = qsizetype(1) << 16;
// Guides nest a few levels; far deeper is a feed built to exhaust the reader.
constexpr int kMaxElementDepth = 1024;
constexpr qsizetype kMaxArena = std::numeric_limits<quint32>::max();

// --- White space and times

// Length of the white-space character at s, or 0.
int spaceAt(const char *s, const char *end)
{
    const auto c = uchar(*s);
    if (c < 0x80)
        return (c == ' ' || (c >= '\t' && c <= '\r')) ? 1 : 0;
    int len = 0;
    char32_t cp = 0;
    if ((c & 0xE0) == 0xC0) {
        len = 2;
        cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        len = 3;
        cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        len = 4;
        cp = c & 0x07;
    } else {
        return 0;
    }
    if (end - s < len)
        return 0;
    for (int k = 1; k < len; ++k) {
        const auto cc = uchar(s[k]);
        if ((cc & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (cc & 0x3F);
    }
    return QChar::isSpace(cp) ? len : 0;
}

void trim(const char *&begin, const char *&end)
{
    while (begin < end) {
        const int n = spaceAt(begin, end);
        if (n == 0)
            break;
        begin += n;
    }
    while (end > begin) {
        const char *lead = end - 1;
        while (lead > begin && end - lead < 4 && (uchar(*lead) & 0xC0) == 0x80)
            --lead;
        const int n = spaceAt(lead, end);
        if (n == 0 || lead + n != end)
            break;
        end = lead;
    }
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

int digits(const char *s, int count)
{
    int value = 0;
    for (int i = 0; i < count; ++i)
        value = value * 10 + (s[i] - '0');
    return value;
}

qint64 daysFromCivil(int y, int m, int d)
{
    y -= m <= 2;
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    const int doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return qint64(era) * 146097 + doe - 719468;
}

int daysInMonth(int y, int m)
{
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return m == 2 && leap ? 29 : days[m - 1];
}

struct XmltvTime
{
    qint64 ms = 0;
    bool readable = false;
};

// "YYYYMMDDhhmmss", optional white space, optional "+hhmm" or "-hhmm"; nothing else. A value without an
// offset is UTC. Anything else, shorter XMLTV forms and out-of-range fields included, is unreadable.
XmltvTime parseXmltvTime(const char *begin, const char *end)
{
    trim(begin, end);
    if (end - begin < 14)
        return {};
    for (int i = 0; i < 14; ++i) {
        if (!isDigit(begin[i]))
            return {};
    }
    const char *p = begin + 14;
    while (p < end) {
        const int n = spaceAt(p, end);
        if (n == 0)
            break;
        p += n;
    }
    int offsetMinutes = 0;
    if (p < end) {
        if (end - p != 5 || (*p != '+' && *p != '-'))
            return {};
        for (int i = 1; i < 5; ++i) {
            if (!isDigit(p[i]))
                return {};
        }
        const int hours = digits(p + 1, 2);
        const int minutes = digits(p + 3, 2);
        if (hours > 23 || minutes > 59)
            return {};
        offsetMinutes = (hours * 60 + minutes) * (*p == '-' ? -1 : 1);
    } else if (p != begin + 14) {
        return {};  // white space with no offset after it cannot be: the value was trimmed
    }
    const int year = digits(begin, 4);
    const int month = digits(begin + 4, 2);
    const int day = digits(begin + 6, 2);
    const int hour = digits(begin + 8, 2);
    const int minute = digits(begin + 10, 2);
    const int second = digits(begin + 12, 2);
    if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) || hour > 23 || minute > 59
        || second > 59)
        return {};
    const qint64 seconds = daysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second
        - qint64(offsetMinutes) * 60;
    return {seconds * 1000, true};
}

// --- The reader

enum class Field : quint8 { Title, Desc, Rating };

struct OpenProgramme
{
    int depth = 0;
    bool kept = false;  // all of "channel", "start" and "stop" are there
    bool titleSeen = false;
    bool descSeen = false;
    bool ratingSeen = false;
    bool valueSeen = false;
    int ratingDepth = -1;  // depth of the first rating element while it is open
    EpgRow row;
};

struct Capture
{
    int depth = 0;
    Field field = Field::Title;
    std::size_t programme = 0;  // position in Reader::open
    qsizetype begin = 0;        // arena offset where its text starts
};

class Reader
{
public:
    explicit Reader(qsizetype feedSize)
        : m_text(feedSize + 4096)  // text is at most the feed's size unless entities expand it
    {
        // Capacity that is never written costs no memory.
        m_rows.reserve(std::size_t(feedSize / 200));  // real feeds hold a programme per 250 bytes or more
    }

    // The feed as it stands, in slices of it.
    bool read(QByteArrayView feed, bool reparseDeferral)
    {
        qsizetype pos = 0;
        return parse(reparseDeferral, [&](qsizetype atLeast) {
            const qsizetype n = std::min(atLeast, feed.size() - pos);
            const QByteArrayView slice = feed.sliced(pos, n);
            pos += n;
            return std::pair(slice, pos == feed.size());
        });
    }

    // The feed as the mender makes it, a slice at a time.
    bool read(XmlMender &mender, bool reparseDeferral)
    {
        QByteArray slice;
        return parse(reparseDeferral, [&](qsizetype atLeast) {
            slice.truncate(0);
            mender.fill(slice, atLeast);
            return std::pair(QByteArrayView(slice), mender.atEnd());
        });
    }

    // Whether expat found the feed not well-formed (rather than this reader refusing it), and where.
    [[nodiscard]] bool notWellFormed() const { return m_notWellFormedAt >= 0; }
    [[nodiscard]] qsizetype notWellFormedAt() const { return m_notWellFormedAt; }

private:
    // nextSlice(atLeast) gives the next bytes, at least that many unless the feed ends, and whether they are
    // its last.
    template <typename NextSlice>
    bool parse(bool reparseDeferral, NextSlice &&nextSlice)
    {
        std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> parser(XML_ParserCreate(nullptr),
                                                                             &XML_ParserFree);
        if (!parser)
            return false;
        m_parser = parser.get();
        XML_SetUserData(m_parser, this);
        XML_SetElementHandler(m_parser, &Reader::onStart, &Reader::onEnd);
        XML_SetSkippedEntityHandler(m_parser, &Reader::onSkippedEntity);
        // No external DTD or entity is ever fetched; internal entities are bounded.
        XML_SetParamEntityParsing(m_parser, XML_PARAM_ENTITY_PARSING_NEVER);
        XML_SetBillionLaughsAttackProtectionMaximumAmplification(m_parser, kMaxEntityAmplification);
#ifdef VELMORA_HAVE_EXPAT_REPARSE_DEFERRAL
        XML_SetReparseDeferralEnabled(m_parser, reparseDeferral ? XML_TRUE : XML_FALSE);
#else
        Q_UNUSED(reparseDeferral);
#endif

        bool last = false;
        do {
            // expat reads a token that is still open from its start again on every slice: a slice at least
            // as long as what is pending keeps a huge attribute, comment or text linear.
            const auto [slice, final] = nextSlice(std::max(kParseChunk, pendingBytes()));
            last = final;
            if (XML_Parse(m_parser, slice.data(), int(slice.size()), last) != XML_STATUS_OK) {
                if (!m_failed) {
                    m_notWellFormedAt = qsizetype(XML_GetCurrentByteIndex(m_parser));
                    m_failure = QStringLiteral("The guide is not well-formed XML (line %1, column %2): %3")
                                    .arg(XML_GetCurrentLineNumber(m_parser))
                                    .arg(XML_GetCurrentColumnNumber(m_parser))
                                    .arg(QString::fromUtf8(XML_ErrorString(XML_GetErrorCode(m_parser))));
                }
                return false;
            }
        } while (!last);
        return !m_failed;
    }

public:
    // What expat holds from the start of a token not yet complete.
    [[nodiscard]] qsizetype pendingBytes() const
    {
        int offset = 0;
        int size = 0;
        if (!XML_GetInputContext(m_parser, &offset, &size))
            return 0;
        return qsizetype(size) - qsizetype(offset);
    }

    // Why read() failed.
    [[nodiscard]] const QString &failure() const { return m_failure; }
    [[nodiscard]] bool tooManyProgrammes() const { return m_tooMany; }

    EpgIndex finish()
    {
        auto data = std::make_shared<EpgIndexData>(
            finishEpgIndexData(std::move(m_text), std::move(m_rows), std::move(m_channelIds)));
        return EpgIndex(std::move(data));
    }

private:
    // expat is C: nothing may unwind through it.
    template <typename Work>
    static void guarded(void *self, Work &&work)
    {
        auto *reader = static_cast<Reader *>(self);
        if (reader->m_failed)
            return;
        try {
            work(*reader);
        } catch (...) {
            reader->fail(QStringLiteral("The guide could not be read"));
        }
    }

    static void XMLCALL onStart(void *self, const XML_Char *name, const XML_Char **attributes)
    {
        guarded(self, [&](Reader &r) { r.start(name, attributes); });
    }
    static void XMLCALL onEnd(void *self, const XML_Char *)
    {
        guarded(self, [&](Reader &r) { r.end(); });
    }
    static void XMLCALL onText(void *self, const XML_Char *text, int size)
    {
        guarded(self, [&](Reader &r) { r.text(text, size); });
    }
    static void XMLCALL onSkippedEntity(void *self, const XML_Char *name, int isParameterEntity)
    {
        if (!isParameterEntity)
            guarded(self, [&](Reader &r) { r.skippedEntity(name); });
    }

    void fail(QString why)
    {
        m_failed = true;
        m_failure = std::move(why);
        XML_StopParser(m_parser, XML_FALSE);
    }

    QString where() const
    {
        return QStringLiteral("line %1, column %2")
            .arg(XML_GetCurrentLineNumber(m_parser))
            .arg(XML_GetCurrentColumnNumber(m_parser));
    }

    void start(const char *name, const char **attributes)
    {
        const int depth = ++m_depth;
        if (depth > kMaxElementDepth) {
            fail(QStringLiteral("The guide nests its elements more than %1 deep (%2)").arg(kMaxElementDepth).arg(where()));
            return;
        }
        if (std::strcmp(name, "programme") == 0) {
            // Each open programme holds a record until it closes: nesting them is no guide, only a cost.
            if (!m_open.empty()) {
                fail(QStringLiteral("The guide has a programme inside another programme (%1)").arg(where()));
                return;
            }
            startProgramme(depth, attributes);
            return;
        }
        if (m_open.empty())
            return;
        OpenProgramme &p = m_open.back();
        if (!p.kept)
            return;
        if (depth == p.depth + 1) {
            if (!p.titleSeen && std::strcmp(name, "title") == 0) {
                p.titleSeen = true;
                beginCapture(depth, Field::Title);
            } else if (!p.descSeen && std::strcmp(name, "desc") == 0) {
                p.descSeen = true;
                beginCapture(depth, Field::Desc);
            } else if (!p.ratingSeen && std::strcmp(name, "rating") == 0) {
                p.ratingSeen = true;
                p.ratingDepth = depth;
            }
        } else if (p.ratingDepth >= 0 && depth == p.ratingDepth + 1 && !p.valueSeen
                   && std::strcmp(name, "value") == 0) {
            p.valueSeen = true;
            beginCapture(depth, Field::Rating);
        }
    }

    void startProgramme(int depth, const char **attributes)
    {
        const char *channel = nullptr;
        const char *start = nullptr;
        const char *stop = nullptr;
        for (const char **a = attributes; *a; a += 2) {
            if (std::strcmp(a[0], "channel") == 0)
                channel = a[1];
            else if (std::strcmp(a[0], "start") == 0)
                start = a[1];
            else if (std::strcmp(a[0], "stop") == 0)
                stop = a[1];
        }
        OpenProgramme p;
        p.depth = depth;
        p.kept = channel && start && stop;
        if (p.kept) {
            p.row.channel = channelFor(channel);
            const XmltvTime startTime = parseXmltvTime(start, start + std::strlen(start));
            const XmltvTime stopTime = parseXmltvTime(stop, stop + std::strlen(stop));
            p.row.startMs = startTime.ms;
            p.row.stopMs = stopTime.ms;
            p.row.flags = quint8((startTime.readable ? 0 : EpgRow::StartUnreadable)
                                 | (stopTime.readable ? 0 : EpgRow::StopUnreadable));
        }
        m_open.push_back(p);
    }

    // Feeds list a channel's programmes together, so the last channel nearly always matches.
    quint32 channelFor(const char *id)
    {
        const auto size = qsizetype(std::strlen(id));
        if (m_lastChannel < m_channelKeys.size() && m_channelKeys[m_lastChannel].size() == size
            && std::memcmp(m_channelKeys[m_lastChannel].constData(), id, std::size_t(size)) == 0)
            return m_lastChannel;
        const auto found = m_channelByKey.constFind(QByteArray::fromRawData(id, size));
        if (found != m_channelByKey.cend()) {
            m_lastChannel = *found;
            return m_lastChannel;
        }
        const auto index = quint32(m_channelKeys.size());
        QByteArray key(id, size);
        m_channelByKey.insert(key, index);
        m_channelKeys.push_back(key);
        m_channelIds.push_back(QString::fromUtf8(key));
        m_lastChannel = index;
        return index;
    }

    void beginCapture(int depth, Field field)
    {
        if (m_captures.empty()) {
            m_nestedCaptures = false;
            XML_SetCharacterDataHandler(m_parser, &Reader::onText);
        } else {
            m_nestedCaptures = true;
        }
        m_captures.push_back(Capture{depth, field, m_open.size() - 1, m_text.size()});
    }

    void text(const char *text, int size)
    {
        if (m_text.size() + size > kMaxArena) {
            fail(QStringLiteral("The guide's text is larger than 4 GB"));
            return;
        }
        m_text.append(text, size);
    }

    // A reference to an entity no declaration that was read names: with an external subset XML skips it.
    // An HTML character name is read as that character, as the mending reads it where the reference would
    // be an error.
    void skippedEntity(const char *name)
    {
        if (m_captures.empty())
            return;
        const char32_t c = htmlNamedCharacter(name);
        if (!c)
            return;
        const QByteArray utf8 = QString::fromUcs4(&c, 1).toUtf8();
        text(utf8.constData(), int(utf8.size()));
    }

    void end()
    {
        const int depth = m_depth--;
        if (!m_captures.empty() && m_captures.back().depth == depth)
            endCapture();
        if (m_open.empty())
            return;
        OpenProgramme &p = m_open.back();
        if (p.ratingDepth == depth)
            p.ratingDepth = -1;
        if (p.depth == depth) {
            if (p.kept) {
                if (m_rows.size() >= std::size_t(kMaxGuideProgrammes)) {
                    m_tooMany = true;
                    fail({});
                    return;
                }
                m_rows.push_back(p.row);
            }
            m_open.pop_back();
        }
    }

    void endCapture()
    {
        const Capture capture = m_captures.back();
        m_captures.pop_back();
        const char *arena = m_text.constData();
        const char *begin = arena + capture.begin;
        const char *end = arena + m_text.size();
        trim(begin, end);
        EpgTextRef ref{quint32(begin - arena), quint32(end - begin)};
        if (m_captures.empty()) {
            XML_SetCharacterDataHandler(m_parser, nullptr);
            // With no other capture pointing into it, the text can drop its surrounding white space.
            if (!m_nestedCaptures) {
                const auto size = qsizetype(ref.size);
                if (size > 0 && ref.at != quint32(capture.begin))
                    std::memmove(m_text.data() + capture.begin, m_text.constData() + ref.at, std::size_t(size));
                m_text.truncate(capture.begin + size);
                ref.at = quint32(capture.begin);
            }
        }
        if (ref.size == 0)
            ref.at = 0;
        EpgRow &row = m_open[capture.programme].row;
        switch (capture.field) {
        case Field::Title: row.title = ref; break;
        case Field::Desc: row.desc = ref; break;
        case Field::Rating: row.rating = ref; break;
        }
    }

    XML_Parser m_parser = nullptr;
    bool m_failed = false;
    qsizetype m_notWellFormedAt = -1;
    bool m_tooMany = false;
    QString m_failure;
    int m_depth = 0;
    bool m_nestedCaptures = false;
    std::vector<OpenProgramme> m_open;
    std::vector<Capture> m_captures;

    EpgTextArena m_text;
    std::vector<EpgRow> m_rows;
    QHash<QByteArray, quint32> m_channelByKey;
    std::vector<QByteArray> m_channelKeys;
    std::vector<QString> m_channelIds;
    quint32 m_lastChannel = 0;
};

}  // namespace

namespace {

enum class FeedEncoding { utf8, singleByte, other };

// How the feed's bytes are meant: a byte-order mark of UTF-16, else the encoding its declaration names,
// else UTF-8.
FeedEncoding encodingOf(QByteArrayView feed)
{
    if (feed.startsWith("\xFE\xFF") || feed.startsWith("\xFF\xFE") || feed.startsWith(QByteArrayView("\0<", 2))
        || feed.startsWith(QByteArrayView("<\0", 2)))
        return FeedEncoding::other;
    const std::optional<QByteArrayView> declared = xmlDeclarationValue(feed, "encoding");
    if (!declared)
        return FeedEncoding::utf8;
    const QByteArray name = declared->toByteArray().toLower();
    if (name.startsWith("utf-8") || name.startsWith("utf8"))
        return FeedEncoding::utf8;
    // The one-byte encodings expat decodes by itself.
    if (name == "iso-8859-1" || name.startsWith("us-ascii"))
        return FeedEncoding::singleByte;
    return FeedEncoding::other;
}

[[noreturn]] void failWith(const Reader &reader)
{
    if (reader.tooManyProgrammes())
        throw TooManyEntries(QStringLiteral("The guide"), kMaxGuideProgrammes, QStringLiteral("programmes"));
    throw Exception(reader.failure(), Recovery::Permanent);
}

EpgIndex readFeed(QByteArrayView feed, bool reparseDeferral)
{
    const FeedEncoding encoding = encodingOf(feed);
    // One bad byte in a title must not cost the whole guide; other encodings are expat's to decode.
    QByteArray repaired;
    if (encoding == FeedEncoding::utf8) {
        repaired = QByteArray::fromRawData(feed.data(), feed.size());
        if (const qsizetype replaced = repairUtf8(repaired)) {
            qWarning("guide: %lld invalid UTF-8 sequences replaced", static_cast<long long>(replaced));
            feed = repaired;
        }
    }
    const auto mendEncoding =
        encoding == FeedEncoding::utf8 ? XmlMender::Encoding::utf8 : XmlMender::Encoding::singleByte;
    {
        Reader reader(feed.size());
        if (reader.read(feed, reparseDeferral))
            return reader.finish();
        // Nor must one stray character: a feed that XML refuses where a mend would go is read again, mended.
        // A well-formed feed pays nothing for it, and one broken in its structure fails as it did.
        if (!reader.notWellFormed() || encoding == FeedEncoding::other
            || !XmlMender::mendsUpTo(feed, mendEncoding, reader.notWellFormedAt()))
            failWith(reader);
    }
    XmlMender mender(feed, mendEncoding);
    Reader reader(feed.size());
    if (!reader.read(mender, reparseDeferral))
        failWith(reader);
    qWarning("guide: %lld stray characters mended", static_cast<long long>(mender.mends()));
    return reader.finish();
}

}  // namespace

EpgIndex readXmltv(QByteArrayView feed)
{
    return readFeed(feed, true);
}

EpgIndex readXmltvWithoutReparseDeferral(QByteArrayView feed)
{
    return readFeed(feed, false);
}

EpgIndex parseXmltv(QByteArrayView feed)
{
    try {
        return readXmltv(feed);
    } catch (const Exception &) {
        return EpgIndex::empty();
    }
}

}  // namespace velmora
