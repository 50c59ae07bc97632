#include "data/account/sync/cloud_outbox.h"

#include "data/account/sync/sync_repo.h"
#include "platform/failure_text.h"
#include "platform/net/http_exception.h"
#include "platform/net/retry_after.h"
#include "platform/state/async_value.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <algorithm>

namespace velmora {

namespace {

const QString kOutboxOwner = QStringLiteral("owner");
const QString kOutboxEntries = QStringLiteral("entries");
const QString kOutboxOp = QStringLiteral("op");
const QString kOutboxAt = QStringLiteral("at");

std::optional<OutboxEntry::Op> opNamed(const QString &name)
{
    for (OutboxEntry::Op op :
         {OutboxEntry::Op::Add, OutboxEntry::Op::AddIfNewer, OutboxEntry::Op::Remove, OutboxEntry::Op::Played})
        if (CloudOutbox::opName(op) == name)
            return op;
    return std::nullopt;
}

}  // namespace

QString CloudOutbox::opName(OutboxEntry::Op op)
{
    switch (op) {
    case OutboxEntry::Op::Add: return QStringLiteral("add");
    case OutboxEntry::Op::AddIfNewer: return QStringLiteral("add_if_newer");
    case OutboxEntry::Op::Remove: return QStringLiteral("remove");
    case OutboxEntry::Op::Played: break;
    }
    return QStringLiteral("played");
}

std::optional<OutboxEntry::Op> CloudOutbox::waiting(const QString &itemId) const
{
    for (qsizetype i = m_entries.size() - 1; i >= 0; --i)
        if (m_entries[i].itemId == itemId)
            return m_entries[i].op;
    return std::nullopt;
}

void CloudOutbox::bind(Binding binding)
{
    m_binding = std::move(binding);
    m_bound = true;
    if (m_loadedKey != m_binding.key)
        load();
    else
        takeUpStored();
    const QString account = m_binding.repo ? m_binding.repo->userId().value_or(QString()) : QString();
    if (!account.isEmpty() && account != m_owner) {
        // Changes of another account never go to this one.
        if (!m_owner.isEmpty() && !m_entries.isEmpty()) {
            m_entries.clear();
            ++m_revision;
        }
        m_owner = account;
        save();
    }
    kick();
}

void CloudOutbox::unbind()
{
    m_bound = false;
}

CloudOutbox::StoredQueue CloudOutbox::readStored(const PrefStore &prefs, const QString &key, const QString &idField)
{
    StoredQueue queue;
    const QJsonObject stored = prefs.getObjectOrEmpty(key);
    // Our own entry: anything unreadable in it is a change that can no longer be told, and is let go.
    queue.owner = stored.value(kOutboxOwner).toString();
    for (const QJsonValue &value : stored.value(kOutboxEntries).toArray()) {
        const QJsonObject entry = value.toObject();
        const std::optional<OutboxEntry::Op> op = opNamed(entry.value(kOutboxOp).toString());
        const QString itemId = entry.value(idField).toString();
        if (op && !itemId.isEmpty())
            queue.entries.append({*op, itemId, entry.value(kOutboxAt).toInteger()});
    }
    return queue;
}

void CloudOutbox::writeStored(PrefStore &prefs, const QString &key, const QString &idField, const StoredQueue &queue)
{
    if (queue.entries.isEmpty() && queue.owner.isEmpty()) {
        prefs.remove(key);
        return;
    }
    QJsonArray entries;
    for (const OutboxEntry &entry : queue.entries)
        entries.append(QJsonObject{{kOutboxOp, opName(entry.op)}, {idField, entry.itemId}, {kOutboxAt, entry.atMs}});
    const JsonOrder order{kOutboxOwner, {kOutboxEntries, JsonOrder::each({kOutboxOp, idField, kOutboxAt})}};
    prefs.setJson(key, QJsonObject{{kOutboxOwner, queue.owner}, {kOutboxEntries, entries}}, order);
}

void CloudOutbox::replaceWaiting(QList<OutboxEntry> &entries, OutboxEntry entry, qsizetype from)
{
    for (qsizetype i = entries.size() - 1; i >= from; --i)
        if (entries[i].itemId == entry.itemId)
            entries.removeAt(i);
    entries.append(std::move(entry));
}

void CloudOutbox::postStored(PrefStore &prefs, const QString &key, const QString &idField, const QString &account,
                             const QList<OutboxEntry> &entries)
{
    StoredQueue queue = readStored(prefs, key, idField);
    if (!queue.owner.isEmpty() && queue.owner != account)
        queue.entries.clear();
    queue.owner = account;
    for (const OutboxEntry &entry : entries)
        replaceWaiting(queue.entries, entry, 0);
    writeStored(prefs, key, idField, queue);
}

QString CloudOutbox::storedText() const
{
    return m_binding.prefs->getString(m_binding.key).value_or(QString());
}

void CloudOutbox::load()
{
    m_loadedKey = m_binding.key;
    StoredQueue queue = readStored(*m_binding.prefs, m_binding.key, m_binding.idField);
    m_owner = std::move(queue.owner);
    m_entries = std::move(queue.entries);
    m_storedText = storedText();
    ++m_revision;
}

void CloudOutbox::takeUpStored()
{
    if (m_binding.prefs && m_loadedKey == m_binding.key && storedText() != m_storedText)
        load();
}

void CloudOutbox::save()
{
    if (!m_binding.prefs)
        return;
    writeStored(*m_binding.prefs, m_binding.key, m_binding.idField, {m_owner, m_entries});
    m_storedText = storedText();
}

void CloudOutbox::post(OutboxEntry entry)
{
    takeUpStored();
    // The change under way stays: its reply decides what it did.
    replaceWaiting(m_entries, std::move(entry), m_sending ? 1 : 0);
    ++m_revision;
    if (m_owner.isEmpty() && m_binding.repo)
        m_owner = m_binding.repo->userId().value_or(QString());
    save();
    kick();
}

QString CloudOutbox::waitingForSignIn()
{
    // The same words from every store, so the window says it once.
    return QStringLiteral("Sign in to your account again: the changes made here sync once you do.");
}

void CloudOutbox::say(const QString &message)
{
    if (message == m_lastNotice)
        return;
    m_lastNotice = message;
    if (m_binding.notice)
        m_binding.notice(message);
}

void CloudOutbox::kick()
{
    if (m_bound && !m_sending && !m_retryPending && !m_entries.isEmpty())
        [[maybe_unused]] QCoro::Task<> running = drain();
}

// A busy or resting server may say how long to leave it alone; it is not asked sooner.
std::chrono::milliseconds CloudOutbox::retryWait(const std::exception_ptr &failure) const
{
    std::chrono::milliseconds wait = backOff.delay(m_failures);
    try {
        if (failure)
            std::rethrow_exception(failure);
    } catch (const HttpException &http) {
        if (const auto asked = retryAfterOf(http))
            wait = std::clamp(*asked, wait, kLongestRetryAfter);
    } catch (...) {
    }
    return wait;
}

void CloudOutbox::retryLater(const std::exception_ptr &failure)
{
    m_retryPending = true;
    const auto wait = retryWait(failure);
    ++m_failures;
    std::weak_ptr<CloudOutbox> weak = weak_from_this();
    QTimer::singleShot(wait, [weak] {
        if (auto outbox = weak.lock()) {
            outbox->m_retryPending = false;
            outbox->kick();
        }
    });
}

CloudOutbox::Outcome CloudOutbox::outcomeOf(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const HttpException &http) {
        if (http.status() == 401)
            return Outcome::SignedOut;
        if (http.status() == 429 || http.isTransient())
            return Outcome::Retry;
    } catch (const Exception &other) {
        if (other.isTransient())
            return Outcome::Retry;
    } catch (...) {
    }
    return Outcome::Refused;
}

