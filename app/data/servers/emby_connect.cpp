// Signing in: with a server's own user name and password, through Emby Connect, and the exchange of a
// Connect login for a server login. These calls wait for the user, so only reaching the server is timed.

#include "data/servers/emby_jellyfin_client.h"

#include "data/servers/server_platform.h"
#include "platform/json_values.h"

namespace velmora {

using namespace std::chrono_literals;

namespace {

const QByteArray kConnectApplication = "Velmora/1.0";

// Both values of a sign-in reply, or the failure message when either is missing or empty.
EmbyLogin loginFrom(const QJsonObject &reply, const QJsonValue &userId, const QString &failure)
{
    EmbyLogin login{jsonValueAsText(reply.value(QLatin1String("AccessToken"))), jsonValueAsText(userId)};
    if (login.accessToken.isEmpty() || login.userId.isEmpty())
        throw Exception(failure);
    return login;
}

QJsonValue userIdOf(const QJsonObject &reply)
{
    return reply.value(QLatin1String("User")).toObject().value(QLatin1String("Id"));
}

HttpClient connectService()
{
    return HttpClient({.baseUrl = withoutOneTrailingSlash(EmbyJellyfinClient::services().connectServiceUrl),
                       .headers = {{"Accept", "application/json"}, {"X-Application", kConnectApplication}},
                       .connectTimeout = 10s});
}

}  // namespace

QCoro::Task<EmbyLogin> EmbyJellyfinClient::authenticate(QString baseUrl, QString userName, QString password)
{
    const HttpClient http({.baseUrl = withoutOneTrailingSlash(baseUrl),
                           .headers = serverHeaders(std::nullopt, baseUrl),
                           .connectTimeout = 10s});
    const HttpBody body =
        HttpBody::json(QJsonObject{{QStringLiteral("Username"), userName}, {QStringLiteral("Pw"), password}});
    const QString path = QStringLiteral("/Users/AuthenticateByName");
    const HttpResponse reply = co_await http.post(path, body);
    const QJsonObject json = reply.jsonObject();
    co_return loginFrom(json, userIdOf(json), QStringLiteral("Server returned no token / user id"));
}

QCoro::Task<EmbyLogin> EmbyJellyfinClient::connectAuthenticate(QString nameOrEmail, QString password)
{
    const HttpClient http = connectService();
    const HttpBody body =
        HttpBody::form({{QStringLiteral("nameOrEmail"), nameOrEmail}, {QStringLiteral("rawpw"), password}});
    const QString path = QStringLiteral("/service/user/authenticate");
    const HttpResponse reply = co_await http.post(path, body);
    const QJsonObject json = reply.jsonObject();
    co_return loginFrom(json, userIdOf(json), QStringLiteral("Emby Connect returned no token"));
}

QCoro::Task<QList<QJsonObject>> EmbyJellyfinClient::connectListServers(QString connectToken, QString connectUserId)
{
    const HttpClient http = connectService();
    const QString path = QStringLiteral("/service/servers");
    const RequestOptions options{.query = {{QStringLiteral("UserId"), connectUserId}},
                                 .headers = {{"X-Connect-UserToken", connectToken.toUtf8()}}};
    const HttpResponse reply = co_await http.get(path, options);
    QList<QJsonObject> servers;
    for (const QJsonValue &server : reply.jsonArray()) {
        if (server.isObject())
            servers.append(server.toObject());
    }
    co_return servers;
}

QCoro::Task<EmbyLogin> EmbyJellyfinClient::connectExchange(QString accessKey, QString connectUserId,
                                                           QString serverUrl)
{
    const HttpClient http({.baseUrl = withoutOneTrailingSlash(serverUrl),
                           .headers = {{"Accept", "application/json"},
                                       {"X-Emby-Token", accessKey.toUtf8()},
                                       {"Authorization", mediaBrowserHeader(std::nullopt).toUtf8()}},
                           .connectTimeout = 10s});
    const QString path = QStringLiteral("/Connect/Exchange");
    const RequestOptions options{
        .query = {{QStringLiteral("format"), QStringLiteral("json")}, {QStringLiteral("ConnectUserId"), connectUserId}}};
    const HttpResponse reply = co_await http.get(path, options);
    const QJsonObject json = reply.jsonObject();
    co_return loginFrom(json, json.value(QLatin1String("LocalUserId")), QStringLiteral("Server rejected Connect exchange"));
}

}  // namespace velmora
