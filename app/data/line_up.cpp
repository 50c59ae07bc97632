/*
 * Stores a channel list compactly: ids, names and addresses go as UTF-8 into one buffer, and a
 * fixed-size row per channel holds spans into it plus indexes for the group, source and address
 * start. LineUpBuilder fills this Data through append(), and finish() hands it to a LineUp.
 * Reading goes from a position through rowOf() to a row, and at() builds a Channel from it on
 * demand. withRows(), mid() and picked() make subsets that share the same Data and differ in their
 * row numbers.
 */
#include "data/line_up.h"

#include <QHash>
#include <QVarLengthArray>

#include <algorithm>
#include <stdexcept>

#include <limits>
#include <string>
#include <string_view>
#include <unordered_map>

namespace velmora {

namespace lineup {

namespace {

// Bits of Row::flags. The kHas bits record that an optional value was given, so an empty text or a
// stream id of 0 stays distinct from a missing one.
enum Flag : quint8 {
    kHasLogo = 1,
    kHasGroup = 2,
    kHasEpg = 4,
    kHasStreamId = 8,
    kCatchup = 16,
};

}  // namespace

// A shared start past this many distinct ones would cost more than it saves: the rest keep whole texts.
constexpr size_t kMaxStarts = 1u << 16;

// What few channels outside live line-ups carry.
struct Extra
{
    std::optional<QString> seriesKey;
    std::optional<qint64> startMs;
};

// The storage that line-ups share. Spans hold offsets rather than pointers, so they stay right
// when text is reallocated as it grows.
struct Data
{
    QByteArray text;
    std::vector<Row> rows;
    // Index 0 is the empty start, meaning none; real starts are numbered from 1.
    std::vector<Span> starts{Span{}};
    QList<QString> groups;
    QList<QString> providers;
    // Keyed by row number, not by position, so a subset finds the same entry.
    QHash<quint32, Extra> extras;

