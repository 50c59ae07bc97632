#pragma once

// The client of the account server's record API (PocketBase's public API), one per server URL, with its
// auth store. Every call sends "Accept-Language" and "Content-Type", and "Authorization" = the raw token
// only while the store is valid. A status above 399 fails with RecordApiException carrying the status and
// the server's error document; no reply fails with status 0. Requests time out after 30 s of silence. A
// record request the server answers 401 is sent once more after one refresh of the token.
// Filters come from buildFilter(); the server scopes every record to the signed-in account.
//
//   RecordApiClient client(serverUrl);
//   co_await client.authWithPassword(email, password);   // fills client.authStore()
//   const QList<QJsonObject> all = co_await client.getFullList("favorites");
//   co_await client.create("favorites", {{"owner", userId}, {"channelId", id}});

#include "data/account/auth/auth_store.h"
#include "data/account/records/record_api_exception.h"
#include "data/account/records/record_page.h"
#include "platform/net/http_client.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace velmora {

struct ListQuery
{
    std::optional<QString> filter{};
    std::optional<QString> sort{};
    std::optional<bool> skipTotal{};
};

class RecordApiClient
{
public:
    static constexpr int kFullListPageSize = 1000;

    explicit RecordApiClient(QString serverUrl, std::shared_ptr<Clock> clock = Clock::system());

    [[nodiscard]] const QString &baseUrl() const;
    [[nodiscard]] AuthStore &authStore() const;
    // For holders that must outlive a call, such as a listener of changed().
    [[nodiscard]] std::shared_ptr<AuthStore> sharedAuthStore() const;
    // The full URL of a route on this server.
    [[nodiscard]] QString buildUrl(const QString &route) const;

    // Both save {"token", "record"} into the auth store and answer the whole response. A refresh whose
    // answer comes after the store changed saves nothing and fails.
    [[nodiscard]] QCoro::Task<QJsonObject> authWithPassword(const QString &identity, const QString &password,
                                                            RequestOptions options = {}) const;
    [[nodiscard]] QCoro::Task<QJsonObject> authRefresh(RequestOptions options = {}) const;
    // A refresh of the store's token shared with every other one under way (a record request the server
    // answers 401 runs one and is sent once more). False when the server refuses the token: the store then
    // keeps the account's record without a token, and the user has to sign in again. Other failures
    // propagate.
    [[nodiscard]] QCoro::Task<bool> renewSignIn(RequestOptions options = {}) const;
    // Returns once the server is known to take the store's token (handed out by an auth route), refreshing
    // it when that is not known yet or again is set. Fails with status 401 when it refuses it or the store
    // holds none, with the failure otherwise. For an answer a guest would get too (an empty list, a refused
    // write) before it is believed.
    [[nodiscard]] QCoro::Task<> confirmSignIn(bool again = false) const;
    // Told after a refresh of its own (a refused request's, a confirmation's) saved a new token.
    void onRenewed(std::function<void()> renewed) const;

    [[nodiscard]] QCoro::Task<RecordPage> getList(const QString &collection, int page = 1, int perPage = 30,
                                                  ListQuery query = {}, RequestOptions options = {}) const;
    // Pages of 1000 without totals until one is shorter than the page size the server answers with (its
    // cap may be lower), or the last page when the server counts them anyway.
    [[nodiscard]] QCoro::Task<QList<QJsonObject>> getFullList(const QString &collection, ListQuery query = {},
                                                              RequestOptions options = {}) const;
    // One page of one without totals; none there is a 404 failure. An empty filter gives the first record.
    [[nodiscard]] QCoro::Task<QJsonObject> getFirstListItem(const QString &collection, const QString &filter,
                                                            RequestOptions options = {}) const;
    [[nodiscard]] QCoro::Task<QJsonObject> getOne(const QString &collection, const QString &id,
                                                  RequestOptions options = {}) const;
    [[nodiscard]] QCoro::Task<QJsonObject> create(const QString &collection, const OrderedJsonObject &body,
                                                  RequestOptions options = {}) const;
    [[nodiscard]] QCoro::Task<QJsonObject> update(const QString &collection, const QString &id,
                                                  const OrderedJsonObject &body, RequestOptions options = {}) const;
    [[nodiscard]] QCoro::Task<> remove(const QString &collection, const QString &id,
                                       RequestOptions options = {}) const;

    struct Core;

private:
    std::shared_ptr<Core> m_core;
};

}  // namespace velmora
