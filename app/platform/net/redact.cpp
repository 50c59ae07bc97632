/*
 * Masks credentials in free text and recognises text masked that way. Each of the three patterns
 * captures the part to keep as group 1 and matches the credential after it. redact() writes group
 * 1 back followed by a mask, and hasMaskedCredentials() compares what follows group 1 with the
 * same mask, so the masks in both must change together.
 */
#include "platform/net/redact.h"

#include <QRegularExpression>

namespace velmora {

namespace {

const QString kHidden = QStringLiteral("***");

// Xtream stream paths: /live/<user>/<pass>/..., and the same for movie, series and timeshift.
const QRegularExpression &xtreamPath()
{
    static const QRegularExpression re(QStringLiteral(R"((/(?:live|movie|series|timeshift)/)[^/\s?#"']+/[^/\s?#"']+(?=[/?#\s"']|$))"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

const QRegularExpression &credentialQuery()
{
    static const QRegularExpression re(
        QStringLiteral(R"(([?&;](?:username|password|api_key|ApiKey|token|X-Plex-Token|_pbauth)=)[^&#\s"']*)"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

const QRegularExpression &userInfo()
{
    static const QRegularExpression re(QStringLiteral(R"(([a-z][a-z0-9+.-]*://)[^/?#@\s"']+@)"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

bool anyMatchHolds(const QRegularExpression &re, const QString &text, const QString &masked)
{
    for (QRegularExpressionMatchIterator it = re.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        // In ?token=*** group 1 is "?token=" and the rest equals the mask; in ?token=abc the rest
        // is "abc", so the search goes on.
        if (match.captured(0).mid(match.capturedLength(1)) == masked)
            return true;
    }
    return false;
}

}  // namespace

bool hasMaskedCredentials(const QString &text)
{
    if (!text.contains(kHidden))
        return false;
    return anyMatchHolds(credentialQuery(), text, kHidden)
        || anyMatchHolds(userInfo(), text, kHidden + QLatin1Char('@'))
        || anyMatchHolds(xtreamPath(), text, kHidden + QLatin1Char('/') + kHidden);
}

QString redact(const QString &text)
{
    QString out = text;
    out.replace(xtreamPath(), QStringLiteral("\\1") + kHidden + QLatin1Char('/') + kHidden);
    out.replace(credentialQuery(), QStringLiteral("\\1") + kHidden);
    out.replace(userInfo(), QStringLiteral("\\1") + kHidden + QLatin1Char('@'));
    return out;
}

}  // namespace velmora
