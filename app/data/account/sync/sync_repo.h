#pragma once

// The account-server facade every cloud-aware store goes through: one account connection per server URL
// and sign-in epoch. Without a connection (or signed out) every push does nothing and every pull
// answers nothing, so stores call it unconditionally.
//
// The cloud-collection API below knows no record type: each area (sources, line-up filters, favourites,
// recents, resume positions, subtitle preferences) is a class of its own beside its store, over this API,
// so a new store needs nothing here.

#include "data/account/auth/account_connection.h"
#include "data/account/auth/server_url_notifier.h"
#include "platform/services.h"
#include "platform/state/state.h"

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>
#include <typeindex>
#include <unordered_map>

namespace velmora {

class SyncRepo
{
public:
    SyncRepo() = default;
    // The areas hold on to the repo that made them.
    SyncRepo(const SyncRepo &) = delete;
    SyncRepo &operator=(const SyncRepo &) = delete;
    explicit SyncRepo(std::shared_ptr<AccountConnection> connection, std::shared_ptr<Clock> clock = Clock::system())
        : m_connection(std::move(connection))
        , m_clock(clock ? std::move(clock) : Clock::system())
    {
    }
    virtual ~SyncRepo() = default;

    // None for the signed-out stand-in.
    [[nodiscard]] const std::shared_ptr<AccountConnection> &connection() const { return m_connection; }

    [[nodiscard]] virtual bool isSignedIn() const { return m_connection && m_connection->isSignedIn(); }
    // The owner of every record the application writes; none without a stored account record.
    [[nodiscard]] virtual std::optional<QString> userId() const
    {
        return m_connection ? m_connection->userId() : std::nullopt;
    }
    [[nodiscard]] virtual std::optional<QString> userEmail() const
    {
        return m_connection ? m_connection->userEmail() : std::nullopt;
    }
    [[nodiscard]] bool hasPersistedAuth() const { return m_connection && m_connection->hasPersistedAuth(); }

    // Sign-in: see AccountConnection. Without a connection signing in fails.
    [[nodiscard]] QCoro::Task<> signIn(QString email, QString password);
    [[nodiscard]] QCoro::Task<> signOut();
    [[nodiscard]] QCoro::Task<> persistAuth();
    [[nodiscard]] QCoro::Task<> clearPersistedAuth();
    [[nodiscard]] bool migrationDone() const { return m_connection && m_connection->migrationDone(); }
    void markMigrationDone() const
    {
        if (m_connection)
            m_connection->markMigrationDone();
    }
    // The one-time upload of local data after the first sign-in: the sources (sent with their credentials),
    // the built-in profile's favourites, recents and positions (its own entries, or the unscoped ones of an
    // install from before profiles), and the subtitle style unless the cloud has one, queued on the stores'
    // outboxes and marked done once queued; the outboxes send them when their stores are up. A value of the
    // wrong shape aborts it before anything is queued, and it runs again at the next sign-in.
    [[nodiscard]] virtual QCoro::Task<> migrateLocalToCloud();

    // --- The cloud-collection API. Signed out, a look-up finds nothing and a change does nothing.
    // Failures reach the caller, except where said; a best-effort push wraps them in bestEffort.

