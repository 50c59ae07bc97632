#include "data/catalogue/extras_mapping.h"

#include "data/servers/emby_jellyfin_client.h"
#include "platform/json_values.h"

#include <QJsonArray>

namespace velmora::extras_mapping {

namespace {

constexpr int kCollectionThumbWidth = 480;
constexpr int kExtraThumbWidth = 320;

std::optional<QString> textOrNone(const QJsonValue &value)
{
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    return jsonValueAsText(value);
}

// Absent for no path; an "http" address as it stands; else on the server with its token.
std::optional<QString> plexThumb(const PlexClient &client, const QJsonValue &value)
{
    const QString path = jsonValueAsText(value);
    if (path.isEmpty())
        return std::nullopt;
    return client.imageUrl(path);
}

std::optional<qint64> plexCount(const QJsonValue &value)
{
    if (value.isDouble())
        return jsonValueAsFittingInt(value);
    if (!value.isString())
        return std::nullopt;
    bool ok = false;
    const qint64 count = value.toString().toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(count) : std::nullopt;
}

QString embyContainer(const EmbyItem &item)
{
    const QJsonArray sources = item.value(QLatin1String("MediaSources")).toArray();
    if (sources.isEmpty())
        return QStringLiteral("mkv");
    const QJsonValue container = sources.first().toObject().value(QLatin1String("Container"));
    return container.isUndefined() || container.isNull() ? QStringLiteral("mkv") : jsonValueAsText(container);
}

}  // namespace

std::optional<CollectionItem> embyCollection(const EmbyJellyfinClient &client, const EmbyItem &item)
{
    const QString id = jsonValueAsText(item.value(QLatin1String("Id")));
    if (id.isEmpty())
        return std::nullopt;
    return CollectionItem{id, jsonValueAsText(item.value(QLatin1String("Name"))),
                          client.imageUrl(id, kCollectionThumbWidth),
                          jsonValueAsFittingInt(item.value(QLatin1String("ChildCount")))};
}

std::optional<CollectionItem> plexCollection(const PlexClient &client, const PlexItem &item)
{
    const QString id = jsonValueAsText(item.value(QLatin1String("ratingKey")));
    if (id.isEmpty())
        return std::nullopt;
    return CollectionItem{id, jsonValueAsText(item.value(QLatin1String("title"))),
                          plexThumb(client, item.value(QLatin1String("thumb"))),
                          plexCount(item.value(QLatin1String("childCount")))};
}

std::optional<ExtraItem> embyExtra(const EmbyJellyfinClient &client, const EmbyItem &item, EmbyExtraKind kind)
{
    const QString id = jsonValueAsText(item.value(QLatin1String("Id")));
    if (id.isEmpty())
        return std::nullopt;
    const bool trailer = kind == EmbyExtraKind::trailer;
    const QString title = textOrNone(item.value(QLatin1String("Name")))
                              .value_or(trailer ? QStringLiteral("Trailer") : QStringLiteral("Extra"));
    const QString extraKind =
        trailer ? QStringLiteral("trailer")
                : textOrNone(item.value(QLatin1String("ExtraType"))).value_or(QStringLiteral("extra")).toLower();
    return ExtraItem{id, title, extraKind, client.imageUrl(id, kExtraThumbWidth),
                     client.streamUrl(id, embyContainer(item))};
}

std::optional<ExtraItem> plexExtra(const PlexClient &client, const PlexItem &item)
{
    const QString id = jsonValueAsText(item.value(QLatin1String("ratingKey")));
    const QString partKey = plex::partKeyOf(item);
    if (id.isEmpty() || partKey.isEmpty())
        return std::nullopt;
    QString kind = jsonValueAsText(item.value(QLatin1String("subtype"))).toLower();
    if (kind.isEmpty())
        kind = jsonValueAsText(item.value(QLatin1String("extraType"))) == QLatin1String("1") ? QStringLiteral("trailer")
                                                                                           : QStringLiteral("extra");
    return ExtraItem{id, textOrNone(item.value(QLatin1String("title"))).value_or(QStringLiteral("Extra")), kind,
                     plexThumb(client, item.value(QLatin1String("thumb"))).value_or(QString()),
                     client.baseUrl() + partKey + QStringLiteral("?X-Plex-Token=") + client.token()};
}

}  // namespace velmora::extras_mapping
