#include "data/live/m3u_parser.h"

#include "data/live/utf8_trim.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>

namespace velmora {

namespace {

// The attribute pattern is ([\w-]+)="([^"]*)" with an ASCII \w, matched left to right without overlap. It is
// scanned by hand: a regular expression match object per attribute costs more than the whole rest of the
// parse on a big playlist. The scan works on UTF-8 bytes, which gives the same matches as on the decoded text
// because every byte of a multi-byte character lies outside [\w-], '=' and '"'.
constexpr std::array<bool, 256> makeNameCharTable()
{
    std::array<bool, 256> table{};
    for (int c = '0'; c <= '9'; ++c)
        table[std::size_t(c)] = true;
    for (int c = 'a'; c <= 'z'; ++c)
        table[std::size_t(c)] = true;
    for (int c = 'A'; c <= 'Z'; ++c)
        table[std::size_t(c)] = true;
    table['_'] = true;
    table['-'] = true;
    return table;
}
constexpr std::array<bool, 256> kNameChar = makeNameCharTable();

bool isNameChar(char c)
{
    return kNameChar[static_cast<unsigned char>(c)];
}

bool equalsLowerAscii(QByteArrayView key, QByteArrayView lowerName)
{
    if (key.size() != lowerName.size())
        return false;
    for (qsizetype i = 0; i < key.size(); ++i) {
        char c = key[i];
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
        if (c != lowerName[i])
            return false;
    }
    return true;
}

struct Attributes
{
    // data() == nullptr means the attribute is missing; an empty view with a pointer is an empty value.
    QByteArrayView tvgId;
    QByteArrayView tvgLogo;
    QByteArrayView groupTitle;
    QByteArrayView tvgName;
};

void readAttributes(QByteArrayView line, Attributes &attributes)
{
    const char *const begin = line.data();
    const char *const end = begin + line.size();
    // Once no '"' follows some position, no match can start at or after it: this keeps a line full of
    // unclosed values linear.
    const char *noQuoteFrom = end;
    const char *p = begin;
    while (p < end) {
        if (!isNameChar(*p)) {
            ++p;
            continue;
        }
        const char *nameEnd = p;
        while (nameEnd < end && isNameChar(*nameEnd))
            ++nameEnd;
        // A shorter name starting later in the same run would end at the same place, so a miss skips the run.
        if (end - nameEnd < 2 || nameEnd[0] != '=' || nameEnd[1] != '"') {
            p = nameEnd;
            continue;
        }
        const char *valueBegin = nameEnd + 2;
        const char *close = nullptr;
        if (valueBegin < noQuoteFrom) {
            close = static_cast<const char *>(std::memchr(valueBegin, '"', std::size_t(end - valueBegin)));
            if (!close)
                noQuoteFrom = valueBegin;
        }
        if (!close) {
            p = nameEnd;
            continue;
        }
        const QByteArrayView key(p, nameEnd - p);
        const QByteArrayView value(valueBegin, close - valueBegin);
        if (equalsLowerAscii(key, "tvg-id"))
            attributes.tvgId = value;
        else if (equalsLowerAscii(key, "tvg-logo"))
            attributes.tvgLogo = value;
        else if (equalsLowerAscii(key, "group-title"))
            attributes.groupTitle = value;
        else if (equalsLowerAscii(key, "tvg-name"))
            attributes.tvgName = value;
        p = close + 1;
    }
}

// The entry's name: the text after its last comma, else its tvg-name, else "Unknown".
QByteArrayView entryName(QByteArrayView entryLine, const Attributes &attributes)
{
    const qsizetype lastComma = entryLine.lastIndexOf(',');
    if (lastComma >= 0) {
        if (const QByteArrayView displayName = trimUtf8(entryLine.sliced(lastComma + 1)); !displayName.isEmpty())
            return displayName;
    }
    if (attributes.tvgName.data())
        return attributes.tvgName;
    return "Unknown";
}

std::optional<QString> optionalText(QByteArrayView value)
{
    if (!value.data())
        return std::nullopt;
    return QString::fromUtf8(value);
}

enum class LineKind { Other, Entry, Address };

// What a trimmed line is to the playlist: an entry's "#EXTINF" line, the address that completes a pending
// entry, or anything else (the header, comments, blank lines).
LineKind kindOf(QByteArrayView line)
{
    if (line.startsWith("#EXTINF"))
        return LineKind::Entry;
    if (line.isEmpty() || line.startsWith('#'))
        return LineKind::Other;
    return LineKind::Address;
}

// Calls onEntry(entry line, URL line) for every entry of the playlist, in order.
template<typename OnEntry>
void forEachEntry(QByteArrayView utf8, OnEntry &&onEntry)
{
    const char *p = utf8.data();
    const char *const end = p + utf8.size();
    QByteArrayView pendingEntry;
    bool entryPending = false;
    while (p < end) {
        // Lines end at a line feed only; a carriage return before it goes with the trimming below.
        const char *lineEnd = static_cast<const char *>(std::memchr(p, '\n', std::size_t(end - p)));
        if (!lineEnd)
            lineEnd = end;
        const QByteArrayView line = trimUtf8(QByteArrayView(p, lineEnd - p));
        p = lineEnd + 1;

        switch (kindOf(line)) {
        case LineKind::Entry:
            pendingEntry = line;
            entryPending = true;
            break;
        case LineKind::Address:
            if (entryPending)
                onEntry(pendingEntry, line);
            entryPending = false;
            break;
        case LineKind::Other:
            break;
        }
    }
}

}  // namespace

M3uChannel M3uParser::buildChannel(QByteArrayView entryLine, QByteArrayView urlLine,
                                   QHash<QByteArrayView, QString> &groups)
{
    Attributes attributes;
    readAttributes(entryLine, attributes);

    M3uChannel channel;
    channel.name = QString::fromUtf8(entryName(entryLine, attributes));
    channel.url = QString::fromUtf8(urlLine);
    channel.tvgId = optionalText(attributes.tvgId);
    channel.tvgLogo = optionalText(attributes.tvgLogo);
    if (attributes.groupTitle.data()) {
        auto group = groups.constFind(attributes.groupTitle);
        if (group == groups.cend())
            group = groups.insert(attributes.groupTitle, QString::fromUtf8(attributes.groupTitle));
        channel.groupTitle = *group;
    }
    return channel;
}

QList<M3uChannel> M3uParser::parse(QByteArrayView utf8)
{
    QList<M3uChannel> channels;
    // A playlist has a few hundred groups over many thousands of entries: one text each.
    QHash<QByteArrayView, QString> groups;
    forEachEntry(utf8, [&](QByteArrayView entryLine, QByteArrayView urlLine) {
        channels.append(buildChannel(entryLine, urlLine, groups));
    });
    return channels;
}

LineUp M3uParser::lineUp(QByteArrayView utf8, const QString &providerId)
{
    const QByteArray source = providerId.toUtf8();
    // Every text of the line-up comes out of the playlist (ids aside), so its size bounds the buffer.
    LineUpBuilder builder(countEntries(utf8), utf8.size() / 2);
    QByteArray id = source + ':';
    const qsizetype idPrefix = id.size();
    forEachEntry(utf8, [&](QByteArrayView entryLine, QByteArrayView urlLine) {
        Attributes attributes;
        readAttributes(entryLine, attributes);

        id.truncate(idPrefix);
        char digits[24];
        const auto written = std::to_chars(digits, digits + sizeof digits, builder.size());
        id.append(digits, written.ptr - digits);
        LineUpBuilder::Entry entry{.id = id, .providerId = source, .url = urlLine};
        entry.name = entryName(entryLine, attributes);
        entry.logo = attributes.tvgLogo;
        entry.group = attributes.groupTitle;
        entry.epgChannelId = attributes.tvgId;
        builder.append(entry);
    });
    return builder.finish();
}

qsizetype M3uParser::countEntries(QByteArrayView utf8)
{
    qsizetype count = 0;
    forEachEntry(utf8, [&count](QByteArrayView, QByteArrayView) { ++count; });
    return count;
}

QList<M3uChannel> M3uParser::parse(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    return parse(QByteArrayView(utf8));
}

bool M3uFirstEntry::foundIn(QByteArrayView start, bool complete)
{
    while (m_read < start.size()) {
        qsizetype lineEnd = start.indexOf('\n', std::max(m_read, m_searched));
        if (lineEnd < 0 && !complete) {
            // A line still coming is searched from where this search ended.
            m_searched = start.size();
            return false;
        }
        if (lineEnd < 0)
            lineEnd = start.size();
        const QByteArrayView line = trimUtf8(start.sliced(m_read, lineEnd - m_read));
        m_read = lineEnd + 1;
        switch (kindOf(line)) {
        case LineKind::Entry:
            m_entryPending = true;
            break;
        case LineKind::Address:
            if (m_entryPending)
                return true;
            break;
        case LineKind::Other:
            break;
        }
    }
    return false;
}

}  // namespace velmora
