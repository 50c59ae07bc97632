#include "data/account/pairing/pair_repo.h"

#include "data/account/auth/server_url.h"
#include "data/account/auth/server_url_notifier.h"
#include "data/account/records/velmora_reply.h"
#include "data/account/sessions/session_info.h"
#include "platform/json_values.h"

#include <algorithm>
#include <limits>

using namespace std::chrono_literals;

namespace velmora {

namespace {

QString withoutTrailingSlash(QString url)
{
    if (url.endsWith(QLatin1Char('/')))
        url.chop(1);
    return url;
}

std::optional<QString> bodyText(const QJsonObject &body, const QString &field)
{
    const QJsonValue value = body.value(field);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    return jsonValueAsText(value);
}

}  // namespace

PairRepo::PairRepo(QString baseUrl)
    : m_http(HttpOptions{.baseUrl = withoutTrailingSlash(std::move(baseUrl)),
                         .headers = {{QByteArrayLiteral("Accept"), QByteArrayLiteral("application/json")}},
                         .connectTimeout = 8s,
                         .receiveTimeout = 12s,
                         .acceptStatus = [](int status) { return status > 0 && status < 500; }})
{
}

void PairRepo::requireServer() const
{
    if (!isAccountServerSet(m_http.options().baseUrl))
        throw Exception(kNoAccountServerMessage);
}

QCoro::Task<PairStart> PairRepo::start() const
{
    requireServer();
    // The platform's word, never the host name: the approving phone shows it to a person.
    const HttpBody body = HttpBody::json(QJsonObject{{QStringLiteral("device"), platformMachineWord()}});
    const HttpResponse reply = co_await m_http.post(QStringLiteral("/api/velmora/pair/start"), body);
    if (reply.status != 200)
        throw Exception(QStringLiteral("Pairing server returned ") + QString::number(reply.status));
    const QJsonObject object = replyObject(reply);
    PairStart start{bodyText(object, QStringLiteral("code")).value_or(QString()),
                    bodyText(object, QStringLiteral("pollKey")).value_or(QString())};
    const QJsonValue expires = object.value(QStringLiteral("expiresInSec"));
    if (expires.isDouble())
        start.expiresInSec = int(std::clamp(expires.toDouble(), 0.0, double(std::numeric_limits<int>::max())));
    co_return start;
}

QCoro::Task<PairPoll> PairRepo::poll(QString code, QString pollKey) const
{
    requireServer();
    RequestOptions options{.query = {{QStringLiteral("code"), code}, {QStringLiteral("key"), pollKey}}};
    const HttpResponse reply = co_await m_http.get(QStringLiteral("/api/velmora/pair/poll"), std::move(options));
    if (reply.status == 404 || reply.status == 410)
        co_return PairPoll{PairPoll::kExpired, std::nullopt};
    const QJsonObject object = replyObject(reply);
    co_return PairPoll{bodyText(object, QStringLiteral("status")).value_or(PairPoll::kPending),
                       bodyText(object, QStringLiteral("token"))};
}

QCoro::Task<std::optional<PairInfo>> PairRepo::info(QString code) const
{
    requireServer();
    RequestOptions options{.query = {{QStringLiteral("code"), code}}};
    const HttpResponse reply = co_await m_http.get(QStringLiteral("/api/velmora/pair/info"), std::move(options));
    if (reply.status != 200)
        co_return std::nullopt;
    co_return PairInfo{bodyText(replyObject(reply), QStringLiteral("device")).value_or(QString())};
}

QCoro::Task<> PairRepo::approve(QString code, QString token) const
{
    requireServer();
    RequestOptions options{.headers = {{QByteArrayLiteral("X-Velmora-Auth"), token.toUtf8()}}};
    const HttpBody body = HttpBody::json(QJsonObject{{QStringLiteral("code"), code}});
    const HttpResponse reply =
        co_await m_http.post(QStringLiteral("/api/velmora/pair/approve"), body, std::move(options));
    if (reply.status != 200)
        throw Exception(replyError(reply).value_or(QStringLiteral("Approve failed (")
                                                   + QString::number(reply.status) + QLatin1Char(')')));
}

const FutureProvider<std::shared_ptr<PairRepo>> pairRepoProvider(
    [](Ref ref) -> QCoro::Task<std::shared_ptr<PairRepo>> {
        co_return std::make_shared<PairRepo>(co_await ref.watchAsync(serverUrlProvider));
    },
    {.name = "pairRepoProvider"});

VELMORA_INSTANTIATE_ELEMENTS(FUTURE, std::shared_ptr<PairRepo>);

}  // namespace velmora
