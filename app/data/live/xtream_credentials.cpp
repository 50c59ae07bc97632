#include "data/live/xtream_credentials.h"

#include "platform/errors.h"

namespace velmora {

namespace {

QString encodedQueryValue(const QString &value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

void appendQueryItem(QString &query, const QString &key, const QString &value)
{
    if (!query.isEmpty())
        query += u'&';
    query += encodedQueryValue(key);
    query += u'=';
    query += encodedQueryValue(value);
}

QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

}  // namespace

XtreamCredentials::XtreamCredentials(QString server, QString username, QString password)
    : m_server(std::move(server))
    , m_username(std::move(username))
    , m_password(std::move(password))
    , m_base(m_server.endsWith(u'/') ? m_server.chopped(1) : m_server)
{
}

XtreamCredentials XtreamCredentials::forSource(const IptvProvider &source)
{
    if (!source.server || !source.username || !source.password) {
        throw ProgrammingError(
            QStringLiteral("The Xtream source \"%1\" lacks its server, user name or password").arg(source.name));
    }
    return XtreamCredentials(*source.server, *source.username, *source.password);
}

bool XtreamCredentials::completeIn(const IptvProvider &source)
{
    const auto present = [](const std::optional<QString> &text) { return text && !text->isEmpty(); };
    return source.kind == ProviderKind::xtream && present(source.server) && present(source.username)
        && present(source.password);
}

QString XtreamCredentials::streamPath(QLatin1String kind) const
{
    return m_base + u'/' + kind + u'/' + m_username + u'/' + m_password + u'/';
}

QString XtreamCredentials::liveStreamUrl(qint64 streamId) const
{
    return streamPath(QLatin1String("live")) + QString::number(streamId) + QLatin1String(".ts");
}

QString XtreamCredentials::vodStreamUrl(qint64 streamId, const QString &extension) const
{
    return streamPath(QLatin1String("movie")) + QString::number(streamId) + u'.' + extension;
}

QString XtreamCredentials::seriesStreamUrl(qint64 episodeId, const QString &extension) const
{
    return streamPath(QLatin1String("series")) + QString::number(episodeId) + u'.' + extension;
}

QString XtreamCredentials::timeshiftUrl(int durationMinutes, const QDateTime &start, qint64 streamId) const
{
    const QDate date = start.date();
    const QTime time = start.time();
    const QString startText = QString::number(date.year()) + u'-' + twoDigits(date.month()) + u'-'
        + twoDigits(date.day()) + u':' + twoDigits(time.hour()) + u'-' + twoDigits(time.minute());
    return streamPath(QLatin1String("timeshift")) + QString::number(durationMinutes) + u'/' + startText + u'/'
        + QString::number(streamId) + QLatin1String(".ts");
}

QString XtreamCredentials::catchupUrl(int durationMinutes, const QDateTime &programmeStart, qint64 streamId,
                                      const PanelClock &panel) const
{
    return timeshiftUrl(durationMinutes, panel.wallClockOf(programmeStart), streamId);
}

QString XtreamCredentials::xmltvUrl() const
{
    return m_base + QLatin1String("/xmltv.php?username=") + encodedQueryValue(m_username)
        + QLatin1String("&password=") + encodedQueryValue(m_password);
}

QUrl XtreamCredentials::playerApiUrl(const QString &action, const QList<std::pair<QString, QString>> &extra) const
{
    QString query;
    appendQueryItem(query, QStringLiteral("username"), m_username);
    appendQueryItem(query, QStringLiteral("password"), m_password);
    if (!action.isEmpty())
        appendQueryItem(query, QStringLiteral("action"), action);
    for (const auto &[key, value] : extra)
        appendQueryItem(query, key, value);
    QUrl url(m_base + QLatin1String("/player_api.php"));
    url.setQuery(query, QUrl::StrictMode);
    return url;
}

}  // namespace velmora
