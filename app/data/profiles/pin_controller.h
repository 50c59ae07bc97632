#pragma once

// The app PIN ("pin_hash") and the per-profile PINs ("pin.<profile id>"). Only a digest is stored:
// "pbkdf2$<iterations>$<salt base64>$<hash base64>" (PBKDF2-HMAC-SHA256, random 16-byte salt). A bare
// 64-hex SHA-256 digest written by older versions still verifies and is then stored again in the new
// form. The empty text means "no PIN".
//
// Guessing is slowed down: after kPinFreeTries wrong entries in a row each further try waits, 30 s after
// the fifth and twice as long after each wrong one since. The count and the end of the wait are stored
// beside the PIN, so a restart does not reset them; a right entry does. A wrong entry at a gate of several
// PINs counts against each of them, and a right entry there takes back what such gates counted.

#include "data/store/pref_keys.h"
#include "platform/services.h"
#include "platform/state/state.h"

namespace velmora {

inline constexpr int kPinFreeTries = 5;
inline constexpr qint64 kPinFirstWaitMs = 30'000;
inline constexpr qint64 kPinLongestWaitMs = 3'600'000;

// What one entry of a PIN came to.
enum class PinCheck { Right, Wrong, Waiting };

// What a typed PIN is checked against: one stored PIN, or any of several.
class PinGate
{
public:
    virtual ~PinGate() = default;
    // Counts wrong entries; while a wait runs compares nothing.
    [[nodiscard]] virtual PinCheck check(const QString &pin) = 0;
    // How long until the next try is taken; 0 when it is taken now.
    [[nodiscard]] virtual qint64 waitMs() const = 0;
    // The key of the stored PIN the last right entry matched ("pin_hash", "pin.<profile id>"); empty
    // before one.
    [[nodiscard]] virtual QString matchedKey() const = 0;
};

class PinLock : public PinGate
{
public:
    PinLock(std::shared_ptr<PrefStore> prefs, QString key, QString attemptsKey,
            std::shared_ptr<Clock> clock = Clock::system());

    [[nodiscard]] bool isSet() const;
    // An empty PIN stores the empty text, which removes the protection.
    QCoro::Task<> set(QString pin);
    // False when no PIN is stored; otherwise whether pin matches.
    [[nodiscard]] bool verify(const QString &pin);
    // verify for a person typing: counts wrong entries, and while a wait runs compares nothing.
    [[nodiscard]] PinCheck check(const QString &pin) override;
    [[nodiscard]] qint64 waitMs() const override;
    [[nodiscard]] QString matchedKey() const override;
    // Counts one typed entry that verify judged: a right one ends the count, a wrong one may start a wait.
    void countEntry(bool right);
    // A wrong entry typed at a gate of several PINs: counted as any other, and remembered as the gate's.
    void countGateFailure();
    // A right entry at such a gate, of another PIN: the failures gates counted here are taken back.
    void forgiveGateFailures();
    [[nodiscard]] int failures() const;
    QCoro::Task<> clear();
    [[nodiscard]] const QString &key() const { return m_key; }

    // The stored form of a PIN, with a fresh salt.
    [[nodiscard]] static QString hashPin(const QString &pin);
    [[nodiscard]] static bool matches(const QString &pin, const QString &stored);

private:
    struct Attempts
    {
        int failures = 0;
        // Of the failures, those typed at a gate of several PINs.
        int atGates = 0;
        qint64 untilMs = 0;
    };
    [[nodiscard]] Attempts attempts() const;
    void storeAttempts(const Attempts &attempts);
    void countFailure(bool atGate);

    std::shared_ptr<PrefStore> m_prefs;
    QString m_key;
    QString m_attemptsKey;
    std::shared_ptr<Clock> m_clock;
    bool m_matched = false;
};

// Any of several PINs opens it; a wrong entry counts against each, and while one of them makes the next
// try wait, none is compared. A right entry clears the failures gates counted against each of them: whoever
// knows one of the PINs typed them, so they were no guesses at the others.
class AnyPinGate : public PinGate
{
public:
    explicit AnyPinGate(QList<std::shared_ptr<PinLock>> locks) : m_locks(std::move(locks)) {}

    [[nodiscard]] PinCheck check(const QString &pin) override;
    [[nodiscard]] qint64 waitMs() const override;
    [[nodiscard]] QString matchedKey() const override { return m_matchedKey; }

private:
    QList<std::shared_ptr<PinLock>> m_locks;
    QString m_matchedKey;
};

class PinController : public PinLock
{
public:
    explicit PinController(std::shared_ptr<PrefStore> prefs, std::shared_ptr<Clock> clock = Clock::system())
        : PinLock(std::move(prefs), prefkeys::pinHash.text(), prefkeys::pinHashAttempts.text(), std::move(clock))
    {
    }
};

class ProfilePinController : public PinLock
{
public:
    ProfilePinController(std::shared_ptr<PrefStore> prefs, const QString &profileId,
                         std::shared_ptr<Clock> clock = Clock::system())
        : PinLock(std::move(prefs), prefkeys::pin.of(profileId), prefkeys::pinAttempts.of(profileId), std::move(clock))
    {
    }
};

class PinUnlockNotifier : public Notifier<bool>
{
public:
    bool build(Ref) { return false; }
    void unlock() { setState(true); }
    // "Lock now": the PIN screen shows again until the PIN is entered.
    void lock() { setState(false); }
};

extern const FutureProvider<std::shared_ptr<PinController>> pinControllerProvider;
VELMORA_DECLARE_ELEMENTS(FUTURE, std::shared_ptr<PinController>);

extern const FutureProviderFamily<QString, std::shared_ptr<ProfilePinController>> profilePinProvider;
VELMORA_DECLARE_ELEMENTS(FUTURE, std::shared_ptr<ProfilePinController>);

extern const NotifierProvider<PinUnlockNotifier> pinUnlockProvider;
VELMORA_DECLARE_ELEMENTS(VALUE, PinUnlockNotifier::State);
VELMORA_DECLARE_ELEMENTS(NOTIFIER, PinUnlockNotifier);

// Whether an item rated `rating` may be shown under the limit `maximum`, both placed on one age scale
// (age_rating.h): film and television ratings side by side, other countries' ages by age. An absent or
// blank rating or limit, or one off the scale, lets the item pass.
[[nodiscard]] bool isRatingAllowed(const std::optional<QString> &rating, const std::optional<QString> &maximum);

}  // namespace velmora
