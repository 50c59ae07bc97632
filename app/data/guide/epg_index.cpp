#include "data/guide/epg_index.h"

#include "data/guide/epg_index_data.h"

#include <algorithm>

namespace velmora {

namespace {

const std::shared_ptr<const EpgIndexData> &emptyData()
{
    static const auto data = std::make_shared<const EpgIndexData>();
    return data;
}

QString textOf(const EpgIndexData &data, EpgTextRef ref)
{
    return QString::fromUtf8(data.text.constData() + ref.at, ref.size);
}

std::optional<QString> optionalTextOf(const EpgIndexData &data, EpgTextRef ref)
{
    if (ref.size == 0)
        return std::nullopt;
    return textOf(data, ref);
}

QDateTime timeOf(qint64 ms, bool unreadable)
{
    return unreadable ? QDateTime::fromMSecsSinceEpoch(0, Qt::UTC) : QDateTime::fromMSecsSinceEpoch(ms);
}

bool startsBefore(const EpgRow &a, const EpgRow &b)
{
    return a.startMs < b.startMs;
}

}  // namespace

EpgIndexData finishEpgIndexData(EpgTextArena text, std::vector<EpgRow> rows, std::vector<QString> channelIds)
{
    EpgIndexData data;
    text.shrinkToFit();
    data.text = std::move(text);

    // Feeds mostly list one channel's programmes together, and channels are numbered as they first
    // appear, so the rows are usually grouped already. Otherwise a counting sort by channel groups them
    // and keeps feed order within each channel.
    data.channels.resize(channelIds.size());
    for (const EpgRow &row : rows)
        ++data.channels[row.channel].end;
    quint32 next = 0;
    for (std::size_t c = 0; c < channelIds.size(); ++c) {
        EpgChannelRange &range = data.channels[c];
        range.id = std::move(channelIds[c]);
        range.begin = next;
        next += range.end;
        range.end = range.begin + range.end;  // the count becomes the end
    }
    const bool grouped = std::is_sorted(rows.begin(), rows.end(),
                                        [](const EpgRow &a, const EpgRow &b) { return a.channel < b.channel; });
    if (grouped) {
        data.rows = std::move(rows);
    } else {
        for (EpgChannelRange &range : data.channels)
            range.end = range.begin;
        data.rows.resize(rows.size());
        for (const EpgRow &row : rows)
            data.rows[data.channels[row.channel].end++] = row;
        std::vector<EpgRow>().swap(rows);
    }

    data.channelById.reserve(qsizetype(data.channels.size()));
    for (std::size_t c = 0; c < data.channels.size(); ++c) {
        const EpgChannelRange &range = data.channels[c];
        const auto first = data.rows.begin() + range.begin;
        const auto last = data.rows.begin() + range.end;
        if (!std::is_sorted(first, last, startsBefore))
            std::stable_sort(first, last, startsBefore);
        data.channelById.insert(range.id, quint32(c));
    }
    return data;
}

// --- Programmes

const EpgRow &EpgIndex::Programmes::row(qsizetype i) const
{
    Q_ASSERT(i >= 0 && i < m_size);
    return m_data->rows[std::size_t(m_begin + i)];
}

EpgProgramme EpgIndex::Programmes::at(qsizetype i) const
{
    const EpgRow &r = row(i);
    return EpgProgramme{
        timeOf(r.startMs, r.flags & EpgRow::StartUnreadable),
        timeOf(r.stopMs, r.flags & EpgRow::StopUnreadable),
        textOf(*m_data, r.title),
        optionalTextOf(*m_data, r.desc),
        optionalTextOf(*m_data, r.rating),
    };
}

qint64 EpgIndex::Programmes::startMs(qsizetype i) const
{
    return row(i).startMs;
}

qint64 EpgIndex::Programmes::stopMs(qsizetype i) const
{
    return row(i).stopMs;
}

std::optional<QString> EpgIndex::Programmes::rating(qsizetype i) const
{
    return optionalTextOf(*m_data, row(i).rating);
}

QString EpgIndex::Programmes::title(qsizetype i) const
{
    return textOf(*m_data, row(i).title);
}

std::optional<qsizetype> EpgIndex::Programmes::indexOnAt(qint64 ms) const
{
    // Sorted by start: nothing after the first later start can be on.
    for (qsizetype i = 0; i < m_size && startMs(i) <= ms; ++i) {
        if (ms < stopMs(i))
            return i;
    }
    return std::nullopt;
}

std::optional<qsizetype> EpgIndex::Programmes::indexNextAfter(qint64 ms) const
{
    for (qsizetype i = 0; i < m_size; ++i) {
        if (startMs(i) > ms)
            return i;
    }
    return std::nullopt;
}

// --- ChannelMap

qsizetype EpgIndex::ChannelMap::size() const
{
    return qsizetype(m_data->channels.size());
}

bool EpgIndex::ChannelMap::contains(const QString &channelId) const
{
    return m_data->channelById.contains(channelId);
}

EpgIndex::Programmes EpgIndex::ChannelMap::value(const QString &channelId) const
{
    const auto found = m_data->channelById.constFind(channelId);
    return found == m_data->channelById.cend() ? Programmes() : valueAt(*found);
}

QString EpgIndex::ChannelMap::keyAt(qsizetype i) const
{
    return m_data->channels[std::size_t(i)].id;
}

EpgIndex::Programmes EpgIndex::ChannelMap::valueAt(qsizetype i) const
{
    const EpgChannelRange &range = m_data->channels[std::size_t(i)];
    return Programmes(m_data, range.begin, range.end - range.begin);
}

QStringList EpgIndex::ChannelMap::keys() const
{
    QStringList ids;
    ids.reserve(size());
    for (const EpgChannelRange &range : m_data->channels)
        ids.append(range.id);
    return ids;
}

// --- EpgIndex

EpgIndex::EpgIndex() : m_data(emptyData()) {}

EpgIndex::EpgIndex(std::shared_ptr<const EpgIndexData> data)
    : m_data(data && !data->channels.empty() ? std::move(data) : emptyData())
{
}

const EpgIndex &EpgIndex::empty()
{
    static const EpgIndex index;
    return index;
}

EpgIndex EpgIndex::failed(QString reason)
{
    EpgIndex index;
    index.m_failure = std::move(reason);
    return index;
}

bool EpgIndex::isEmpty() const
{
    return m_data->channels.empty();
}

std::optional<EpgProgramme> EpgIndex::nowFor(const std::optional<QString> &channelId) const
{
    return nowFor(channelId, QDateTime::currentDateTimeUtc());
}

std::optional<EpgProgramme> EpgIndex::nowFor(const std::optional<QString> &channelId, const QDateTime &now) const
{
    if (!channelId)
        return std::nullopt;
    const Programmes list = byChannel().value(*channelId);
    const auto i = list.indexOnAt(now.toMSecsSinceEpoch());
    return i ? std::optional<EpgProgramme>(list.at(*i)) : std::nullopt;
}

std::optional<EpgProgramme> EpgIndex::nextFor(const std::optional<QString> &channelId) const
{
    return nextFor(channelId, QDateTime::currentDateTimeUtc());
}

std::optional<EpgProgramme> EpgIndex::nextFor(const std::optional<QString> &channelId, const QDateTime &now) const
{
    if (!channelId)
        return std::nullopt;
    const Programmes list = byChannel().value(*channelId);
    const auto i = list.indexNextAfter(now.toMSecsSinceEpoch());
    return i ? std::optional<EpgProgramme>(list.at(*i)) : std::nullopt;
}

qsizetype EpgIndex::programmeCount() const
{
    return qsizetype(m_data->rows.size());
}

qsizetype EpgIndex::memoryBytes() const
{
    qsizetype bytes = sizeof(EpgIndexData) + m_data->text.capacity();
    // Reserved but unwritten capacity is never resident, so rows count by size.
    bytes += qsizetype(m_data->rows.size() * sizeof(EpgRow));
    bytes += qsizetype(m_data->channels.capacity() * sizeof(EpgChannelRange));
    for (const EpgChannelRange &range : m_data->channels)
        bytes += 16 + range.id.capacity() * qsizetype(sizeof(QChar));  // the hash key shares this text
    // Hash nodes and spans: about twice the node size per entry.
    bytes += m_data->channelById.capacity() * qsizetype(2 * (sizeof(QString) + sizeof(quint32)));
    return bytes;
}

}  // namespace velmora
