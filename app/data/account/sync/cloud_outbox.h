#pragma once

// A store's changes on their way to the account server, kept in the preference store until the server
// confirms each: sent one at a time in the order they were made, retried with back-off while the failure
// may pass (no reply, a time-out, 5xx, 429), held while signed out until the next sign-in binds the queue
// again. A change the server refuses for good is dropped and said once, as is the wait for a sign-in.
// A later change of a channel replaces its change not yet sent, so the queue holds at most one change per
// channel besides the one under way, and sending a change twice must do no harm.
//
// Stored form (one JSON object under the store's own key, e.g. "favorites_outbox.<profile id>"):
//   {"owner": "<account id>", "entries": [{"op": "add" | "add_if_newer" | "remove" | "played",
//                                          "channelId": "<id>", "at": <epoch ms of the change>}]}
// "owner" is the account the changes were made under: bound to another account, the queue is dropped.

#include "platform/state/retry_policy.h"
#include "platform/store/pref_store.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace velmora {

class SyncRepo;

struct OutboxEntry
{
    // AddIfNewer: an add that leaves the account's copy alone where it is newer than this device's (the
    // first sign-in's upload of what was kept before).
    enum class Op { Add, AddIfNewer, Remove, Played };

    Op op = Op::Add;
    QString itemId;
    qint64 atMs = 0;

    friend bool operator==(const OutboxEntry &, const OutboxEntry &) = default;
};

class CloudOutbox : public std::enable_shared_from_this<CloudOutbox>
{
public:
    // Sends one change; returning is the server's confirmation, a failure is sorted by its status.
    using Send = std::function<QCoro::Task<>(SyncRepo &repo, OutboxEntry entry)>;
    using Confirmed = std::function<void(const OutboxEntry &entry)>;
    using Notice = std::function<void(const QString &message)>;

    // The item id's name in the stored entries of the channel favourites and recents.
    static inline const QString kChannelIdField = QStringLiteral("channelId");

    struct Binding
    {
        std::shared_ptr<PrefStore> prefs;
        QString key;
        std::shared_ptr<SyncRepo> repo;
        Send send;
        Confirmed confirmed;  // after the stored queue has let the entry go
        Notice notice;
        QString what;  // what the changes are of, for a refusal's notice: "favourites"
        QString idField = kChannelIdField;  // the item id's name in the stored entries
    };

    // The longest a server's Retry-After holds the queue back.
    static constexpr std::chrono::milliseconds kLongestRetryAfter{std::chrono::minutes(30)};
    // Between two tries of a change the server did not take; unlimited tries.
    static inline RetryPolicy backOff{.maxRetries = 0, .base = std::chrono::milliseconds(500),
                                      .cap = std::chrono::milliseconds(60'000)};

    // Reads the stored queue (one of another account is dropped) and starts sending. A change under way
    // when the queue is bound again finishes under the new binding.
    void bind(Binding binding);
    // Stops sending; a change under way finishes, its outcome is not recorded and it goes again later.
    void unbind();

    // Queues a change (replacing the item's change not yet sent), stores the queue, sends when it may.
    void post(OutboxEntry entry);
    // Queues changes of the account into the stored queue under key, as post would, whether or not an
    // outbox has it bound now: one that has takes them up before it next sends or queues, one bound later
    // reads them. A queue of another account is dropped first.
    static void postStored(PrefStore &prefs, const QString &key, const QString &idField, const QString &account,
                           const QList<OutboxEntry> &entries);
    // The changes not yet confirmed, oldest first.
    [[nodiscard]] const QList<OutboxEntry> &entries() const { return m_entries; }
    // Counts every change of the queue, so a merge can tell whether it raced one.
    [[nodiscard]] quint64 revision() const { return m_revision; }

    [[nodiscard]] static QString opName(OutboxEntry::Op op);
    // The item's last change waiting, the one under way included; none when it has none.
    [[nodiscard]] std::optional<OutboxEntry::Op> waiting(const QString &itemId) const;

private:
    enum class Outcome { Sent, Retry, SignedOut, Refused };

    struct StoredQueue
    {
        QString owner;
        QList<OutboxEntry> entries;
    };

    [[nodiscard]] static Outcome outcomeOf(const std::exception_ptr &failure);
    [[nodiscard]] static StoredQueue readStored(const PrefStore &prefs, const QString &key, const QString &idField);
    static void writeStored(PrefStore &prefs, const QString &key, const QString &idField, const StoredQueue &queue);
    // Appends the entry, dropping the item's entries from index from on.
    static void replaceWaiting(QList<OutboxEntry> &entries, OutboxEntry entry, qsizetype from);
    [[nodiscard]] QString storedText() const;
    void load();
    // Reads the stored queue again when another writer changed it (postStored).
    void takeUpStored();
    void save();
    [[nodiscard]] static QString waitingForSignIn();
    void say(const QString &message);
    void kick();
    [[nodiscard]] std::chrono::milliseconds retryWait(const std::exception_ptr &failure) const;
    void retryLater(const std::exception_ptr &failure);
    // None while the server takes the sign-in; otherwise what becomes of the change.
    [[nodiscard]] static QCoro::Task<std::optional<Outcome>> checkSignIn(SyncRepo &repo, bool again);
    QCoro::Task<> drain();

    Binding m_binding;
    bool m_bound = false;
    QString m_loadedKey;
    // The stored queue's text as this outbox last read or wrote it.
    QString m_storedText;
    QString m_owner;
    QList<OutboxEntry> m_entries;
    quint64 m_revision = 0;
    bool m_sending = false;
    bool m_retryPending = false;
    int m_failures = 0;
    QString m_lastNotice;
};

}  // namespace velmora
