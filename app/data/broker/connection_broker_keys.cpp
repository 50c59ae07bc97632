// The keys that tie a stream to its pool and account, and the rewrite of a stream URL to another
// account of the same server.

#include "data/broker/connection_broker.h"

#include "data/live/xtream_credentials.h"

#include <QRegularExpression>
#include <QUrl>

namespace velmora {

namespace {

// User name and password segments are anything without "/"; an extension has no "/", "." or "?".
const QRegularExpression kLivePath(QStringLiteral("/live/[^/]+/[^/]+/(\\d+)\\.[^/.?]+$"));
const QRegularExpression kMoviePath(QStringLiteral("/movie/[^/]+/[^/]+/(\\d+)\\.([^/.?]+)$"));
const QRegularExpression kSeriesPath(QStringLiteral("/series/[^/]+/[^/]+/(\\d+)\\.([^/.?]+)$"));
const QRegularExpression kTimeshiftPath(
    QStringLiteral("/timeshift/[^/]+/[^/]+/(\\d+)/(\\d{4}-\\d{2}-\\d{2}:\\d{2}-\\d{2})/(\\d+)\\.ts$"));

std::optional<qint64> digitsOf(const QRegularExpressionMatch &match, int group)
{
    bool ok = false;
    const qint64 value = match.captured(group).toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

std::optional<QList<int>> integersOf(const QString &text, int expected)
{
    const QStringList parts = text.split(QLatin1Char('-'));
    if (parts.size() != expected)
        return std::nullopt;
    QList<int> values;
    for (const QString &part : parts) {
        bool ok = false;
        values.append(part.toInt(&ok));
        if (!ok)
            return std::nullopt;
    }
    return values;
}

}  // namespace

QString ConnectionBroker::normalizeServer(const IptvProvider &provider)
{
    QString server = provider.server.value_or(QString()).trimmed();
    while (server.endsWith(QLatin1Char('/')))
        server.chop(1);
    return server;
}

QString ConnectionBroker::poolKey(const IptvProvider &provider)
{
    return normalizeServer(provider).toLower();
}

SourceList ConnectionBroker::poolFor(const IptvProvider &provider, const SourceList &providers)
{
    const QString key = poolKey(provider);
    SourceList pool;
    bool hasSelf = false;
    for (const IptvProviderPtr &candidate : providers) {
        if (candidate && candidate->kind == ProviderKind::xtream && poolKey(*candidate) == key) {
            pool.append(candidate);
            hasSelf = hasSelf || candidate.get() == &provider;
        }
    }
    if (!hasSelf)
        pool.append(std::make_shared<const IptvProvider>(provider));
    return pool;
}

QString ConnectionBroker::providerKey(const IptvProvider &provider)
{
    return poolKey(provider) + QLatin1Char('|') + provider.username.value_or(QString()).trimmed().toLower();
}

QString ConnectionBroker::streamKey(const Channel &channel, const IptvProvider &provider)
{
    const QString prefix = provider.id + QLatin1Char(':');
    const QString id = channel.id.startsWith(prefix) ? channel.id.mid(prefix.size()) : channel.id;
    return poolKey(provider) + QLatin1Char('|') + id;
}

int ConnectionBroker::connectionLimit(const IptvProvider &provider)
{
    if (provider.connectionLimit < 1)
        return IptvProvider::defaultConnectionLimit;
    return std::min(provider.connectionLimit, IptvProvider::maxConnectionLimit);
}

std::optional<QDateTime> ConnectionBroker::parseTimeshiftStart(const QString &text)
{
    const QStringList halves = text.split(QLatin1Char(':'));
    if (halves.size() != 2)
        return std::nullopt;
    const auto date = integersOf(halves.at(0), 3);
    const auto time = integersOf(halves.at(1), 2);
    if (!date || !time)
        return std::nullopt;
    // The panel's wall clock, not this computer's: held as bare fields (in UTC, which skips and doubles
    // no hour), so the builder writes back exactly what the URL said.
    const QDateTime start(QDate(date->at(0), date->at(1), date->at(2)), QTime(time->at(0), time->at(1)), Qt::UTC);
    return start.isValid() ? std::optional<QDateTime>(start) : std::nullopt;
}

QString ConnectionBroker::urlFor(const Channel &channel, const IptvProvider &account)
{
    const XtreamCredentials credentials = XtreamCredentials::forSource(account);
    const QUrl url(channel.url);
    const QString path = url.isValid() ? url.path() : QString();

    if (const QRegularExpressionMatch m = kLivePath.match(path); m.hasMatch()) {
        if (const auto id = digitsOf(m, 1))
            return credentials.liveStreamUrl(*id);
    }
    if (const QRegularExpressionMatch m = kMoviePath.match(path); m.hasMatch()) {
        if (const auto id = digitsOf(m, 1))
            return credentials.vodStreamUrl(*id, m.captured(2));
    }
    if (const QRegularExpressionMatch m = kSeriesPath.match(path); m.hasMatch()) {
        if (const auto id = digitsOf(m, 1))
            return credentials.seriesStreamUrl(*id, m.captured(2));
    }
    if (const QRegularExpressionMatch m = kTimeshiftPath.match(path); m.hasMatch()) {
        const auto minutes = digitsOf(m, 1);
        const auto start = parseTimeshiftStart(m.captured(2));
        const auto id = digitsOf(m, 3);
        if (minutes && start && id && *minutes <= std::numeric_limits<int>::max())
            return credentials.timeshiftUrl(int(*minutes), *start, *id);
    }
    if (channel.streamId)
        return credentials.liveStreamUrl(*channel.streamId);
    return channel.url;
}

}  // namespace velmora
