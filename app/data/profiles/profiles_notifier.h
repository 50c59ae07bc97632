#pragma once

// The profile list ("profiles.v1") and the current profile id ("profiles.current").

#include "data/profiles/profile.h"
#include "data/store/store_deps.h"
#include "platform/services.h"
#include "platform/state/mutation_queue.h"
#include "platform/store/store_notifier.h"

#include <QList>

namespace velmora {

class ProfilesNotifier : public StoreNotifier<QList<Profile>>
{
public:
    QCoro::Task<QList<Profile>> build(Ref ref);

    // Appends a profile with a fresh id ("p_" + epoch ms) and no avatar; returns it.
    QCoro::Task<Profile> add(QString name, QString emoji, qint64 colorValue, std::optional<QString> maxRating);
    // Replaces every entry with the profile's id; an unknown id changes nothing but is still stored.
    QCoro::Task<> save(Profile profile);
    // Drops the profile, its per-profile entries, and makes "default" current if it was; what plays for it
    // then ends first (profile_playbacks.h). "default" itself is refused silently.
    QCoro::Task<> remove(QString id);

private:
    QCoro::Task<> persist(QList<Profile> profiles) override;
    [[nodiscard]] PrefStore *storage() const override { return m_deps.prefs.get(); }

    StoreDeps m_deps;
    std::shared_ptr<Clock> m_clock;
};

class CurrentProfileIdNotifier : public Notifier<QString>
{
public:
    // "default" while the store is not available; then the stored id, or "default".
    QString build(Ref ref);
    // Writes "profiles.current" (waiting for the store first), then publishes. Another id than the current
    // one first ends what plays for the current profile (profile_playbacks.h) and waits for its last save.
    QCoro::Task<> set(QString id);

private:
    // One switch at a time, in the order asked: the last one asked is the one that stands.
    MutationQueue m_switches;
};

extern const AsyncNotifierProvider<ProfilesNotifier> profilesProvider;
VELMORA_DECLARE_ELEMENTS(FUTURE, ProfilesNotifier::State);
VELMORA_DECLARE_ELEMENTS(ASYNC_NOTIFIER, ProfilesNotifier);
extern const NotifierProvider<CurrentProfileIdNotifier> currentProfileIdProvider;
VELMORA_DECLARE_ELEMENTS(VALUE, CurrentProfileIdNotifier::State);
VELMORA_DECLARE_ELEMENTS(NOTIFIER, CurrentProfileIdNotifier);

// The first profile of the list with the current id; the built-in profile while the list loads, fails or
// has no such entry.
extern const Provider<Profile> currentProfileProvider;
VELMORA_DECLARE_ELEMENTS(VALUE, Profile);

}  // namespace velmora
