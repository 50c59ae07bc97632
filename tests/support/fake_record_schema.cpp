/*
 * Keeps the collections' field names in fixed tables and answers by exact, case-sensitive lookup
 * which names a request may use. knows() and firstUnknown() judge the names a request mentions,
 * and writable() filters what it submits, by a narrower list. The tables are built on first use
 * and handed out as const references that stay valid until the program ends.
 */
#include "fake_record_schema.h"

namespace velmora::test {

namespace {

// Held apart from the collections' own lists so that these names can be queried in every
// collection but not written.
const QStringList kSystemFields = {QStringLiteral("id"), QStringLiteral("created"), QStringLiteral("updated")};

QStringList names(std::initializer_list<const char *> list)
{
    QStringList result;
    for (const char *name : list)
        result.append(QString::fromLatin1(name));
    return result;
}

}  // namespace

bool RecordSchema::knows(const QString &field) const
{
    return kSystemFields.contains(field) || fields.contains(field);
}

QString RecordSchema::firstUnknown(const QStringList &names) const
{
    for (const QString &name : names)
        if (!knows(name))
            return name;
    return {};
}

// Checks the own fields only, not knows(): for "recents", a body with "id" and "title" keeps just
// "title". Values pass through with their type unchecked.
QJsonObject RecordSchema::writable(const QJsonObject &body) const
{
    QJsonObject kept;
    for (auto it = body.begin(); it != body.end(); ++it)
        if (fields.contains(it.key()))
            kept.insert(it.key(), it.value());
    return kept;
}

const QList<RecordSchema> &systemCollections()
{
    // The entries follow the member order name, ownerField, fields. The owner field is repeated in
    // the list, or writable() would drop it from a body. Its name is not the same everywhere,
    // "scrobbles" has "user", so code must read ownerField instead of assuming "owner".
    static const QList<RecordSchema> collections = {
        {QStringLiteral("providers"), QStringLiteral("owner"),
         names({"owner", "clientId", "name", "kind", "server", "username", "password", "connectionLimit", "m3uUrl"})},
        {QStringLiteral("shared_live_providers"), QString(),
         names({"enabled", "clientId", "name", "server", "username", "password", "connectionLimit"})},
        {QStringLiteral("favorites"), QStringLiteral("owner"), names({"owner", "channelId"})},
        {QStringLiteral("recents"), QStringLiteral("owner"), names({"owner", "channelId", "title", "lastWatched"})},
        {QStringLiteral("playback_positions"), QStringLiteral("owner"),
         names({"owner", "key", "title", "positionMs", "durationMs"})},
        {QStringLiteral("channel_prefs"), QStringLiteral("owner"), names({"owner", "providerId", "data"})},
        {QStringLiteral("subtitle_prefs"), QStringLiteral("owner"), names({"owner", "data"})},
        {QStringLiteral("scrobbles"), QStringLiteral("user"),
         names({"user", "channelId", "title", "action", "positionMs", "durationMs", "profile"})},
        {QStringLiteral("connection_leases"), QStringLiteral("owner"),
         names({"owner", "deviceId", "poolKey", "providerKey", "providerClientId", "streamKey", "streamKind", "title",
                "heartbeatAt", "expiresAt"})},
    };
    return collections;
}

// Kept out of systemCollections(), so a loop over that list does not reach the accounts
// themselves.
const RecordSchema &usersSchema()
{
    static const RecordSchema users{
        QStringLiteral("users"), QString(),
        names({"email", "emailVisibility", "verified", "name", "avatar", "emby_user", "emby_pass", "xtream_server",
               "xtream_user", "xtream_pass", "live_tv_enabled", "library_enabled"})};
    return users;
}

}  // namespace velmora::test