    // The view points into text: it is valid only while this Data lives and text is not appended
    // to.
    [[nodiscard]] QUtf8StringView view(Span span) const
    {
        return QUtf8StringView(text.constData() + span.offset, qsizetype(span.size));
    }
    [[nodiscard]] QString string(Span span) const { return view(span).toString(); }
    [[nodiscard]] QString joined(quint32 start, Span tail) const
    {
        const Span head = starts[start];
        if (head.size == 0)
            return string(tail);
        // Both halves are whole UTF-8 sequences (the split is at a '/'), so one decode of the two does.
        QVarLengthArray<char, 512> bytes;
        bytes.append(text.constData() + head.offset, qsizetype(head.size));
        bytes.append(text.constData() + tail.offset, qsizetype(tail.size));
        return QString::fromUtf8(bytes.constData(), bytes.size());
    }
};

}  // namespace lineup

using lineup::Data;
using lineup::Row;
using lineup::Span;

namespace {

// group() and groupText() return references, so a missing text needs an object that outlives the
// call.
const QString &emptyText()
{
    static const QString empty;
    return empty;
}

}  // namespace

LineUp::LineUp(const QList<Channel> &channels)
{
    LineUpBuilder builder(channels.size());
    for (const Channel &channel : channels)
        builder.append(channel);
    *this = builder.finish();
}

const Row &LineUp::row(qsizetype i) const
{
    Q_ASSERT(i >= 0 && i < size());
    // Positions count within this line-up, which may be a subset; rowOf() gives the row's number
    // in the shared data.
    return m_data->rows[rowOf(i)];
}

Channel LineUp::at(qsizetype i) const
{
    const Row &r = row(i);
    const Data &d = *m_data;
    Channel channel;
    channel.id = d.string(r.id);
    channel.providerId = d.providers.at(r.provider);
    channel.name = d.string(r.name);
    channel.url = d.joined(r.urlBase, r.urlTail);
    if (r.flags & lineup::kHasLogo)
        channel.logo = d.joined(r.logoBase, r.logoTail);
    if (r.flags & lineup::kHasGroup)
        channel.group = d.groups.at(r.group);
    if (r.flags & lineup::kHasStreamId)
        channel.streamId = r.streamId;
    if (r.flags & lineup::kHasEpg)
        channel.epgChannelId = d.string(r.epgChannelId);
    channel.catchup = (r.flags & lineup::kCatchup) != 0;
    channel.archiveDays = r.archiveDays;
    if (!d.extras.isEmpty()) {
        const auto extra = d.extras.constFind(rowOf(i));
        if (extra != d.extras.cend()) {
            channel.seriesKey = extra->seriesKey;
            channel.startMs = extra->startMs;
        }
    }
    return channel;
}

QString LineUp::id(qsizetype i) const
{
    return m_data->string(row(i).id);
}

// Gives the id's bytes without decoding them; they stay valid as long as some line-up holds the
// shared data.
QByteArrayView LineUp::idUtf8(qsizetype i) const
{
    const Span span = row(i).id;
    return QByteArrayView(m_data->text.constData() + span.offset, qsizetype(span.size));
}

// Encodes the wanted id once and compares bytes, so no row's id is decoded. The scan is linear;
// with duplicate ids the first position is returned, with no match -1.
qsizetype LineUp::indexOfId(const QString &id) const
{
    const QByteArray wanted = id.toUtf8();
    for (qsizetype i = 0; i < size(); ++i) {
        if (idUtf8(i) == QByteArrayView(wanted))
            return i;
    }
    return -1;
}

std::optional<QString> LineUp::epgChannelId(qsizetype i) const
{
    const Row &r = row(i);
    if (!(r.flags & lineup::kHasEpg))
        return std::nullopt;
    return m_data->string(r.epgChannelId);
}

QString LineUp::name(qsizetype i) const
{
    return m_data->string(row(i).name);
}

QUtf8StringView LineUp::nameUtf8(qsizetype i) const
{
    return m_data->view(row(i).name);
}

bool LineUp::hasGroup(qsizetype i) const
{
    return (row(i).flags & lineup::kHasGroup) != 0;
}

// Gives an empty text both for a missing group and for a group whose name is empty; hasGroup()
// tells them apart.
const QString &LineUp::group(qsizetype i) const
{
    const Row &r = row(i);
    return (r.flags & lineup::kHasGroup) ? m_data->groups.at(r.group) : emptyText();
}

// The index is into the shared group list, so it means the same in a line-up and in its subsets.
qsizetype LineUp::groupIndex(qsizetype i) const
{
    const Row &r = row(i);
    return (r.flags & lineup::kHasGroup) ? qsizetype(r.group) : -1;
}

// Counts the groups of the whole shared data, also those of which a subset holds no channel.
qsizetype LineUp::groupCount() const
{
    return m_data ? m_data->groups.size() : 0;
}

const QString &LineUp::groupText(qsizetype group) const
{
    return group >= 0 && group < groupCount() ? m_data->groups.at(group) : emptyText();
}

std::optional<QString> LineUp::logo(qsizetype i) const
{
    const Row &r = row(i);
    if (!(r.flags & lineup::kHasLogo))
        return std::nullopt;
    return m_data->joined(r.logoBase, r.logoTail);
}

// Takes row numbers of the shared data, not positions in this line-up.
LineUp LineUp::withRows(std::vector<quint32> rows) const
{
    LineUp subset;
    subset.m_data = m_data;
    // Every row in order needs no list; a picked subset may hold as many rows in another order.
    const auto inOrder = [&rows] {
        for (size_t i = 0; i < rows.size(); ++i) {
            if (rows[i] != i)
                return false;
        }
        return true;
    };
    // For three rows, 0, 1, 2 is stored as a count alone, while 2, 1, 0 has the right size but
    // fails inOrder() and keeps its list.
    if (m_data && rows.size() == m_data->rows.size() && inOrder())
        subset.m_count = qsizetype(rows.size());
    else
        subset.m_rows = std::make_shared<const std::vector<quint32>>(std::move(rows));
    return subset;
}

// A negative length runs to the end, and a range past the end is cut: in a line-up of 10, mid(8,
// 5) gives positions 8 and 9.
LineUp LineUp::mid(qsizetype from, qsizetype length) const
{
    const qsizetype total = size();
    from = std::clamp<qsizetype>(from, 0, total);
    const qsizetype end = length < 0 ? total : std::min(total, from + length);
    std::vector<quint32> rows;
    rows.reserve(size_t(end - from));
    for (qsizetype i = from; i < end; ++i)
        rows.push_back(rowOf(i));
    return withRows(std::move(rows));
}

// Turns positions into row numbers, so a subset of a subset refers straight to the shared data.
// Order and repeats are kept: in a subset of rows 4, 7, 9, positions 2, 0 give rows 9, 4.
LineUp LineUp::picked(const std::vector<qsizetype> &positions) const
{
    std::vector<quint32> rows;
    rows.reserve(positions.size());
    for (const qsizetype at : positions)
        rows.push_back(rowOf(at));
    // An empty pick returns a default line-up, which does not keep the shared data alive.
    if (rows.empty())
        return {};
    LineUp subset;
    subset.m_data = m_data;
    subset.m_rows = std::make_shared<const std::vector<quint32>>(std::move(rows));
    return subset;
}

QList<Channel> LineUp::toList() const
{
    QList<Channel> channels;
    channels.reserve(size());
    for (qsizetype i = 0; i < size(); ++i)
        channels.append(at(i));
    return channels;
}

// An estimate from capacities; providers and extras are not counted. The shared data is counted in
// full for each line-up, so adding up a line-up and its subsets counts it more than once.
qsizetype LineUp::heldBytes() const
{
    if (!m_data)
        return 0;
    const Data &d = *m_data;
    qsizetype bytes = d.text.capacity() + qsizetype(d.rows.capacity() * sizeof(Row))
        + qsizetype(d.starts.capacity() * sizeof(Span));
    for (const QString &text : d.groups)
        bytes += qsizetype(sizeof(QString)) + text.capacity() * 2;
    if (m_rows)
        bytes += qsizetype(m_rows->capacity() * sizeof(quint32));
    return bytes;
}

// --- building

namespace {

// With is_transparent and std::equal_to<>, find() takes a string_view, so looking up a known text
// builds no std::string.
struct StringHash
{
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

using TextIndex = std::unordered_map<std::string, quint32, StringHash, std::equal_to<>>;

std::string_view viewOf(QByteArrayView text)
{
    return std::string_view(text.data(), size_t(text.size()));
}

}  // namespace

// The Data being filled and what is needed only while filling it: maps from a text's bytes to its
// index in starts, groups or providers.
struct LineUpBuilder::State
{
    std::shared_ptr<Data> data = std::make_shared<Data>();
    TextIndex startIndex;
    TextIndex groupIndex;
    TextIndex providerIndex;
    // Neighbouring entries mostly share a group and a source: looked up once per run.
    std::string lastGroup;
    // The largest value means nothing has been looked up yet; without it, a first empty text would
    // equal the empty lastGroup and get an index that names no group.
    quint32 lastGroupIndex = std::numeric_limits<quint32>::max();
    std::string lastProvider;
    quint32 lastProviderIndex = std::numeric_limits<quint32>::max();

