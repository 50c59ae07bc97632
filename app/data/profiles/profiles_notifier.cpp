#include "data/profiles/profiles_notifier.h"

#include "data/profiles/profile_entries.h"
#include "data/profiles/profile_playbacks.h"
#include "platform/errors.h"
#include "platform/state/instantiate.h"

#include <algorithm>

namespace velmora {

namespace {

// A profile list that is not a list is retried like malformed text.
QList<Profile> readStored(const PrefStore &prefs)
{
    const std::optional<QJsonDocument> doc =
        prefs.getJson(prefkeys::profiles.text(), JsonShape::Array, ShapeFailure::Malformed);
    QList<Profile> profiles;
    if (!doc)
        return profiles;
    for (const QJsonValue &entry : doc->array()) {
        if (!entry.isObject())
            throw ProgrammingError(QStringLiteral("A stored profile is not an object"));
        profiles.append(Profile::fromJson(entry.toObject()));
    }
    return profiles;
}

void writeStored(PrefStore &prefs, const QList<Profile> &profiles)
{
    QJsonArray array;
    for (const Profile &p : profiles)
        array.append(p.toJson());
    prefs.setJson(prefkeys::profiles.text(), array, JsonOrder::each(Profile::jsonOrder()));
}

}  // namespace

QCoro::Task<QList<Profile>> ProfilesNotifier::build(Ref ref)
{
    m_deps = co_await StoreDeps::watch(ref, StoreDeps::Needs::Prefs);
    m_clock = ref.read(clockProvider);
    const QList<Profile> profiles = readStored(*m_deps.prefs);
    if (!profiles.isEmpty())
        co_return profiles;
    const QList<Profile> builtIn{Profile::builtInDefault()};
    writeStored(*m_deps.prefs, builtIn);
    co_return builtIn;
}

QCoro::Task<> ProfilesNotifier::persist(QList<Profile> profiles)
{
    writeStored(*m_deps.prefs, profiles);
    co_return;
}

QCoro::Task<Profile> ProfilesNotifier::add(QString name, QString emoji, qint64 colorValue,
                                           std::optional<QString> maxRating)
{
    const Change change = [this, name, emoji, colorValue, maxRating](QList<Profile> profiles)
        -> std::optional<QList<Profile>> {
        // Two profiles added within one millisecond would share an id, and with it a PIN and a cap.
        qint64 ms = m_clock->nowMs();
        const auto taken = [&profiles](const QString &id) {
            return std::any_of(profiles.cbegin(), profiles.cend(), [&id](const Profile &p) { return p.id == id; });
        };
        while (taken(QStringLiteral("p_") + QString::number(ms)))
            ++ms;
        profiles.append({QStringLiteral("p_") + QString::number(ms), name, emoji, colorValue, maxRating, std::nullopt});
        return profiles;
    };
    const std::optional<QList<Profile>> profiles = co_await mutate(change);
    co_return profiles->last();
}

QCoro::Task<> ProfilesNotifier::save(Profile profile)
{
    const Change change = [profile](QList<Profile> profiles) -> std::optional<QList<Profile>> {
        for (Profile &p : profiles)
            if (p.id == profile.id)
                p = profile;
        return profiles;
    };
    co_await mutate(change);
}

QCoro::Task<> ProfilesNotifier::remove(QString id)
{
    if (id == QLatin1String("default"))
        co_return;
    auto self = keepAlive();
    // What plays for the profile in use ends before its entries go: nothing it watched is written after
    // that, neither for it nor for the profile that takes its place.
    if (mounted() && ref().read(currentProfileIdProvider) == id) {
        const std::shared_ptr<ProfilePlaybacks> playbacks = ref().read(profilePlaybacksProvider);
        co_await playbacks->endAll();
    }
    const Change change = [id](QList<Profile> profiles) -> std::optional<QList<Profile>> {
        profiles.removeIf([&](const Profile &p) { return p.id == id; });
        return profiles;
    };
    co_await mutate(change);
    removeProfileEntries(*m_deps.prefs, id);
    m_deps.prefs->sync();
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
        return (*store)->getString(prefkeys::currentProfile.text()).value_or(QStringLiteral("default"));
    return QStringLiteral("default");
}

QCoro::Task<> CurrentProfileIdNotifier::set(QString id)
{
    if (!mounted())
        co_return;
    auto self = keepAlive();
    [[maybe_unused]] auto turn = co_await m_switches.acquire();
    if (!mounted())
        co_return;
    const Ref r = ref();
    // What plays for the profile in use saves and ends under it before another takes over.
    if (id != state()) {
        const std::shared_ptr<ProfilePlaybacks> playbacks = r.read(profilePlaybacksProvider);
        co_await playbacks->endAll();
        if (!mounted())
            co_return;
    }
    std::shared_ptr<PrefStore> prefs = co_await r.readAsync(sharedPrefsProvider);
    prefs->setString(prefkeys::currentProfile.text(), id);
    prefs->sync();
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

VELMORA_INSTANTIATE_ELEMENTS(VALUE, Profile);
VELMORA_INSTANTIATE_ELEMENTS(VALUE, CurrentProfileIdNotifier::State);
VELMORA_INSTANTIATE_ELEMENTS(NOTIFIER, CurrentProfileIdNotifier);
VELMORA_INSTANTIATE_ELEMENTS(FUTURE, ProfilesNotifier::State);
VELMORA_INSTANTIATE_ELEMENTS(ASYNC_NOTIFIER, ProfilesNotifier);

}  // namespace velmora
