#include "data/account/sync/sync_repo.h"

#include "data/account/auth/account_record.h"
#include "data/account/records/record_api_exception.h"
#include "data/account/records/record_filter.h"
#include "platform/state/instantiate.h"
#include "platform/store/best_effort.h"

#include <algorithm>

namespace velmora {

// Every operation copies the client it needs before its first suspension: the repo may be replaced (a
// sign-in, a new server) while a request is under way.

QCoro::Task<> SyncRepo::signIn(QString email, QString password)
{
    auto connection = m_connection;
    if (!connection)
        throw ProgrammingError(QStringLiteral("Signing in needs an account connection"));
    co_await connection->signIn(email, password);
}

QCoro::Task<> SyncRepo::signOut()
{
    auto connection = m_connection;
    if (connection)
        co_await connection->signOut();
}

QCoro::Task<> SyncRepo::persistAuth()
{
    auto connection = m_connection;
    if (connection)
        co_await connection->persistAuth();
}

QCoro::Task<> SyncRepo::clearPersistedAuth()
{
    auto connection = m_connection;
    if (connection)
        co_await connection->clearPersistedAuth();
}

std::shared_ptr<RecordApiClient> SyncRepo::signedInClient() const
{
    if (!m_connection || !isSignedIn())
        return nullptr;
    return m_connection->sharedClient();
}

qint64 SyncRepo::nextStampMs()
{
    m_lastStampMs = std::max(m_clock->nowMs(), m_lastStampMs + 1);
    return m_lastStampMs;
}

QString SyncRepo::whereEquals(const QString &field, const QString &value)
{
    return buildFilter({{field, FilterOp::Equal, value}});
}

QCoro::Task<std::optional<QJsonObject>> SyncRepo::findFirst(QString collection, QString filter,
                                                            std::optional<CancelToken> cancel)
{
    auto client = signedInClient();
    if (!client)
        co_return std::nullopt;
    try {
        RequestOptions options;
        options.cancel = std::move(cancel);
        co_return co_await client->getFirstListItem(collection, filter, std::move(options));
    } catch (...) {
        // Any failure of the look-up counts as no record.
        co_return std::nullopt;
    }
}

QCoro::Task<QList<QJsonObject>> SyncRepo::list(QString collection, ListQuery query)
{
    auto client = signedInClient();
    if (!client)
        co_return QList<QJsonObject>{};
    co_return co_await client->getFullList(collection, query);
}

QCoro::Task<> SyncRepo::create(QString collection, OrderedJsonObject body)
{
    auto client = signedInClient();
    if (client)
        co_await client->create(collection, body);
}

QCoro::Task<> SyncRepo::upsert(QString collection, QString filter, OrderedJsonObject body,
                               OnUpdateFailure onUpdateFailure)
{
    auto client = signedInClient();
    if (!client)
        co_return;
    const std::optional<QJsonObject> found = co_await findFirst(collection, filter);
    if (found) {
        std::exception_ptr failure;
        try {
            const QString id = recordText(*found, QStringLiteral("id"));
            co_await client->update(collection, id, body);
            co_return;
        } catch (...) {
            failure = std::current_exception();
        }
        if (onUpdateFailure == OnUpdateFailure::Fail)
            std::rethrow_exception(failure);
    }
    co_await client->create(collection, body);
}

QCoro::Task<> SyncRepo::removeFirst(QString collection, QString filter)
{
    auto client = signedInClient();
    if (!client)
        co_return;
    const std::optional<QJsonObject> found = co_await findFirst(collection, filter);
    if (!found)
        co_return;
    const QString id = recordText(*found, QStringLiteral("id"));
    co_await client->remove(collection, id);
}

QCoro::Task<> SyncRepo::removeEvery(QString collection, QString filter)
{
    auto client = signedInClient();
    if (!client)
        co_return;
    ListQuery query;
    query.filter = filter;
    const QList<QJsonObject> records = co_await client->getFullList(collection, query);
    for (const QJsonObject &record : records)
        co_await bestEffort(removeRecord(client, collection, record));
}

QCoro::Task<> SyncRepo::removeRecord(std::shared_ptr<RecordApiClient> client, QString collection, QJsonObject record)
{
    const QString id = recordText(record, QStringLiteral("id"));
    co_await client->remove(collection, id);
}

std::shared_ptr<RecordApiClient> SyncRepo::requireSignedIn() const
{
    auto client = signedInClient();
    if (!client)
        throw RecordApiException(HttpFailure::Status, QStringLiteral("Not signed in to the account"), 401, {});
    return client;
}

QCoro::Task<> SyncRepo::confirmSignIn(bool again)
{
    auto connection = m_connection;
    if (!connection)
        co_return;
    auto client = requireSignedIn();
    co_await client->confirmSignIn(again);
}

QCoro::Task<QList<QJsonObject>> SyncRepo::listConfirmed(QString collection, QString filter)
{
    auto client = requireSignedIn();
    ListQuery query;
    query.filter = filter;
    co_return co_await client->getFullList(collection, query);
}

QCoro::Task<> SyncRepo::createConfirmed(QString collection, OrderedJsonObject body)
{
    auto client = requireSignedIn();
    co_await client->create(collection, body);
}

QCoro::Task<> SyncRepo::updateConfirmed(QString collection, QString id, OrderedJsonObject body)
{
    auto client = requireSignedIn();
    co_await client->update(collection, id, body);
}

QCoro::Task<> SyncRepo::removeConfirmed(QString collection, QString id)
{
    auto client = requireSignedIn();
    try {
        co_await client->remove(collection, id);
    } catch (const HttpException &failure) {
        if (failure.status() != 404)
            throw;
    }
}

QCoro::Task<> SyncRepo::upsertConfirmed(QString collection, QString filter, OrderedJsonObject body)
{
    const QList<QJsonObject> found = co_await listConfirmed(collection, filter);
    if (found.isEmpty())
        co_await createConfirmed(collection, std::move(body));
    else
        co_await updateConfirmed(collection, recordText(found.first(), QStringLiteral("id")), std::move(body));
}

QCoro::Task<> SyncRepo::removeEveryConfirmed(QString collection, QString filter)
{
    const QList<QJsonObject> found = co_await removeableConfirmed(collection, filter);
    for (const QJsonObject &record : found)
        co_await removeConfirmed(collection, recordText(record, QStringLiteral("id")));
}

QCoro::Task<QList<QJsonObject>> SyncRepo::removeableConfirmed(QString collection, QString filter)
{
    QList<QJsonObject> found = co_await listConfirmed(collection, filter);
    // A token the server no longer takes finds nothing either: nothing to remove counts as done only
    // under a sign-in it takes.
    if (found.isEmpty())
        co_await confirmSignIn(true);
    co_return found;
}

const FutureProvider<std::shared_ptr<SyncRepo>> syncRepoProvider(
    [](Ref ref) -> QCoro::Task<std::shared_ptr<SyncRepo>> {
        const QString serverUrl = co_await ref.watchAsync(serverUrlProvider);
        std::shared_ptr<PrefStore> prefs = co_await ref.watchAsync(sharedPrefsProvider);
        auto credentials = ref.read(credentialStoreProvider);
        auto client = std::make_shared<RecordApiClient>(serverUrl, ref.read(clockProvider));
        auto connection = std::make_shared<AccountConnection>(std::move(client), std::move(prefs), std::move(credentials));
        co_await connection->restore();
        co_return std::make_shared<SyncRepo>(std::move(connection), ref.read(clockProvider));
    },
    {.name = "syncRepoProvider"});

VELMORA_INSTANTIATE_ELEMENTS(FUTURE, std::shared_ptr<SyncRepo>);

}  // namespace velmora
