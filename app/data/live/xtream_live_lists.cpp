/*
 * Turns two Xtream JSON replies into app data: the category list into a lookup of names by id, and
 * the live stream list into a finished line-up. The category lookup has to exist first, because
 * building the line-up uses it to give each stream its group. For streams, each entry is read into
 * raw field values, checked and converted to UTF-8 views, then appended to a shared builder that
 * is finished after the last entry. A numeric field of the wrong type or too many entries ends the
 * parse with an exception instead of a partial line-up.
 */
#include "data/live/xtream_live_lists.h"

#include "data/entry_limit.h"
#include "data/live/xtream_json_reader.h"

#include <algorithm>
#include <charconv>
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
    // Tested before the number check, so a missing duration means 0 days rather than an error.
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
    // Saturates instead of wrapping: 3000000000 becomes 2147483647.
    return int(std::clamp<qint64>(*days, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Only a value whose whole part is 1 counts as catch-up: 1 and 1.9 give true, 0 and 2 give false.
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
    // A count equal to the limit still passes; the first one above it throws.
    if (count > kMaxLineupEntries)
        throw TooManyEntries(QStringLiteral("The live stream list"), kMaxLineupEntries, QStringLiteral("entries"));
}

// The UTF-8 of a field's text form, where it was read when it can be; absent (a null view) when the value is
// null or missing.
QByteArrayView textBytes(const FieldValue &value, QByteArray &scratch)
{
    // The returned view may point into the field's own text or into scratch, so both must stay
    // alive and unchanged while it is used.
    if (value.kind == FieldValue::Kind::text && value.plainText.data())
        return QByteArrayView(value.plainText.data(), qsizetype(value.plainText.size()));
    if (value.kind == FieldValue::Kind::integer || value.kind == FieldValue::Kind::real) {
        // The digits are taken as written in the reply, so a numeric name such as 7.50 keeps its
        // trailing zero.
        if (!value.numberToken.empty())
            return QByteArrayView(value.numberToken.data(), qsizetype(value.numberToken.size()));
    }
    const std::optional<QString> text = value.textForm();
    if (!text)
        return {};
    scratch = text->toUtf8();
    // Text that is present but empty needs a non-null pointer, since callers test data() to tell
    // it from an absent value.
    return QByteArrayView(scratch.constData() ? scratch.constData() : "", scratch.size());
}

// Folds empty text into the null view, for fields where an empty string should count as absent.
QByteArrayView nonEmptyBytes(QByteArrayView text)
{
    return text.isEmpty() ? QByteArrayView() : text;
}

// Reads one entry into a line-up row; the texts are kept only for the call.
class StreamRows
{
public:
    // The builder and credentials are held by reference and must outlive this object; the provider
    // id and category names are copied as UTF-8.
    StreamRows(LineUpBuilder &builder, const CategoryNames &categoryNames, const QString &providerId,
               const XtreamCredentials &credentials)
        : m_builder(builder)
        , m_providerId(providerId.toUtf8())
        , m_credentials(credentials)
    {
        for (auto it = categoryNames.cbegin(); it != categoryNames.cend(); ++it)
            m_groups.insert(it.key().toUtf8(), it.value().toUtf8());
        // Every live address is one start and the stream id: made once, not once per stream.
        const QString sample = credentials.liveStreamUrl(0);
        // Dropping the four characters "0.ts" keeps the slash, so the id can follow directly. If
        // the address has another form, m_urlStart stays null and add() asks the credentials for
        // each address.
        if (sample.endsWith(QLatin1String("/0.ts")))
            m_urlStart = sample.chopped(4).toUtf8();
    }

    void add(const StreamEntry &entry, qsizetype index, const QString &action)
    {
        // All three numeric checks come before any row is built, so an entry that fails them adds
        // nothing to the builder.
        const qint64 streamId = requiredNumber(entry.streamId, "stream_id", index, action);
        const bool catchup = hasCatchup(entry.archive, index, action);
        const int days = archiveDays(entry.archiveDuration, index, action);

        // The longest qint64 takes 20 characters with its sign, so the conversion always fits.
        // to_chars writes no terminator, hence the explicit length.
        char digits[24];
        const auto written = std::to_chars(digits, digits + sizeof digits, streamId);
        const qsizetype length = written.ptr - digits;
        m_id = m_providerId;
        // Provider "p1" and stream 42 give "p1:42". Appending detaches the shared copy, so
        // m_providerId itself is unchanged.
        m_id.append(':').append(digits, length);
        if (!m_urlStart.isNull()) {
            m_url = m_urlStart;
            m_url.append(digits, length).append(".ts");
        } else {
            m_url = m_credentials.liveStreamUrl(streamId).toUtf8();
        }

        LineUpBuilder::Entry row{.id = m_id, .providerId = m_providerId, .url = m_url};
        row.name = textBytes(entry.name, m_name);
        // Only an absent name is replaced; an empty one stays empty.
        if (!row.name.data())
            row.name = "Unknown";
        row.logo = nonEmptyBytes(textBytes(entry.icon, m_logo));
        QByteArrayView category = textBytes(entry.categoryId, m_category);
        // An absent category looks up the empty key, the same key categoryNamesFromReply stores
        // for a category without an id.
        if (!category.data())
            category = "";
        const auto group = m_groups.constFind(category.toByteArray());
        // The view points into m_groups, which is not modified after construction. An unknown
        // category leaves the group unset.
        if (group != m_groups.cend())
            row.group = QByteArrayView(group->constData() ? group->constData() : "", group->size());
        row.epgChannelId = nonEmptyBytes(textBytes(entry.epgChannelId, m_epg));
        row.streamId = streamId;
        row.catchup = catchup;
        row.archiveDays = days;
        m_builder.append(row);
    }

private:
    LineUpBuilder &m_builder;
    QByteArray m_providerId;
    const XtreamCredentials &m_credentials;
    QHash<QByteArray, QByteArray> m_groups;
    QByteArray m_urlStart;
    // Backing storage for the views in a row. Each text has its own buffer, because all of them
    // must remain valid together until append() is called.
    QByteArray m_id, m_url, m_name, m_logo, m_category, m_epg;
};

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
            // Absent ids and names are stored as empty strings, so such a category is kept rather
            // than rejected.
            names.insert(id.textForm().value_or(QString()), name.textForm().value_or(QString()));
            ++index;
        }
        reader.expectEnd();
        return names;
    });
}

