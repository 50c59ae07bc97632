// The Plex account service (sign-in, PIN linking, the account check, the account's servers) and the
// watchlist on the discover service. Each call has an HTTP client of its own.

#include "data/servers/plex_client.h"

#include "data/servers/server_platform.h"
#include "platform/json_values.h"
#include "platform/net/cancel_wait.h"

namespace velmora {

using namespace std::chrono_literals;

namespace {

const HttpBody kNoAccountBody;

HttpClient accountService(const std::optional<QString> &token)
{
    return HttpClient({.baseUrl = withoutOneTrailingSlash(PlexClient::services().accountServiceUrl),
                       .headers = PlexClient::commonHeaders(token),
                       .connectTimeout = 10s,
                       .receiveTimeout = 30s,
                       .savedSignIn = token && !token->isEmpty()});
}

Exception serviceFailure(const QString &what)
{
    return Exception(PlexClient::services().accountServiceName + what);
}

QCoro::Task<QString> pollPin(qint64 pinId, CancelToken cancel, PlexPinTiming timing)
{
    const HttpClient http = accountService(std::nullopt);
    const QString path = QStringLiteral("/api/v2/pins/") + QString::number(pinId);
    const RequestOptions options{.cancel = cancel};
    const QString cancelled = QStringLiteral("PIN linking was cancelled");
    for (int attempt = 0; attempt < timing.attempts; ++attempt) {
        co_await waitOrCancel(timing.interval, cancel);
        if (cancel.isCancelled())
            throw Exception(cancelled);
        QString token;
        try {
            const HttpResponse reply = co_await http.get(path, options);
            token = jsonValueAsText(reply.jsonObject().value(QLatin1String("authToken")));
        } catch (const Exception &) {
        } catch (const ProgrammingError &) {
        }
        if (cancel.isCancelled())
            throw Exception(cancelled);
        if (!token.isEmpty())
            co_return token;
    }
    throw Exception(QStringLiteral("PIN authorization timed out — try again from Settings."));
}

}  // namespace

QByteArray PlexClient::basicCredentials(const QString &userName, const QString &password)
{
    return "Basic " + (userName + QLatin1Char(':') + password).toUtf8().toBase64();
}

QCoro::Task<QString> PlexClient::signIn(QString userName, QString password)
{
    const HttpClient http = accountService(std::nullopt);
    const QString path = QStringLiteral("/users/sign_in.json");
    const RequestOptions options{.headers = {{"Authorization", basicCredentials(userName, password)}}};
    const HttpResponse reply = co_await http.post(path, kNoAccountBody, options);
    const QString token =
        jsonValueAsText(reply.jsonObject().value(QLatin1String("user")).toObject().value(QLatin1String("authToken")));
    if (token.isEmpty())
        throw serviceFailure(QStringLiteral(" did not return an auth token"));
    co_return token;
}

QCoro::Task<QList<PlexServerEntry>> PlexClient::listServers(QString token)
{
    const HttpClient http = accountService(token);
    const QString path = QStringLiteral("/api/resources");
    const RequestOptions options{
        .query = {{QStringLiteral("includeHttps"), QStringLiteral("1")}, {QStringLiteral("includeRelay"), QStringLiteral("1")}}};
    const HttpResponse reply = co_await http.get(path, options);
    co_return plex::serversFromResources(reply.body);
}

QCoro::Task<PlexPinStart> PlexClient::startPinAuth(PlexPinTiming timing)
{
    const HttpClient http = accountService(std::nullopt);
    const QString path = QStringLiteral("/api/v2/pins");
    // The link page takes only the short, non-strong codes, and the code must work where the user types it.
    const RequestOptions options{.query = {{QStringLiteral("strong"), QStringLiteral("false")}}};
    const HttpResponse reply = co_await http.post(path, kNoAccountBody, options);
    const QJsonObject pin = reply.jsonObject();
    const QString code = jsonValueAsText(pin.value(QLatin1String("code")));
    if (code.isEmpty())
        throw serviceFailure(QStringLiteral(" did not return a PIN code"));
    PlexPinStart start;
    start.code = code;
    start.pinId = jsonValueAsInt(pin.value(QLatin1String("id")));
    // The poll gets its values as parameters: a coroutine must not live on a lambda's captures.
    start.poll = [pinId = start.pinId, cancel = start.cancel, timing] { return pollPin(pinId, cancel, timing); };
    co_return start;
}

QCoro::Task<QString> PlexClient::verifyAccount(QString token)
{
    const HttpClient http = accountService(token);
    const QString path = QStringLiteral("/api/v2/user");
    const HttpResponse reply = co_await http.get(path);
    const QJsonObject user = reply.jsonObject();
    const QString email = jsonValueAsText(user.value(QLatin1String("email")));
    co_return email.isEmpty() ? jsonValueAsText(user.value(QLatin1String("username"))) : email;
}

QCoro::Task<QList<PlexItem>> PlexClient::watchlist() const
{
    const HttpClient http({.baseUrl = withoutOneTrailingSlash(services().discoverServiceUrl),
                           .headers = commonHeaders(m_token),
                           .connectTimeout = 10s,
                           .receiveTimeout = 30s});
    const QString path = QStringLiteral("/library/sections/watchlist/all");
    const RequestOptions options{.query = {{QStringLiteral("X-Plex-Container-Start"), QStringLiteral("0")},
                                           {QStringLiteral("X-Plex-Container-Size"), QStringLiteral("60")},
                                           {QStringLiteral("includeFields"), QStringLiteral("thumb,art,year,type,title,ratingKey")}}};
    try {
        const HttpResponse reply = co_await http.get(path, options);
        co_return plex::containerItems(reply.body, QStringLiteral("Metadata")).value_or(QList<PlexItem>{});
    } catch (const Exception &) {
    } catch (const ProgrammingError &) {
    }
    co_return QList<PlexItem>{};
}

}  // namespace velmora
