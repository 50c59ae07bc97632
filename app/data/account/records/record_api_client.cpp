#include "data/account/records/record_api_client.h"

#include "data/account/records/record_routes.h"
#include "data/account/auth/server_url.h"
#include "data/account/records/velmora_reply.h"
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

struct RecordApiClient::Core
{
    QString serverUrl;
    HttpClient http;
    std::shared_ptr<AuthStore> store;
};

namespace {

// Owns the core for its whole run: the client may go while a call is under way.
QCoro::Task<QJsonObject> call(std::shared_ptr<RecordApiClient::Core> core, QByteArray method, QString route,
                              std::optional<OrderedJsonObject> body, OptionalQuery query, RequestOptions options)
{
    if (!isAccountServerSet(core->serverUrl))
        throw Exception(kNoAccountServerMessage);
    options.headers.prepend({"Content-Type", "application/json"});
    options.headers.prepend({"Accept-Language", "en-US"});
    if (core->store->isValid())
        options.headers.prepend({"Authorization", core->store->token().toUtf8()});
    options.query = presentQuery(query) + options.query;
    const QString url = joinServerUrl(core->serverUrl, route);
    const QString what = QString::fromLatin1(method) + QLatin1Char(' ') + route;

    // Arguments of a co_await are named values throughout: GCC 12 mishandles temporaries (conditionals,
    // aggregates) inside a co_await expression.
    HttpBody payload;
    if (body)
        payload = HttpBody::json(*body);
    HttpResponse response;
    try {
        response = co_await core->http.send(method, url, std::move(payload), std::move(options));
    } catch (const HttpException &failure) {
        throw RecordApiException::fromTransport(failure);
    }
    if (response.status > 399)
        throw RecordApiException::fromStatus(response.status, response.body, what);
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
                                           std::move(noQuery), std::move(options));
    if (refresh && core->store->token() != sent)
        throw Exception(QStringLiteral("The sign-in changed while its token was being refreshed"));
    const QJsonValue record = json.value(QLatin1String("record"));
    core->store->save(json.value(QLatin1String("token")).toString(),
                      record.isObject() ? std::optional<QJsonObject>(record.toObject()) : std::nullopt);
    co_return json;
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

// A server may cap its pages below the size asked for: a page ends the list when it is shorter than the
// size the server says it used, or when it is the last of the pages the server counted.
bool isLastPage(const RecordPage &got, int page)
{
    const int pageSize = got.perPage > 0 ? got.perPage : RecordApiClient::kFullListPageSize;
    return got.items.size() < pageSize || (got.totalPages >= 0 && page >= got.totalPages);
}

QCoro::Task<QList<QJsonObject>> fullListCall(std::shared_ptr<RecordApiClient::Core> core, QString collection,
                                             ListQuery query, RequestOptions options)
{
    query.skipTotal = true;
    QList<QJsonObject> all;
    for (int page = 1; page <= kMaxFullListPages; ++page) {
        const RecordPage got = co_await listCall(core, collection, page, RecordApiClient::kFullListPageSize, query, options);
        all += got.items;
        if (isLastPage(got, page))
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