    Span put(QByteArrayView text)
    {
        QByteArray &buffer = data->text;
        const qsizetype at = buffer.size();
        // Spans hold 32-bit offsets. The check comes before the append, so a text that does not
        // fit throws and leaves the buffer as it was.
        if (at + text.size() > qsizetype(std::numeric_limits<quint32>::max()))
            throw std::length_error("line-up text too large");
        buffer.append(text.data(), text.size());
        return Span{quint32(at), quint32(text.size())};
    }

    // Tries the previous text first, then the map. make() runs only for a text not yet in the map:
    // it appends to the list and returns the new index. Texts A, A, B, A get 0, 0, 1, 0, and only
    // the second A skips the map.
    template <typename Make>
    static quint32 indexOf(TextIndex &index, QByteArrayView text, std::string &last, quint32 &lastIndex, Make make)
    {
        const std::string_view key = viewOf(text);
        if (lastIndex != std::numeric_limits<quint32>::max() && key == last)
            return lastIndex;
        auto found = index.find(key);
        if (found == index.end())
            found = index.emplace(std::string(key), make()).first;
        last.assign(key);
        lastIndex = found->second;
        return lastIndex;
    }

    quint32 groupOf(QByteArrayView text)
    {
        return indexOf(groupIndex, text, lastGroup, lastGroupIndex, [&] {
            data->groups.append(QString::fromUtf8(text));
            return quint32(data->groups.size() - 1);
        });
    }

    quint32 providerOf(QByteArrayView text)
    {
        return indexOf(providerIndex, text, lastProvider, lastProviderIndex, [&] {
            data->providers.append(QString::fromUtf8(text));
            return quint32(data->providers.size() - 1);
        });
    }

