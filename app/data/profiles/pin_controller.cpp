#include "data/profiles/pin_controller.h"

#include "data/profiles/age_rating.h"
#include "platform/state/instantiate.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <algorithm>

namespace velmora {

namespace {

constexpr int kIterations = 60000;
constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;

QByteArray derive(const QString &pin, const QByteArray &salt, int iterations)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, pin.toUtf8(), salt, iterations, kHashBytes);
}

bool sameBytes(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

bool isLegacyDigest(const QString &stored)
{
    static const QRegularExpression hex(QRegularExpression::anchoredPattern(QStringLiteral("[0-9a-f]{64}")));
    return hex.match(stored).hasMatch();
}

}  // namespace

PinLock::PinLock(std::shared_ptr<PrefStore> prefs, QString key, QString attemptsKey, std::shared_ptr<Clock> clock)
    : m_prefs(std::move(prefs))
    , m_key(std::move(key))
    , m_attemptsKey(std::move(attemptsKey))
    , m_clock(clock ? std::move(clock) : Clock::system())
{
}

PinLock::Attempts PinLock::attempts() const
{
    const QJsonObject stored = m_prefs->getObjectOrEmpty(m_attemptsKey);
    Attempts read;
    read.failures = std::max(0, stored.value(QLatin1String("failures")).toInt());
    read.atGates = std::clamp(stored.value(QLatin1String("atGates")).toInt(), 0, read.failures);
    // Converted only within range: a double past 64 bits has no integer, and a corrupt entry must not crash.
    const double until = stored.value(QLatin1String("until")).toDouble();
    read.untilMs = until > 0 ? qint64(std::min(until, 9.0e18)) : 0;
    return read;
}

// Every change of a PIN ends here: a wrong entry counts even if the program is killed right after it.
void PinLock::storeAttempts(const Attempts &attempts)
{
    if (attempts.failures == 0) {
        m_prefs->remove(m_attemptsKey);
    } else {
        QJsonObject entry{{QLatin1String("failures"), attempts.failures},
                          {QLatin1String("until"), double(attempts.untilMs)}};
        if (attempts.atGates > 0)
            entry.insert(QLatin1String("atGates"), attempts.atGates);
        m_prefs->setJson(m_attemptsKey, entry);
    }
    m_prefs->sync();
}

int PinLock::failures() const
{
    return attempts().failures;
}

qint64 PinLock::waitMs() const
{
    const Attempts now = attempts();
    if (now.failures < kPinFreeTries)
        return 0;
    // A wait far beyond the longest one means the clock was set back: it is cut to the longest.
    return std::clamp<qint64>(now.untilMs - m_clock->nowMs(), 0, kPinLongestWaitMs);
}

PinCheck PinLock::check(const QString &pin)
{
    if (waitMs() > 0)
        return PinCheck::Waiting;
    const bool right = verify(pin);
    countEntry(right);
    m_matched = m_matched || right;
    return right ? PinCheck::Right : PinCheck::Wrong;
}

QString PinLock::matchedKey() const
{
    return m_matched ? m_key : QString();
}

void PinLock::countEntry(bool right)
{
    if (right)
        storeAttempts({});
    else
        countFailure(false);
}

void PinLock::countGateFailure()
{
    countFailure(true);
}

void PinLock::countFailure(bool atGate)
{
    Attempts next = attempts();
    next.failures = std::min(next.failures + 1, 1000);
    if (atGate)
        next.atGates = std::min(next.atGates + 1, next.failures);
    if (next.failures >= kPinFreeTries) {
        const int doublings = std::min(next.failures - kPinFreeTries, 16);
        next.untilMs = m_clock->nowMs() + std::min(kPinFirstWaitMs << doublings, kPinLongestWaitMs);
    }
    storeAttempts(next);
}

void PinLock::forgiveGateFailures()
{
    Attempts next = attempts();
    if (next.atGates == 0)
        return;
    // Wrong entries typed at this PIN's own prompt still count; a wait that runs stays.
    next.failures -= next.atGates;
    next.atGates = 0;
    storeAttempts(next);
}

PinCheck AnyPinGate::check(const QString &pin)
{
    if (m_locks.isEmpty())
        return PinCheck::Wrong;
    if (waitMs() > 0)
        return PinCheck::Waiting;
    const auto opened = std::find_if(m_locks.cbegin(), m_locks.cend(),
                                     [&pin](const std::shared_ptr<PinLock> &lock) { return lock->verify(pin); });
    if (opened == m_locks.cend()) {
        for (const std::shared_ptr<PinLock> &lock : std::as_const(m_locks))
            lock->countGateFailure();
        return PinCheck::Wrong;
    }
    for (const std::shared_ptr<PinLock> &lock : std::as_const(m_locks)) {
        if (lock == *opened)
            lock->countEntry(true);
        else
            lock->forgiveGateFailures();
    }
    m_matchedKey = (*opened)->key();
    return PinCheck::Right;
}