    // The account's id, "" without one: the "owner" of every record written.
    [[nodiscard]] QString owner() const { return userId().value_or(QString()); }
    // The filter of records whose field equals the value.
    [[nodiscard]] static QString whereEquals(const QString &field, const QString &value);
    // The first record the filter finds (an empty filter: the first of all); none when there is none or
    // the look-up fails or is cancelled.
    [[nodiscard]] QCoro::Task<std::optional<QJsonObject>> findFirst(QString collection, QString filter,
                                                                    std::optional<CancelToken> cancel = std::nullopt);
    [[nodiscard]] QCoro::Task<QList<QJsonObject>> list(QString collection, ListQuery query = {});
    [[nodiscard]] QCoro::Task<> create(QString collection, OrderedJsonObject body);
    // Updates the first record the filter finds, or creates one when there is none; with Create, also
    // when the update fails.
    enum class OnUpdateFailure { Fail, Create };
    [[nodiscard]] QCoro::Task<> upsert(QString collection, QString filter, OrderedJsonObject body,
                                       OnUpdateFailure onUpdateFailure = OnUpdateFailure::Fail);
    // Removes the first record the filter finds; nothing when there is none.
    [[nodiscard]] QCoro::Task<> removeFirst(QString collection, QString filter);
    // Removes every record the filter finds; one that fails to go does not keep the others.
    [[nodiscard]] QCoro::Task<> removeEvery(QString collection, QString filter);
    // --- For a change that must reach the server (an outbox): signed out, each fails as the server would
    // refuse a guest (status 401) instead of doing nothing, and a failed look-up fails instead of counting
    // as no record.
    [[nodiscard]] QCoro::Task<QList<QJsonObject>> listConfirmed(QString collection, QString filter);
    [[nodiscard]] QCoro::Task<> createConfirmed(QString collection, OrderedJsonObject body);
    [[nodiscard]] QCoro::Task<> updateConfirmed(QString collection, QString id, OrderedJsonObject body);
    // A record already gone counts as removed.
    [[nodiscard]] QCoro::Task<> removeConfirmed(QString collection, QString id);
    // Updates the first record the filter finds, or creates one when there is none.
    [[nodiscard]] QCoro::Task<> upsertConfirmed(QString collection, QString filter, OrderedJsonObject body);
    // Removes every record the filter finds.
    [[nodiscard]] QCoro::Task<> removeEveryConfirmed(QString collection, QString filter);
    // The records a removal would remove; none found is believed once the sign-in is confirmed again.
    [[nodiscard]] QCoro::Task<QList<QJsonObject>> removeableConfirmed(QString collection, QString filter);
    // Returns once the account server is known to take this sign-in (see RecordApiClient::confirmSignIn);
    // fails with status 401 when it does not, or when signed out. Nothing for a stand-in without a connection.
    // What a guest would be answered too (an empty list, a refused write) is believed only after it.
    [[nodiscard]] QCoro::Task<> confirmSignIn(bool again = false);
    // A time in epoch ms never before the previous one handed out, so records written one after another
    // within a millisecond keep their order on the server.
    [[nodiscard]] qint64 nextStampMs();

    // --- The areas: each made on first use over this repo and kept with it (an area's operations run on
    // the repo's connection). A test puts a fake in an area's place.
    template <class Area>
    [[nodiscard]] Area &area()
    {
        std::shared_ptr<void> &slot = m_areas[std::type_index(typeid(Area))];
        if (!slot)
            slot = std::make_shared<Area>(*this);
        return *static_cast<Area *>(slot.get());
    }
    template <class Area>
    void setArea(std::shared_ptr<Area> area)
    {
        m_areas[std::type_index(typeid(Area))] = std::move(area);
    }

private:
    // None while signed out or without a connection (a stand-in that only claims to be signed in).
    [[nodiscard]] std::shared_ptr<RecordApiClient> signedInClient() const;
    // As signedInClient; signed out, a 401 failure.
    [[nodiscard]] std::shared_ptr<RecordApiClient> requireSignedIn() const;
    [[nodiscard]] static QCoro::Task<> removeRecord(std::shared_ptr<RecordApiClient> client, QString collection,
                                                    QJsonObject record);

    std::shared_ptr<AccountConnection> m_connection;
    std::shared_ptr<Clock> m_clock = Clock::system();
    qint64 m_lastStampMs = 0;
    std::unordered_map<std::type_index, std::shared_ptr<void>> m_areas;
};

// A new client on the server URL, restored from the persisted sign-in. Rebuilt when the server URL
// changes and after every sign-in and sign-out, and with it everything that watches it.
extern const FutureProvider<std::shared_ptr<SyncRepo>> syncRepoProvider;
VELMORA_DECLARE_ELEMENTS(FUTURE, std::shared_ptr<SyncRepo>);

}  // namespace velmora