LineUp liveChannelsFromReply(QByteArray body, const CategoryNames &categoryNames, const QString &providerId,
                             const XtreamCredentials &credentials)
{
    return mapReply(std::move(body), "get_live_streams", [&](QByteArray &text, const QString &action) {
        LineUpBuilder builder;
        StreamRows rows(builder, categoryNames, providerId, credentials);
        const auto mapEntry = [&](Reader &reader, sj::object &object, qsizetype index) {
            // Index counts from zero, so index + 1 is the number of entries seen so far, this one
            // included.
            checkEntryCount(index + 1);
            // A fresh entry for each call keeps a field missing here from inheriting the previous
            // stream's value.
            StreamEntry entry;
            readFields(reader, object,
                       {{"stream_id", &entry.streamId, true},
                        {"name", &entry.name},
                        {"stream_icon", &entry.icon},
                        {"category_id", &entry.categoryId},
                        {"epg_channel_id", &entry.epgChannelId},
                        {"tv_archive", &entry.archive, true},
                        {"tv_archive_duration", &entry.archiveDuration, true}});
            rows.add(entry, index, action);
        };
        const auto reserve = [&](qsizetype count) {
            // Checked before reserving, so an oversized list is refused without first claiming
            // memory for it.
            checkEntryCount(count);
            builder.reserve(count, text.size() / 4);
        };
        mapListInBatches(text, action, mapEntry, reserve);
        return builder.finish();
    });
}

}  // namespace velmora::xtream