QCoro::Task<std::optional<CloudOutbox::Outcome>> CloudOutbox::checkSignIn(SyncRepo &repo, bool again)
{
    std::exception_ptr failure;
    try {
        co_await repo.confirmSignIn(again);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return std::nullopt;
    // Whatever else kept the sign-in from being confirmed may pass: nothing is dropped for it.
    co_return outcomeOf(failure) == Outcome::SignedOut ? Outcome::SignedOut : Outcome::Retry;
}

QCoro::Task<> CloudOutbox::drain()
{
    auto self = shared_from_this();
    m_sending = true;
    while (m_bound) {
        takeUpStored();
        if (m_entries.isEmpty())
            break;
        const std::shared_ptr<SyncRepo> repo = m_binding.repo;
        if (!repo || !repo->isSignedIn()) {
            // Signed out on purpose, nobody is waiting to hear it; an expired sign-in keeps its account.
            if (repo && repo->userId())
                say(waitingForSignIn());
            break;
        }
        const OutboxEntry entry = m_entries.first();
        const QString sentFor = m_owner;
        std::exception_ptr failure;
        // The server answers a token it no longer takes as it answers a guest (nothing found, a write
        // refused): a change is sent, and a refusal believed, only under a sign-in it takes.
        const std::optional<Outcome> signIn = co_await checkSignIn(*repo, false);
        if (!signIn) {
            try {
                co_await m_binding.send(*repo, entry);
            } catch (...) {
                failure = std::current_exception();
            }
        }
        if (!m_bound)
            break;
        Outcome outcome = signIn ? *signIn : failure ? outcomeOf(failure) : Outcome::Sent;
        if (outcome == Outcome::Refused) {
            const std::optional<Outcome> again = co_await checkSignIn(*repo, true);
            if (again)
                outcome = *again;
            if (!m_bound)
                break;
        }
        // Bound to another account meanwhile (a sign-out and a sign-in): the queue of the account the
        // change went for is gone, and its outcome is nothing to this one's.
        if (!sentFor.isEmpty() && m_owner != sentFor)
            continue;
        if (outcome == Outcome::Retry) {
            retryLater(failure);
            break;
        }
        if (outcome == Outcome::SignedOut) {
            say(waitingForSignIn());
            break;
        }
        m_failures = 0;
        takeUpStored();
        if (!m_entries.isEmpty() && m_entries.first() == entry) {
            m_entries.removeFirst();
            ++m_revision;
            save();
        }
        if (outcome == Outcome::Refused) {
            say(QStringLiteral("The account server refused a change of your %1: %2")
                    .arg(m_binding.what, failureWords(failure, QStringLiteral("your ") + m_binding.what)));
            continue;
        }
        m_lastNotice.clear();
        if (m_binding.confirmed)
            m_binding.confirmed(entry);
    }
    m_sending = false;
}

}  // namespace velmora
