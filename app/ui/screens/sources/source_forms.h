#pragma once

// The checks and records of the add-provider forms, apart from their widgets.

#include "data/sources/iptv_provider.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace velmora {

// The typed "Connections" text: a trimmed decimal integer; anything else or below 1 gives 5, above 99 gives 99.
[[nodiscard]] int parseConnectionsText(const QString &text);

// The edit form's field checks; none when the field passes. A name must not be blank; a connection limit
// must be a whole number from 1 to 99 (the edit form refuses what the add form would round).
[[nodiscard]] std::optional<QString> editNameProblem(const QString &typed);
[[nodiscard]] std::optional<QString> editConnectionsProblem(const QString &typed);
// A playlist address typed again must be a whole http(s) address.
[[nodiscard]] std::optional<QString> editPlaylistAddressProblem(const QString &typed);

// The trimmed display name, or the kind's own name when that is empty.
[[nodiscard]] QString displayNameOr(const QString &typed, const QString &fallback);

// Throws Exception with the form's text when an account reply has no "user_info" or its "auth" reads as 0.
void checkXtreamAccount(const QJsonObject &reply);

// The Xtream form's failure for an address whose account reply is not JSON (a web page, another service).
[[nodiscard]] QString notAnXtreamPanelMessage(const QString &server);

// The M3U form's failure for a playlist address whose reply holds no entry.
inline const QString kNoChannelsAtAddress = QStringLiteral("No channels found at this address.");

// The trimmed address, with "http://" in front when it names no scheme ("lan:8096" is host and port).
[[nodiscard]] QString withDefaultScheme(const QString &typed);

// Only the scheme's first four letters, case-sensitive, as the forms check them.
[[nodiscard]] bool startsWithHttp(const QString &url);

struct XtreamForm
{
    QString name;
    QString server;
    QString username;
    QString password;
    QString connections;
};

[[nodiscard]] IptvProvider xtreamRecord(const XtreamForm &form, qint64 nowMs);
[[nodiscard]] IptvProvider m3uRecord(const QString &name, const QString &url, qint64 nowMs);
// Emby or Jellyfin; the server is kept as typed (trimmed), the password never.
[[nodiscard]] IptvProvider mediaServerRecord(ProviderKind kind, const QString &name, const QString &server,
                                             const QString &username, const QString &token, const QString &userId,
                                             qint64 nowMs);

}  // namespace velmora
