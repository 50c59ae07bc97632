/*
 * Turns raw warnings and expiry times into the short English texts of the hub's banners and chip.
 * A warning is sorted by substring into a subject and a reason, which together pick the sentence;
 * without a known reason it passes through unchanged. Expiry texts work on whole 24-hour days
 * between two instants, and the time zone matters only for the month name. The caller passes in
 * the current time, so the functions keep no state.
 */
#include "ui/screens/library/hub_texts.h"

#include <QStringList>

#include <array>
#include <cmath>

namespace velmora {

namespace {

enum class Subject { library, live, other };
enum class Reason { unreachable, certificate, credentials, slow };

// Matching is case-sensitive, so callers pass lower-cased text and lower-case words.
bool containsAny(const QString &text, std::initializer_list<const char *> words)
{
    for (const char *word : words) {
        if (text.contains(QLatin1String(word)))
            return true;
    }
    return false;
}

constexpr qint64 kDayMs = 24LL * 60 * 60 * 1000;

QString counted(qint64 n, const char *unit)
{
    return QString::number(n) + u' ' + QLatin1String(unit) + (n == 1 ? QString() : QStringLiteral("s"));
}

}  // namespace

QString friendlyWarning(const QString &warning)
{
    const QString lower = warning.toLower();
    Subject subject = Subject::other;
    // Tested first, so a warning naming both "emby" and "live tv" counts as the library's.
    if (lower.contains(QLatin1String("emby")))
        subject = Subject::library;
    else if (containsAny(lower, {"live tv", "xtream"}))
        subject = Subject::live;

    // Left unset because each branch below either assigns it or returns. The first match wins:
    // "Socket timeout" is unreachable, not slow.
    Reason reason;
    if (containsAny(lower, {"socket", "connection refused", "failed host lookup", "network is unreachable"}))
        reason = Reason::unreachable;
    else if (containsAny(lower, {"handshake", "certificate", "tlsexception"}))
        reason = Reason::certificate;
    else if (containsAny(lower, {"rejected the credentials", "invalid_login", "failed to authenticate"}))
        reason = Reason::credentials;
    else if (lower.contains(QLatin1String("timeout")))
        reason = Reason::slow;
    else
        return warning;

    switch (reason) {
    case Reason::unreachable:
        if (subject == Subject::library)
            return QStringLiteral("My Library is unreachable — check your internet connection.");
        if (subject == Subject::live)
            return QStringLiteral("Live TV is unreachable — check your internet connection.");
        return QStringLiteral("A service is unreachable — check your internet connection.");
    case Reason::certificate:
        if (subject == Subject::library)
            return QStringLiteral("My Library refused a secure connection (certificate problem).");
        return QStringLiteral("A service refused a secure connection (certificate problem).");
    case Reason::credentials:
        if (subject == Subject::library)
            return QStringLiteral("My Library rejected the saved password — sign in again.");
        if (subject == Subject::live)
            return QStringLiteral("Live TV rejected the saved credentials.");
        return QStringLiteral("A service rejected the saved credentials.");
    case Reason::slow:
        if (subject == Subject::library)
            return QStringLiteral("My Library took too long to respond.");
        // Live TV has no wording of its own here or for certificates: "Xtream timeout" gives live
        // and slow, and so ends at this general sentence.
        return QStringLiteral("A service took too long to respond.");
    }
    return warning;
}

QString expiredAgo(const QDateTime &now, const QDateTime &expiry)
{
    const qint64 days = (now.toMSecsSinceEpoch() - expiry.toMSecsSinceEpoch()) / kDayMs;
    if (days < 1)
        return QStringLiteral("today");
    if (days < 30)
        return counted(days, "day") + QStringLiteral(" ago");
    // Rounded to the nearest 30-day month, halves upwards: 44 days give 1.47 and "1 month ago", 45
    // give 1.5 and "2 months ago". The smallest value here is 30 days, so the count is at least 1.
    const auto months = static_cast<qint64>(std::round(static_cast<double>(days) / 30.0));
    return counted(months, "month") + QStringLiteral(" ago");
}

QString monthYear(const QDateTime &when)
{
    static constexpr std::array<const char *, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // Local time can change the month: 23:30 UTC on 31 December reads "Jan" of the next year one
    // hour east. The date must be valid, since an invalid one has month 0 and at() would throw.
    const QDate date = when.toLocalTime().date();
    return QLatin1String(kMonths.at(static_cast<size_t>(date.month() - 1))) + u' '
           + QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0'));
}

ExpiryChipText expiryChipText(const QDateTime &now, const QDateTime &expiry)
{
    // Whole days truncated toward zero: an expiry less than a day past still reads as 0 days left.
    const qint64 days = (expiry.toMSecsSinceEpoch() - now.toMSecsSinceEpoch()) / kDayMs;
    // An expiry 36 hours past gives -1 and "Live TV expired 1 day ago"; one 12 hours past gives 0
    // and falls to the next branch.
    if (days < 0)
        return {ExpiryForm::expired, QStringLiteral("Live TV expired ") + expiredAgo(now, expiry)};
    // 30 days and 23 hours still truncate to "30 days"; from 31 full days on, the month and year
    // are shown instead.
    if (days < 31)
        return {ExpiryForm::expiresIn, QStringLiteral("Live TV expires in ") + counted(days, "day")};
    return {ExpiryForm::activeUntil, QStringLiteral("Live TV active until ") + monthYear(expiry)};
}

}  // namespace velmora
