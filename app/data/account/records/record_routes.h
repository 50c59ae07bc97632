#pragma once

// Where the record API's requests go: the server URL joined with a route, and the routes of collections,
// records and the "users" auth calls. Collection names and record ids are percent-encoded.

#include <QList>
#include <QPair>
#include <QString>

#include <optional>

namespace velmora {

// The server URL, "/" unless it already ends with one, and the route without its leading "/"; so a
// server URL with or without a trailing "/" gives the same URL.
[[nodiscard]] QString joinServerUrl(const QString &serverUrl, const QString &route);

[[nodiscard]] QString collectionPath(const QString &collection);                       // /api/collections/<c>
[[nodiscard]] QString recordsPath(const QString &collection);                          // .../records
[[nodiscard]] QString recordPath(const QString &collection, const QString &recordId);  // .../records/<id>
[[nodiscard]] QString authWithPasswordPath();                                          // users/auth-with-password
[[nodiscard]] QString authRefreshPath();                                               // users/auth-refresh

using OptionalQuery = QList<QPair<QString, std::optional<QString>>>;
// The query without the parameters whose value is none, in order.
[[nodiscard]] QList<QPair<QString, QString>> presentQuery(const OptionalQuery &query);

}  // namespace velmora
