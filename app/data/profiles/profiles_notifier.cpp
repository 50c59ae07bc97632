#include "data/profiles/profiles_notifier.h"

#include "platform/ids.h"
#include "platform/json_values.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace velmora {

namespace {

const QString kProfilesKey = QStringLiteral("profiles.v1");
const QString kCurrentKey = QStringLiteral("profiles.current");

QList<Profile> decode(const QString &text)
{
    const QJsonDocument doc = parseJson(text.toUtf8(), kProfilesKey);
    if (!doc.isArray())
        throw Exception(QStringLiteral("The stored profile list is not a list"));
    QList<Profile> profiles;
    for (const QJsonValue &entry : doc.array()) {
        if (!entry.isObject())
            throw ProgrammingError(QStringLiteral("A stored profile is not an object"));
        profiles.append(Profile::fromJson(entry.toObject()));
    }
    return profiles;
}

QString encode(const QList<Profile> &profiles)
{
    QJsonArray array;
    for (const Profile &p : profiles)
        array.append(p.toJson());
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

}  // namespace

QCoro::Task<QList<Profile>> ProfilesNotifier::build(Ref ref)
{
    m_prefs = co_await ref.watchAsync(sharedPrefsProvider);
    m_clock = ref.read(clockProvider);
    const QString stored = m_prefs->getString(kProfilesKey).value_or(QString());
    if (!stored.isEmpty()) {
        QList<Profile> profiles = decode(stored);
        if (!profiles.isEmpty())
            co_return profiles;
    }
    const QList<Profile> builtIn{Profile::builtInDefault()};
    m_prefs->setString(kProfilesKey, encode(builtIn));
    co_return builtIn;
}

QCoro::Task<> ProfilesNotifier::store(const QList<Profile> &profiles)
{
    m_prefs->setString(kProfilesKey, encode(profiles));
    co_return;
}

QCoro::Task<Profile> ProfilesNotifier::add(QString name, QString emoji, qint64 colorValue,
                                           std::optional<QString> maxRating)
{
    auto self = keepAlive();
    auto turn = co_await m_mutations.acquire();
    QList<Profile> profiles = co_await future();
    Profile profile{clockId(QStringLiteral("p_"), *m_clock), name, emoji, colorValue, maxRating, std::nullopt};
    profiles.append(profile);
    co_await store(profiles);
    setData(profiles);
    co_return profile;
}

QCoro::Task<> ProfilesNotifier::save(Profile profile)
{
    auto self = keepAlive();
    auto turn = co_await m_mutations.acquire();
    QList<Profile> profiles = co_await future();
    for (Profile &p : profiles)
        if (p.id == profile.id)
            p = profile;
    co_await store(profiles);
    setData(profiles);
}

QCoro::Task<> ProfilesNotifier::remove(QString id)
{
    if (id == QLatin1String("default"))
        co_return;
    auto self = keepAlive();
    auto turn = co_await m_mutations.acquire();
    QList<Profile> profiles = co_await future();
    profiles.removeIf([&](const Profile &p) { return p.id == id; });
    co_await store(profiles);
    setData(profiles);
    for (const char *prefix : {"favorites.", "recents.", "playback_positions.", "downloads.v1.", "pin."})
        m_prefs->remove(QString::fromLatin1(prefix) + id);
    if (!mounted())
        co_return;
    auto current = ref().notifier(currentProfileIdProvider);
    if (current->state() == id)
        co_await current->set(QStringLiteral("default"));
}

QString CurrentProfileIdNotifier::build(Ref ref)
{
    const AsyncValue<std::shared_ptr<PrefStore>> prefs = ref.watch(sharedPrefsProvider);
    if (const auto *store = prefs.valueOrNull())
        return (*store)->getString(kCurrentKey).value_or(QStringLiteral("default"));
    return QStringLiteral("default");
}

QCoro::Task<> CurrentProfileIdNotifier::set(QString id)
{
    if (!mounted())
        co_return;
    auto self = keepAlive();
    const Ref r = ref();
    std::shared_ptr<PrefStore> prefs = co_await r.readAsync(sharedPrefsProvider);
    prefs->setString(kCurrentKey, id);
    setState(id);
}

const AsyncNotifierProvider<ProfilesNotifier> profilesProvider({.name = "profilesProvider"});

const NotifierProvider<CurrentProfileIdNotifier> currentProfileIdProvider({.name = "currentProfileIdProvider"});

const Provider<Profile> currentProfileProvider(
    [](Ref ref) {
        const QString id = ref.watch(currentProfileIdProvider);
        const AsyncValue<QList<Profile>> profiles = ref.watch(profilesProvider);
        if (const auto *list = profiles.valueOrNull())
            for (const Profile &p : *list)
                if (p.id == id)
                    return p;
        return Profile::builtInDefault();
    },
    {.name = "currentProfileProvider"});

}  // namespace velmora