qint64 AnyPinGate::waitMs() const
{
    qint64 longest = 0;
    for (const std::shared_ptr<PinLock> &lock : m_locks)
        longest = std::max(longest, lock->waitMs());
    return longest;
}

bool PinLock::isSet() const
{
    return !m_prefs->getString(m_key).value_or(QString()).isEmpty();
}

QCoro::Task<> PinLock::set(QString pin)
{
    m_prefs->setString(m_key, pin.isEmpty() ? QString() : hashPin(pin));
    storeAttempts({});
    co_return;
}

bool PinLock::verify(const QString &pin)
{
    const QString stored = m_prefs->getString(m_key).value_or(QString());
    if (stored.isEmpty() || !matches(pin, stored))
        return false;
    if (isLegacyDigest(stored))
        m_prefs->setString(m_key, hashPin(pin));
    return true;
}

QCoro::Task<> PinLock::clear()
{
    m_prefs->remove(m_key);
    storeAttempts({});
    co_return;
}

QString PinLock::hashPin(const QString &pin)
{
    QByteArray salt(kSaltBytes, Qt::Uninitialized);
    QRandomGenerator::system()->generate(reinterpret_cast<quint32 *>(salt.data()),
                                         reinterpret_cast<quint32 *>(salt.data() + salt.size()));
    return QStringLiteral("pbkdf2$%1$%2$%3")
        .arg(kIterations)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(derive(pin, salt, kIterations).toBase64()));
}

bool PinLock::matches(const QString &pin, const QString &stored)
{
    if (isLegacyDigest(stored))
        return sameBytes(QCryptographicHash::hash(pin.toUtf8(), QCryptographicHash::Sha256).toHex(), stored.toLatin1());
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts[0] != QLatin1String("pbkdf2"))
        return false;
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    if (!ok || iterations <= 0 || iterations > 10'000'000)
        return false;
    const QByteArray salt = QByteArray::fromBase64(parts[2].toLatin1());
    const QByteArray expected = QByteArray::fromBase64(parts[3].toLatin1());
    return !expected.isEmpty() && sameBytes(derive(pin, salt, iterations), expected);
}

bool isRatingAllowed(const std::optional<QString> &rating, const std::optional<QString> &maximum)
{
    if (!maximum || maximum->trimmed().isEmpty() || !rating || rating->trimmed().isEmpty())
        return true;
    // A text off the scale (a score, an unknown word) says nothing about age: it passes, as an unrated title does.
    const std::optional<AgeRating> item = ageRatingOf(*rating), cap = ageRatingOf(*maximum);
    return !item || !cap || isAtOrBelow(*item, *cap);
}

const FutureProvider<std::shared_ptr<PinController>> pinControllerProvider(
    [](Ref ref) -> QCoro::Task<std::shared_ptr<PinController>> {
        std::shared_ptr<PrefStore> prefs = co_await ref.watchAsync(sharedPrefsProvider);
        co_return std::make_shared<PinController>(std::move(prefs), ref.read(clockProvider));
    },
    {.name = "pinControllerProvider"});

const FutureProviderFamily<QString, std::shared_ptr<ProfilePinController>> profilePinProvider(
    [](Ref ref, QString profileId) -> QCoro::Task<std::shared_ptr<ProfilePinController>> {
        std::shared_ptr<PrefStore> prefs = co_await ref.watchAsync(sharedPrefsProvider);
        co_return std::make_shared<ProfilePinController>(std::move(prefs), profileId, ref.read(clockProvider));
    },
    {.name = "profilePinProvider"});

const NotifierProvider<PinUnlockNotifier> pinUnlockProvider({.name = "pinUnlockProvider"});

VELMORA_INSTANTIATE_ELEMENTS(VALUE, PinUnlockNotifier::State);
VELMORA_INSTANTIATE_ELEMENTS(NOTIFIER, PinUnlockNotifier);
VELMORA_INSTANTIATE_ELEMENTS(FUTURE, std::shared_ptr<PinController>);
VELMORA_INSTANTIATE_ELEMENTS(FUTURE, std::shared_ptr<ProfilePinController>);

}  // namespace velmora