    // An address as a shared start (up to its last '/' before any query) and the tail that follows.
    void putAddress(QByteArrayView text, quint32 &start, Span &tail)
    {
        // The slash is sought before the query, since a query may hold slashes too:
        // "/live/7/12.ts?next=/a" splits into "/live/7/" and "12.ts?next=/a".
        qsizetype end = text.indexOf('?');
        if (end < 0)
            end = text.size();
        const qsizetype slash = text.first(end).lastIndexOf('/');
        start = 0;
        if (slash > 0) {
            const QByteArrayView head = text.first(slash + 1);
            const auto found = startIndex.find(viewOf(head));
            if (found != startIndex.end()) {
                start = found->second;
            } else if (startIndex.size() < lineup::kMaxStarts) {
                data->starts.push_back(put(head));
                start = quint32(data->starts.size() - 1);
                startIndex.emplace(std::string(viewOf(head)), start);
            }
        }
        // start is 0 when nothing was split off or a new start came after the limit, and the tail
        // must then hold the whole address.
        tail = put(start ? text.sliced(slash + 1) : text);
    }
};

LineUpBuilder::LineUpBuilder(qsizetype rows, qsizetype textBytes)
    : m_state(std::make_unique<State>())
{
    reserve(rows, textBytes);
}

// Both numbers are hints that spare reallocations; append() may go past them.
void LineUpBuilder::reserve(qsizetype rows, qsizetype textBytes)
{
    m_state->data->rows.reserve(size_t(std::max<qsizetype>(rows, 0)));
    if (textBytes > 0)
        m_state->data->text.reserve(textBytes);
}

LineUpBuilder::~LineUpBuilder() = default;

qsizetype LineUpBuilder::size() const
{
    return qsizetype(m_state->data->rows.size());
}

// Copies the entry's bytes, so its views need to last only for this call. An optional text counts
// as given when its data pointer is not null, even at size 0.
void LineUpBuilder::append(const Entry &entry)
{
    State &s = *m_state;
    Row r;
    r.id = s.put(entry.id);
    r.provider = s.providerOf(entry.providerId);
    r.name = s.put(entry.name);
    s.putAddress(entry.url, r.urlBase, r.urlTail);
    if (entry.logo.data()) {
        r.flags |= lineup::kHasLogo;
        s.putAddress(entry.logo, r.logoBase, r.logoTail);
    }
    if (entry.group.data()) {
        r.flags |= lineup::kHasGroup;
        r.group = s.groupOf(entry.group);
    }
    if (entry.epgChannelId.data()) {
        r.flags |= lineup::kHasEpg;
        r.epgChannelId = s.put(entry.epgChannelId);
    }
    if (entry.streamId) {
        r.flags |= lineup::kHasStreamId;
        r.streamId = *entry.streamId;
    }
    if (entry.catchup)
        r.flags |= lineup::kCatchup;
    r.archiveDays = entry.archiveDays;
    // Added last, so a put() that throws above leaves no half-filled row behind.
    s.data->rows.push_back(r);
}

void LineUpBuilder::append(const Channel &channel)
{
    // An absent optional text stays absent: its bytes have no data pointer.
    const auto bytes = [](const std::optional<QString> &text) {
        return text ? std::optional<QByteArray>(text->toUtf8()) : std::nullopt;
    };
    const auto view = [](const std::optional<QByteArray> &text) {
        // A given but null text points at "", so that append(Entry) sees a non-null pointer and
        // counts it as given.
        return text ? QByteArrayView(text->isNull() ? "" : text->constData(), text->size()) : QByteArrayView();
    };
    // These arrays own the bytes the Entry points at, so they must live until append(Entry)
    // returns.
    const QByteArray id = channel.id.toUtf8();
    const QByteArray providerId = channel.providerId.toUtf8();
    const QByteArray name = channel.name.toUtf8();
    const QByteArray url = channel.url.toUtf8();
    const std::optional<QByteArray> logo = bytes(channel.logo);
    const std::optional<QByteArray> group = bytes(channel.group);
    const std::optional<QByteArray> epg = bytes(channel.epgChannelId);
    append(Entry{.id = QByteArrayView(id.constData() ? id.constData() : "", id.size()),
                 .providerId = QByteArrayView(providerId.constData() ? providerId.constData() : "", providerId.size()),
                 .name = QByteArrayView(name.constData() ? name.constData() : "", name.size()),
                 .url = QByteArrayView(url.constData() ? url.constData() : "", url.size()),
                 .logo = view(logo),
                 .group = view(group),
                 .epgChannelId = view(epg),
                 .streamId = channel.streamId,
                 .catchup = channel.catchup,
                 .archiveDays = channel.archiveDays});
    // Must follow the append above: only then is size() - 1 the number of this channel's row.
    if (channel.seriesKey || channel.startMs)
        m_state->data->extras.insert(quint32(size() - 1), lineup::Extra{channel.seriesKey, channel.startMs});
}

LineUp LineUpBuilder::finish()
{
    State &s = *m_state;
    // This Data will not grow after it is handed over, so its spare capacity is given back first.
    s.data->text.squeeze();
    s.data->rows.shrink_to_fit();
    s.data->starts.shrink_to_fit();
    s.startIndex = {};
    s.groupIndex = {};
    s.providerIndex = {};
    LineUp lineUp;
    // Taken before the move, which leaves s.data null.
    lineUp.m_count = qsizetype(s.data->rows.size());
    lineUp.m_data = std::move(s.data);
    s.data = std::make_shared<Data>();
    return lineUp;
}

}  // namespace velmora
