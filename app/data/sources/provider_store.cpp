#include "data/sources/provider_store.h"

#include "data/sources/playlist_address.h"
#include "data/store/pref_keys.h"
#include "platform/errors.h"
#include "platform/json_values.h"
#include "platform/net/redact.h"
#include "platform/state/instantiate.h"
#include "platform/store/credential_move.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

namespace velmora {

bool hasLibrarySource(const SourceList &sources)
{
    return std::any_of(sources.begin(), sources.end(), [](const std::shared_ptr<const IptvProvider> &p) {
        return p
            && (p->kind == ProviderKind::emby || p->kind == ProviderKind::jellyfin || p->kind == ProviderKind::plex);
    });
}

namespace {

const QString kKey = prefkeys::providers.text();
const QString kPassword = QStringLiteral("password");
const QString kToken = QStringLiteral("token");
// An M3U address that carries a user name and password is kept whole in the credential store; the
// preferences keep it with the secrets masked.
const QString kM3uUrl = QStringLiteral("m3uUrl");

QJsonArray encode(const SourceList &sources)
{
    QJsonArray array;
    for (const auto &source : sources) {
        QJsonObject json = source->toJson();
        json.insert(kPassword, QJsonValue::Null);
        json.insert(kToken, QJsonValue::Null);
        if (const std::optional<QString> address = secretPlaylistAddress(*source))
            json.insert(kM3uUrl, redact(*address));
        array.append(json);
    }
    return array;
}

// The stored masked address, whole again when the credential store holds the address it was made from.
std::optional<QString> completedAddress(const QString &masked, const std::optional<QString> &kept)
{
    if (kept && completesPlaylistAddress(masked, *kept))
        return kept;
    return masked;
}

std::optional<QString> textField(const QJsonObject &json, const QString &key)
{
    const QJsonValue v = json.value(key);
    return v.isString() ? std::optional<QString>(v.toString()) : std::nullopt;
}

}  // namespace

ProviderStore::ProviderStore(std::shared_ptr<PrefStore> prefs, std::shared_ptr<CredentialStore> credentials)
    : m_prefs(std::move(prefs))
    , m_credentials(std::move(credentials))
{
}

QString ProviderStore::credentialKey(const QString &id, const QString &field)
{
    return QStringLiteral("providers.") + id + QLatin1Char('.') + field;
}

QCoro::Task<SourceList> ProviderStore::load()
{
    auto prefs = m_prefs;
    auto credentials = m_credentials;
    const std::optional<QJsonDocument> doc = prefs->getJson(kKey, JsonShape::Array);
    if (!doc)
        co_return SourceList{};
    QList<QJsonObject> entries;
    for (const QJsonValue &v : doc->array()) {
        if (!v.isObject())
            throw ProgrammingError(QStringLiteral("A stored source is not an object"));
        entries.append(v.toObject());
    }
    // Parse every entry before touching the credential store, so a bad entry changes nothing.
    QList<IptvProvider> records;
    for (const QJsonObject &entry : entries)
        records.append(IptvProvider::fromJson(entry));

    bool moved = false;
    SourceList sources;
    for (qsizetype i = 0; i < records.size(); ++i) {
        IptvProvider record = records[i];
        const std::optional<QString> inPrefsPassword = textField(entries[i], kPassword);
        const std::optional<QString> inPrefsToken = textField(entries[i], kToken);
        moved = moved || inPrefsPassword || inPrefsToken;
        record.password = co_await adoptCredential(credentials, credentialKey(record.id, kPassword), inPrefsPassword);
        record.token = co_await adoptCredential(credentials, credentialKey(record.id, kToken), inPrefsToken);
        const std::optional<QString> inPrefsAddress = secretPlaylistAddress(record);
        // A masked address is completed from the credential store; one kept in the clear moves there.
        if (inPrefsAddress || playlistAddressMasked(record)) {
            moved = moved || inPrefsAddress;
            const std::optional<QString> address =
                co_await adoptCredential(credentials, credentialKey(record.id, kM3uUrl), inPrefsAddress);
            record.m3uUrl = completedAddress(*record.m3uUrl, address);
        }
        sources.append(std::make_shared<const IptvProvider>(std::move(record)));
    }
    if (moved)
        // The moved secrets leave the preferences.
        prefs->setJson(kKey, encode(sources), JsonOrder::each(IptvProvider::jsonOrder()));
    co_return sources;
}

QCoro::Task<SourceList> ProviderStore::loadReadable()
{
    auto prefs = m_prefs;
    auto credentials = m_credentials;
    const QJsonDocument doc = QJsonDocument::fromJson(prefs->getString(kKey).value_or(QString()).toUtf8());
    SourceList sources;
    for (const QJsonValue &v : doc.array()) {
        std::optional<IptvProvider> record;
        try {
            if (v.isObject())
                record = IptvProvider::fromJson(v.toObject());
        } catch (const ProgrammingError &) {
        }
        if (!record)
            continue;
        // A secret still in the entry is used as it is: this read moves nothing.
        for (const bool password : {true, false}) {
            const QString field = password ? kPassword : kToken;
            std::optional<QString> value = textField(v.toObject(), field);
            // Named values: GCC 12 mis-builds temporaries inside a co_await.
            const QString key = credentialKey(record->id, field);
            if (!value)
                value = co_await credentials->read(key);
            (password ? record->password : record->token) = value;
        }
        if (playlistAddressMasked(*record)) {
            const QString key = credentialKey(record->id, kM3uUrl);
            const std::optional<QString> address = co_await credentials->read(key);
            record->m3uUrl = completedAddress(*record->m3uUrl, address);
        }
        sources.append(std::make_shared<const IptvProvider>(std::move(*record)));
    }
    co_return sources;
}

QStringList ProviderStore::storedIds() const
{
    QStringList ids;
    const QString text = m_prefs->getString(kKey).value_or(QString());
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    for (const QJsonValue &v : doc.array())
        ids << jsonValueAsText(v.toObject().value(QStringLiteral("id")));
    return ids;
}

QCoro::Task<> ProviderStore::save(SourceList sources)
{
    auto prefs = m_prefs;
    auto credentials = m_credentials;
    QStringList kept;
    for (const auto &source : sources) {
        kept << source->id;
        for (const auto &[field, value] : {std::pair{kPassword, source->password}, std::pair{kToken, source->token}}) {
            if (value)
                co_await credentials->write(credentialKey(source->id, field), *value);
            else
                co_await credentials->remove(credentialKey(source->id, field));
        }
        // A masked address says nothing of the whole one: what the credential store holds stays.
        if (const std::optional<QString> address = secretPlaylistAddress(*source))
            co_await credentials->write(credentialKey(source->id, kM3uUrl), *address);
        else if (source->kind == ProviderKind::m3u && !playlistAddressMasked(*source))
            co_await credentials->remove(credentialKey(source->id, kM3uUrl));
    }
    const QStringList before = storedIds();
    prefs->setJson(kKey, encode(sources), JsonOrder::each(IptvProvider::jsonOrder()));
    for (const QString &id : before) {
        if (kept.contains(id))
            continue;
        co_await credentials->remove(credentialKey(id, kPassword));
        co_await credentials->remove(credentialKey(id, kToken));
        co_await credentials->remove(credentialKey(id, kM3uUrl));
    }
}

const FutureProvider<std::shared_ptr<ProviderStore>> providerStoreProvider(
    [](Ref ref) -> QCoro::Task<std::shared_ptr<ProviderStore>> {
        auto prefs = co_await ref.watchAsync(sharedPrefsProvider);
        co_return std::make_shared<ProviderStore>(prefs, ref.watch(credentialStoreProvider));
    },
    {.name = "providerStoreProvider"});

VELMORA_INSTANTIATE_ELEMENTS(FUTURE, std::shared_ptr<ProviderStore>);

}  // namespace velmora
