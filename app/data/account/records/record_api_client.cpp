#include "data/account/records/record_api_client.h"

#include "data/account/records/record_routes.h"
#include "data/account/auth/server_url.h"
#include "data/account/records/velmora_reply.h"
#include "platform/callback_awaiter.h"
#include "platform/json_values.h"

#include <QJsonArray>

namespace velmora {

using namespace std::chrono_literals;

namespace {

// A list that never comes back short would page forever; a million records is far beyond any account.
constexpr int kMaxFullListPages = 1000;

HttpOptions accountHttpOptions()
{
    HttpOptions options;
    options.connectTimeout = 30s;
    options.sendTimeout = 30s;
    options.receiveTimeout = 30s;
    options.acceptStatus = everyStatus();
    return options;
}

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

}  // namespace

// A token refresh under way: whoever finds the token refused meanwhile waits for it instead of sending
// another.
struct TokenRenewal
{
    bool accepted = false;
    std::exception_ptr failure;
    std::vector<std::function<void(bool)>> waiters;
};

struct RecordApiClient::Core
{
    QString serverUrl;
    HttpClient http;
    std::shared_ptr<AuthStore> store;
    // The last token an auth route handed out: one the server is known to have taken.
    QString confirmedToken{};
    std::shared_ptr<TokenRenewal> renewal{};
    std::function<void()> renewed{};
};

namespace {

QCoro::Task<bool> renewToken(std::shared_ptr<RecordApiClient::Core> core, QString stale, bool tell,
                             RequestOptions options);

// The token the request goes with: the store's while it is valid, none otherwise.
QString sendableToken(const RecordApiClient::Core &core)
{
    return core.store->isValid() ? core.store->token() : QString();
}

QCoro::Task<HttpResponse> sendOnce(std::shared_ptr<RecordApiClient::Core> core, QByteArray method, QString url,
                                   std::optional<OrderedJsonObject> body, QString token, RequestOptions options)
{
    options.headers.prepend({"Content-Type", "application/json"});
    options.headers.prepend({"Accept-Language", "en-US"});
    if (!token.isEmpty())
        options.headers.prepend({"Authorization", token.toUtf8()});
    // Arguments of a co_await are named values throughout: GCC 12 mishandles temporaries (conditionals,
    // aggregates) inside a co_await expression.
    HttpBody payload;
    if (body)
        payload = HttpBody::json(*body);
    try {
        co_return co_await core->http.send(method, url, std::move(payload), std::move(options));
    } catch (const HttpException &failure) {
        throw RecordApiException::fromTransport(failure);
    }
}

// Owns the core for its whole run: the client may go while a call is under way. A record request whose
// token the server refuses (it ran out, or was revoked and issued anew elsewhere) is sent once more after
// one refresh of the token; the auth routes themselves never are.
QCoro::Task<QJsonObject> call(std::shared_ptr<RecordApiClient::Core> core, QByteArray method, QString route,
                              std::optional<OrderedJsonObject> body, OptionalQuery query, RequestOptions options,
                              bool renewOnRefusal = true)
{
    if (!isAccountServerSet(core->serverUrl))
        throw Exception(kNoAccountServerMessage);
    options.query = presentQuery(query) + options.query;
    const QString url = joinServerUrl(core->serverUrl, route);
    const QString what = QString::fromLatin1(method) + QLatin1Char(' ') + route;

    const QString token = sendableToken(*core);
    HttpResponse response = co_await sendOnce(core, method, url, body, token, options);
    if (response.status == 401 && renewOnRefusal && !token.isEmpty()) {
        RequestOptions renewal;
        renewal.cancel = options.cancel;
        const bool renewed = co_await renewToken(core, token, true, std::move(renewal));
        if (renewed) {
            const QString fresh = sendableToken(*core);
            response = co_await sendOnce(core, method, url, body, fresh, options);
        }
    }
    if (response.status > 399)
        throw RecordApiException::fromStatus(response.status, response.body, what, response.headers);
    if (response.body.trimmed().isEmpty())
        co_return QJsonObject{};
    co_return readAccountJson(std::move(response.body), what).object();
}

// A refresh answered after the store moved on (a sign-out, another sign-in) must not bring the old
// sign-in back, so its answer is only saved while the store still holds the token it refreshed.
QCoro::Task<QJsonObject> authCall(std::shared_ptr<RecordApiClient::Core> core, QString route,
                                  std::optional<OrderedJsonObject> body, RequestOptions options)
{
    const bool refresh = !body;
    const QString sent = core->store->token();
    QByteArray method("POST");
    OptionalQuery noQuery;
    const QJsonObject json = co_await call(core, std::move(method), std::move(route), std::move(body),
                                           std::move(noQuery), std::move(options), false);
    if (refresh && core->store->token() != sent)
        throw Exception(QStringLiteral("The sign-in changed while its token was being refreshed"));
    const QJsonValue record = json.value(QLatin1String("record"));
    const QString token = json.value(QLatin1String("token")).toString();
    core->store->save(token, record.isObject() ? std::optional<QJsonObject>(record.toObject()) : std::nullopt);
    core->confirmedToken = token;
    co_return json;
}

// The server's answer that it takes this token no more, as opposed to one that may pass.
bool refusesToken(const HttpException &failure)
{
    return failure.failure() == HttpFailure::Status && (failure.status() == 401 || failure.status() == 403);
}

// One refresh of a token the server refused, shared by everyone who finds it refused meanwhile. True when
// the store holds a fresh token. A refresh the server refuses too ends the sign-in on this device: the
// token is dropped (the account's record stays, so changes wait for the next sign-in) and false answered.
// Failures that may pass reach the caller.
QCoro::Task<bool> renewToken(std::shared_ptr<RecordApiClient::Core> core, QString stale, bool tell,
                             RequestOptions options)
{
    if (core->store->token() != stale)
        co_return core->store->isValid();
    if (const std::shared_ptr<TokenRenewal> running = core->renewal) {
        CallbackAwaiter<bool> joined(
            [running](std::function<void(bool)> done) { running->waiters.push_back(std::move(done)); });
        co_await joined;
        if (running->failure)
            std::rethrow_exception(running->failure);
        co_return running->accepted;
    }
    // An expired token was never sent, so its refusal says nothing of it.
    const bool sendable = !sendableToken(*core).isEmpty();
    auto renewal = std::make_shared<TokenRenewal>();
    core->renewal = renewal;
    bool refused = false;
    try {
        QString refreshRoute = authRefreshPath();
        std::optional<OrderedJsonObject> noBody;
        co_await authCall(core, std::move(refreshRoute), std::move(noBody), std::move(options));
        renewal->accepted = true;
    } catch (const HttpException &failure) {
        refused = refusesToken(failure);
        if (!refused)
            renewal->failure = std::current_exception();
    } catch (...) {
        renewal->failure = std::current_exception();
    }
    if (core->renewal == renewal)
        core->renewal.reset();
    if (refused && sendable && core->store->token() == stale) {
        qWarning("account: the server refused the sign-in's token and its refresh");
        const std::optional<QJsonObject> record = core->store->record();
        core->store->save(QString(), record);
    } else if (!renewal->accepted && core->store->token() != stale && core->store->isValid()) {
        // Another sign-in or refresh replaced the token meanwhile: that one goes.
        renewal->failure = nullptr;
        renewal->accepted = true;
    }
    if (renewal->accepted && tell && core->renewed)
        core->renewed();
    std::vector<std::function<void(bool)>> waiters = std::move(renewal->waiters);
    for (const auto &wake : waiters)
        wake(renewal->accepted);
    if (renewal->failure)
        std::rethrow_exception(renewal->failure);
    co_return renewal->accepted;
}

RecordApiException signInRefused()
{
    return RecordApiException(HttpFailure::Status, QStringLiteral("Not signed in to the account"), 401, {});
}

QCoro::Task<> confirmCall(std::shared_ptr<RecordApiClient::Core> core, bool again)
{
    const QString token = sendableToken(*core);
    if (token.isEmpty())
        throw signInRefused();
    if (!again && token == core->confirmedToken)
        co_return;
    RequestOptions options;
    const bool renewed = co_await renewToken(core, token, true, std::move(options));
    if (!renewed)
        throw signInRefused();
}

QCoro::Task<RecordPage> listCall(std::shared_ptr<RecordApiClient::Core> core, QString collection, int page,
                                 int perPage, ListQuery query, RequestOptions options)
{
    OptionalQuery params{
        {QStringLiteral("page"), QString::number(page)},
        {QStringLiteral("perPage"), QString::number(perPage)},
        {QStringLiteral("skipTotal"), query.skipTotal ? std::optional<QString>(boolText(*query.skipTotal)) : std::nullopt},
        {QStringLiteral("filter"), query.filter},
        {QStringLiteral("sort"), query.sort},
    };
    QByteArray method("GET");
    QString route = recordsPath(collection);
    std::optional<QJsonObject> noBody;
    const QJsonObject json = co_await call(core, std::move(method), std::move(route), std::move(noBody),
                                           std::move(params), std::move(options));
    co_return RecordPage::fromJson(json);
}

// A server may cap its pages below the size asked for: a page ends the list when it is the last of the
// pages the server counted, or, when it counts none, when it is shorter than the size it says it used.
bool isLastPage(const RecordPage &got, int page)
{
    if (got.totalPages >= 0)
        return page >= got.totalPages;
    const int pageSize = got.perPage > 0 ? got.perPage : RecordApiClient::kFullListPageSize;
    return got.items.size() < pageSize;
}

QCoro::Task<QList<QJsonObject>> fullListCall(std::shared_ptr<RecordApiClient::Core> core, QString collection,
                                             ListQuery query, RequestOptions options)
{
    query.skipTotal = true;
    QList<QJsonObject> all;
    for (int page = 1; page <= kMaxFullListPages; ++page) {
        const RecordPage got = co_await listCall(core, collection, page, RecordApiClient::kFullListPageSize, query, options);
        all += got.items;
        if (!isLastPage(got, page))
            continue;
        // A list short of the server's own count is not the account's whole copy: a merge would take
        // the missing records for removed ones.
        if (got.totalItems > all.size()) {
            qWarning("account: the list of %s ended with %lld of %d records", qUtf8Printable(collection),
                     static_cast<long long>(all.size()), got.totalItems);
            throw Exception(QStringLiteral("The account server sent only part of a list; it is asked again later."),
                            Recovery::Transient);
        }
        co_return all;
    }
    throw Exception(QStringLiteral("The account server's list of %1 did not end after %2 pages")
                        .arg(collection)
                        .arg(kMaxFullListPages));
}

QCoro::Task<QJsonObject> firstCall(std::shared_ptr<RecordApiClient::Core> core, QString collection, QString filter,
                                   RequestOptions options)
{
    ListQuery query;
    query.filter = filter;
    query.skipTotal = true;
    const RecordPage got = co_await listCall(core, collection, 1, 1, query, std::move(options));
    if (got.items.isEmpty())
        throw RecordApiException::notFound();
    co_return got.items.first();
}

QCoro::Task<> removeCall(std::shared_ptr<RecordApiClient::Core> core, QString route, RequestOptions options)
{
    QByteArray method("DELETE");
    std::optional<QJsonObject> noBody;
    OptionalQuery noQuery;
    co_await call(core, std::move(method), std::move(route), std::move(noBody), std::move(noQuery), std::move(options));
}

}  // namespace

RecordApiClient::RecordApiClient(QString serverUrl, std::shared_ptr<Clock> clock)
    : m_core(std::make_shared<Core>(Core{std::move(serverUrl), HttpClient(accountHttpOptions()),
                                         std::make_shared<AuthStore>(std::move(clock))}))
{
}

const QString &RecordApiClient::baseUrl() const
{
    return m_core->serverUrl;
}

AuthStore &RecordApiClient::authStore() const
{
    return *m_core->store;
}

std::shared_ptr<AuthStore> RecordApiClient::sharedAuthStore() const
{
    return m_core->store;
}

QString RecordApiClient::buildUrl(const QString &route) const
{
    return joinServerUrl(m_core->serverUrl, route);
}

QCoro::Task<QJsonObject> RecordApiClient::authWithPassword(const QString &identity, const QString &password,
                                                           RequestOptions options) const
{
    return authCall(m_core, authWithPasswordPath(),
                    QJsonObject{{QStringLiteral("identity"), identity}, {QStringLiteral("password"), password}},
                    std::move(options));
}

QCoro::Task<QJsonObject> RecordApiClient::authRefresh(RequestOptions options) const
{
    return authCall(m_core, authRefreshPath(), std::nullopt, std::move(options));
}

QCoro::Task<bool> RecordApiClient::renewSignIn(RequestOptions options) const
{
    return renewToken(m_core, m_core->store->token(), false, std::move(options));
}

QCoro::Task<> RecordApiClient::confirmSignIn(bool again) const
{
    return confirmCall(m_core, again);
}

void RecordApiClient::onRenewed(std::function<void()> renewed) const
{
    m_core->renewed = std::move(renewed);
}

QCoro::Task<RecordPage> RecordApiClient::getList(const QString &collection, int page, int perPage, ListQuery query,
                                                 RequestOptions options) const
{
    return listCall(m_core, collection, page, perPage, std::move(query), std::move(options));
}

QCoro::Task<QList<QJsonObject>> RecordApiClient::getFullList(const QString &collection, ListQuery query,
                                                             RequestOptions options) const
{
    return fullListCall(m_core, collection, std::move(query), std::move(options));
}

QCoro::Task<QJsonObject> RecordApiClient::getFirstListItem(const QString &collection, const QString &filter,
                                                           RequestOptions options) const
{
    return firstCall(m_core, collection, filter, std::move(options));
}

QCoro::Task<QJsonObject> RecordApiClient::getOne(const QString &collection, const QString &id,
                                                 RequestOptions options) const
{
    return call(m_core, "GET", recordPath(collection, id), {}, {}, std::move(options));
}

QCoro::Task<QJsonObject> RecordApiClient::create(const QString &collection, const OrderedJsonObject &body,
                                                 RequestOptions options) const
{
    return call(m_core, "POST", recordsPath(collection), body, {}, std::move(options));
}

QCoro::Task<QJsonObject> RecordApiClient::update(const QString &collection, const QString &id,
                                                 const OrderedJsonObject &body, RequestOptions options) const
{
    return call(m_core, "PATCH", recordPath(collection, id), body, {}, std::move(options));
}

QCoro::Task<> RecordApiClient::remove(const QString &collection, const QString &id, RequestOptions options) const
{
    return removeCall(m_core, recordPath(collection, id), std::move(options));
}

}  // namespace velmora
