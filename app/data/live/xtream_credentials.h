#pragma once

#include "data/live/panel_clock.h"
#include "data/sources/iptv_provider.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUrl>

#include <utility>

namespace velmora {

// One Xtream Codes account and the builders of every URL of it. Stream and guide paths take the user name and
// password unchanged, as the servers expect; only the query values of the player API and the guide are
// percent-encoded.
class XtreamCredentials
{
public:
    XtreamCredentials(QString server, QString username, QString password);
    // The account of an Xtream source; throws ProgrammingError when its server, user name or password is
    // missing.
    [[nodiscard]] static XtreamCredentials forSource(const IptvProvider &source);
    // An Xtream source with a server, user name and password that are none of them empty.
    [[nodiscard]] static bool completeIn(const IptvProvider &source);

    [[nodiscard]] const QString &server() const { return m_server; }
    [[nodiscard]] const QString &username() const { return m_username; }
    [[nodiscard]] const QString &password() const { return m_password; }

    [[nodiscard]] QString liveStreamUrl(qint64 streamId) const;
    [[nodiscard]] QString vodStreamUrl(qint64 streamId, const QString &extension) const;
    [[nodiscard]] QString seriesStreamUrl(qint64 episodeId, const QString &extension) const;
    // The start is written from its own calendar fields, so a local time gives a local URL.
    [[nodiscard]] QString timeshiftUrl(int durationMinutes, const QDateTime &start, qint64 streamId) const;
    // The catch-up URL of a programme that starts at that instant: the start as the panel's clock shows it,
    // since the panel names its archive by its own wall clock.
    [[nodiscard]] QString catchupUrl(int durationMinutes, const QDateTime &programmeStart, qint64 streamId,
                                     const PanelClock &panel) const;
    [[nodiscard]] QString xmltvUrl() const;

    // <base>/player_api.php?username=..&password=..[&action=..][&<extra>..], in this order.
    [[nodiscard]] QUrl playerApiUrl(const QString &action = {},
                                    const QList<std::pair<QString, QString>> &extra = {}) const;

private:
    [[nodiscard]] QString streamPath(QLatin1String kind) const;

    QString m_server;
    QString m_username;
    QString m_password;
    QString m_base;  // the server without one trailing "/"
};

}  // namespace velmora
