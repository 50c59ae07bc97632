#pragma once

// The app PIN ("pin_hash") and the per-profile PINs ("pin.<profile id>"). Only a digest is stored:
// "pbkdf2$<iterations>$<salt base64>$<hash base64>" (PBKDF2-HMAC-SHA256, random 16-byte salt). A bare
// 64-hex SHA-256 digest written by older versions still verifies and is then stored again in the new
// form. The empty text means "no PIN".

#include "data/store/pref_keys.h"
#include "platform/services.h"
#include "platform/state/state.h"

namespace velmora {

class PinLock
{
public:
    PinLock(std::shared_ptr<PrefStore> prefs, QString key);

    [[nodiscard]] bool isSet() const;
    // An empty PIN stores the empty text, which removes the protection.
    QCoro::Task<> set(QString pin);
    // False when no PIN is stored; otherwise whether pin matches.
    [[nodiscard]] bool verify(const QString &pin);
    QCoro::Task<> clear();
    [[nodiscard]] const QString &key() const { return m_key; }

    // The stored form of a PIN, with a fresh salt.
    [[nodiscard]] static QString hashPin(const QString &pin);
    [[nodiscard]] static bool matches(const QString &pin, const QString &stored);

private:
    std::shared_ptr<PrefStore> m_prefs;
    QString m_key;
};

class PinController : public PinLock
{
public:
    explicit PinController(std::shared_ptr<PrefStore> prefs)
        : PinLock(std::move(prefs), prefkeys::pinHash.text())
    {
    }
};

class ProfilePinController : public PinLock
{
public:
    ProfilePinController(std::shared_ptr<PrefStore> prefs, const QString &profileId)
        : PinLock(std::move(prefs), prefkeys::pin.of(profileId))
    {
    }
};

class PinUnlockNotifier : public Notifier<bool>
{
public:
    bool build(Ref) { return false; }
    void unlock() { setState(true); }
};

extern const FutureProvider<std::shared_ptr<PinController>> pinControllerProvider;
VELMORA_DECLARE_ELEMENTS(FUTURE, std::shared_ptr<PinController>);

extern const FutureProviderFamily<QString, std::shared_ptr<ProfilePinController>> profilePinProvider;
VELMORA_DECLARE_ELEMENTS(FUTURE, std::shared_ptr<ProfilePinController>);

extern const NotifierProvider<PinUnlockNotifier> pinUnlockProvider;
VELMORA_DECLARE_ELEMENTS(VALUE, PinUnlockNotifier::State);
VELMORA_DECLARE_ELEMENTS(NOTIFIER, PinUnlockNotifier);

// Whether an item rated `rating` may be shown under the limit `maximum` (film or television ladder).
[[nodiscard]] bool isRatingAllowed(const std::optional<QString> &rating, const std::optional<QString> &maximum);

}  // namespace velmora
