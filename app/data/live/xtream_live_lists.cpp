#include "data/live/xtream_live_lists.h"

#include "data/entry_limit.h"
#include "data/live/xtream_json_reader.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>

namespace velmora::xtream {

namespace {

using namespace json;

struct StreamEntry
{
    FieldValue streamId;
    FieldValue name;
    FieldValue icon;
    FieldValue categoryId;
    FieldValue epgChannelId;
    FieldValue archive;
    FieldValue archiveDuration;
};

int archiveDays(const FieldValue &value, qsizetype index, const QString &action)
{
    if (value.isAbsent())
        return 0;
    const std::optional<qint64> days = value.truncated();
    if (!value.isNumber())
        throw WrongShape{QStringLiteral("Entry %1 of the reply to %2: \"tv_archive_duration\" is not a number")
                             .arg(index)
                             .arg(action)};
    // Out of range only for nonsense; the largest count is as good as any.
    if (!days)
        return value.real < 0 ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
    return int(std::clamp<qint64>(*days, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

bool hasCatchup(const FieldValue &value, qsizetype index, const QString &action)
{
    if (value.isAbsent())
        return false;
    if (!value.isNumber())
        throw WrongShape{
            QStringLiteral("Entry %1 of the reply to %2: \"tv_archive\" is not a number").arg(index).arg(action)};
    return value.kind == FieldValue::Kind::integer ? value.integer == 1 : std::trunc(value.real) == 1.0;
}

void checkEntryCount(qsizetype count)
{
    if (count > kMaxLineupEntries)
        throw TooManyEntries(QStringLiteral("The live stream list"), kMaxLineupEntries, QStringLiteral("entries"));
}

Channel makeChannel(const StreamEntry &entry, qsizetype index, const QString &action,
                    const CategoryNames &categoryNames, const QString &providerId,
                    const XtreamCredentials &credentials)
{
    const qint64 streamId = requiredNumber(entry.streamId, "stream_id", index, action);

    Channel channel;
    channel.id = providerId + u':' + QString::number(streamId);
    channel.providerId = providerId;
    channel.name = entry.name.textForm().value_or(QStringLiteral("Unknown"));
    channel.url = credentials.liveStreamUrl(streamId);
    channel.logo = nonEmpty(entry.icon.textForm());
    const auto group = categoryNames.constFind(entry.categoryId.textForm().value_or(QString()));
    if (group != categoryNames.cend())
        channel.group = *group;
    channel.streamId = streamId;
    channel.epgChannelId = nonEmpty(entry.epgChannelId.textForm());
    channel.catchup = hasCatchup(entry.archive, index, action);
    channel.archiveDays = archiveDays(entry.archiveDuration, index, action);
    return channel;
}

}  // namespace

CategoryNames categoryNamesFromReply(QByteArray body)
{
    return mapReply(std::move(body), "get_live_categories", [](QByteArray &text, const QString &action) {
        Reader reader(text);
        CategoryNames names;
        sj::array list = rootList(reader, action);
        qsizetype index = 0;
        for (auto element : list) {
            sj::object object = entryObject(reader, element, action, index);
            FieldValue id;
            FieldValue name;
            readFields(reader, object, {{"category_id", &id}, {"category_name", &name}});
            names.insert(id.textForm().value_or(QString()), name.textForm().value_or(QString()));
            ++index;
        }
        reader.expectEnd();
        return names;
    });
}

QList<Channel> liveChannelsFromReply(QByteArray body, const CategoryNames &categoryNames, const QString &providerId,
                                     const XtreamCredentials &credentials)
{
    return mapReply(std::move(body), "get_live_streams", [&](QByteArray &text, const QString &action) {
        QList<Channel> channels;
        const auto mapEntry = [&](Reader &reader, sj::object &object, qsizetype index) {
            checkEntryCount(index + 1);
            StreamEntry entry;
            readFields(reader, object,
                       {{"stream_id", &entry.streamId, true},
                        {"name", &entry.name},
                        {"stream_icon", &entry.icon},
                        {"category_id", &entry.categoryId},
                        {"epg_channel_id", &entry.epgChannelId},
                        {"tv_archive", &entry.archive, true},
                        {"tv_archive_duration", &entry.archiveDuration, true}});
            channels.append(makeChannel(entry, index, action, categoryNames, providerId, credentials));
        };
        const auto reserve = [&](qsizetype count) {
            checkEntryCount(count);
            channels.reserve(count);
        };
        mapListInBatches(text, action, mapEntry, reserve);
        return channels;
    });
}

}  // namespace velmora::xtream
