/*
 * Turns session data and times into the words and glyphs of the account screens. The functions
 * keep no state and take the current time as a parameter, so the same input gives the same text,
 * apart from loadedAtText(), which also depends on the local time zone. deviceSubtitle() builds on
 * relativeTime(), and deviceName() falls back on platformLabel().
 */
#include "ui/screens/account/account_texts.h"

#include <QStringList>

namespace velmora {

namespace {

// Counted in whole days of 24 hours, not calendar days.
constexpr qint64 kRecentDays = 14;

}  // namespace

qint64 remainingSeconds(const QDateTime &expiry, const QDateTime &now)
{
    // Toward zero, as a whole-second count of a duration is.
    return (expiry.toMSecsSinceEpoch() - now.toMSecsSinceEpoch()) / 1000;
}

// Minutes are not carried into hours: 3725 seconds give "62:05".
QString formatRemaining(qint64 seconds)
{
    return QString::number(seconds / 60) + QLatin1Char(':') + QStringLiteral("%1").arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// Uses the largest unit that fits and drops the rest, so 7199 seconds read "1h ago". The tests run
// from small to large, and each relies on the earlier ones having returned. A time later than now
// gives a negative count and reads "just now".
QString relativeTime(const std::optional<QDateTime> &time, const QDateTime &now)
{
    if (!time)
        return QStringLiteral("never seen");
    const qint64 seconds = (now.toMSecsSinceEpoch() - time->toMSecsSinceEpoch()) / 1000;
    if (seconds < 60)
        return QStringLiteral("just now");
    if (seconds < 3600)
        return QString::number(seconds / 60) + QStringLiteral("m ago");
    if (seconds < 86400)
        return QString::number(seconds / 3600) + QStringLiteral("h ago");
    const qint64 days = seconds / 86400;
    if (days < 30)
        return QString::number(days) + QStringLiteral("d ago");
    // A month is 30 days and a year 12 of those, so 359 days read "11mo ago" and 360 days already
    // "1y ago".
    const qint64 months = days / 30;
    if (months < 12)
        return QString::number(months) + QStringLiteral("mo ago");
    return QString::number(months / 12) + QStringLiteral("y ago");
}

QString platformLabel(const QString &platform)
{
    const QString word = platform.toLower();
    if (word == QLatin1String("ios"))
        return QStringLiteral("iPhone or iPad");
    if (word == QLatin1String("android"))
        return QStringLiteral("Android");
    if (word == QLatin1String("macos"))
        return QStringLiteral("Mac");
    if (word == QLatin1String("tv"))
        return QStringLiteral("TV");
    if (word == QLatin1String("windows"))
        return QStringLiteral("Windows");
    if (word == QLatin1String("linux"))
        return QStringLiteral("Linux");
    if (word == QLatin1String("web"))
        return QStringLiteral("Browser");
    return QStringLiteral("Unknown device");
}

// Knows the same words as platformLabel(); a platform added to one needs adding to the other, or
// its row pairs a proper name with the fallback glyph.
LineGlyph platformGlyph(const QString &platform)
{
    const QString word = platform.toLower();
    if (word == QLatin1String("ios") || word == QLatin1String("android"))
        return LineGlyph::phone;
    if (word == QLatin1String("macos") || word == QLatin1String("windows") || word == QLatin1String("linux"))
        return LineGlyph::laptop;
    if (word == QLatin1String("tv"))
        return LineGlyph::television;
    if (word == QLatin1String("web"))
        return LineGlyph::globe;
    return LineGlyph::devices;
}

QString deviceName(const SessionInfo &session)
{
    return session.deviceLabel.isEmpty() ? platformLabel(session.platform) : session.deviceLabel;
}

bool isRecentSession(const SessionInfo &session, const QDateTime &now)
{
    if (!session.revokedAt)
        return true;
    // The division drops the part day: revoked 13 days and 23 hours ago gives 13 and still counts,
    // while exactly 14 times 24 hours gives 14 and does not.
    const qint64 days = (now.toMSecsSinceEpoch() - session.revokedAt->toMSecsSinceEpoch()) / 86'400'000;
    return days < kRecentDays;
}

QString deviceSubtitle(const SessionInfo &session, const QDateTime &now)
{
    QStringList parts;
    if (!session.appVersion.isEmpty())
        parts << session.appVersion;
    parts << relativeTime(session.lastSeen ? session.lastSeen : session.created, now);
    if (session.revokedAt)
        parts << QStringLiteral("Revoked");
    return parts.join(QStringLiteral(" • "));
}

QString loadedAtText(const QDateTime &loadedAt, const QDateTime &now)
{
    const QDateTime local = loadedAt.toLocalTime();
    // Built by hand: the system locale's "AM" may be another word.
    const int hour = local.time().hour() % 12 == 0 ? 12 : local.time().hour() % 12;
    // Hours 0 and 12 both show as 12, so 00:05 is "12:05 AM", 12:05 is "12:05 PM" and 14:05 is
    // "2:05 PM".
    const QString clock = QStringLiteral("%1:%2 %3")
                              .arg(QString::number(hour), QStringLiteral("%1").arg(local.time().minute(), 2, 10, QLatin1Char('0')),
                                   local.time().hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
    // Both dates are compared in local time, so the day changes at the user's midnight and not at
    // that of UTC.
    if (local.date() == now.toLocalTime().date())
        return QStringLiteral("Loaded at ") + clock;
    return QStringLiteral("Loaded on %1/%2 at %3")
        .arg(QString::number(local.date().month()), QString::number(local.date().day()), clock);
}

}  // namespace velmora
