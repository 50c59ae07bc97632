#include "data/downloads/downloads_notifier.h"

#include "data/downloads/download_check.h"
#include "data/downloads/download_source.h"
#include "data/profiles/profiles_notifier.h"
#include "data/sources/providers_notifier.h"
#include "data/store/stored_list.h"
#include "platform/callback_awaiter.h"
#include "platform/clock.h"
#include "platform/failure_text.h"
#include "platform/folders.h"
#include "platform/json_values.h"
#include "platform/net/http_client.h"
#include "platform/net/redact.h"
#include "platform/services.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QTimer>

namespace velmora {

namespace {

QString transferKey(const QString &profileId, const QString &id)
{
    return profileId + QLatin1Char('\n') + id;
}

Downloads decodeDownloads(const QString &text, qint64 nowMs)
{
    return decodeStoredList<Download>(text, prefkeys::downloads.text(), QStringLiteral("downloads"),
                                      [nowMs](const QJsonObject &json) { return Download::fromJson(json, nowMs); });
}

qsizetype indexOfDownload(const Downloads &list, const QString &id)
{
    for (qsizetype i = 0; i < list.size(); ++i)
        if (list[i].id == id)
            return i;
    return -1;
}

// Every record of the id becomes record; none there: it goes at the end.
Downloads withDownload(Downloads list, const Download &record)
{
    bool found = false;
    for (Download &d : list) {
        if (d.id == record.id) {
            d = record;
            found = true;
        }
    }
    if (!found)
        list.append(record);
    return list;
}

// Nothing when the record is gone (deleted meanwhile): an end never brings it back.
std::function<std::optional<Downloads>(Downloads)> changing(QString id, Download::Changes changes)
{
    return [id = std::move(id), changes](Downloads list) -> std::optional<Downloads> {
        const qsizetype i = indexOfDownload(list, id);
        if (i < 0)
            return std::nullopt;
        list[i] = list[i].copyWith(changes);
        return list;
    };
}

}  // namespace

QCoro::Task<Downloads> DownloadsNotifier::build(Ref ref)
{
    // A running transfer's coroutine holds the notifier; when the container goes, nothing else would
    // ever end it. A rebuild (another profile) lets them run on.
    ref.onDispose([this, ref] {
        if (!ref.mounted())
            stopTransfers();
    });
    StoreDeps deps = co_await StoreDeps::watch(ref, StoreDeps::Needs::Prefs);
    deps.profileId = ref.watch(currentProfileIdProvider);
    m_deps = deps;
    const QString text = m_deps.prefs->getString(m_deps.profileKey(prefkeys::downloads)).value_or(QString());
    if (text.isEmpty())
        co_return Downloads{};
    Downloads list = decodeDownloads(text, nowMs());
    for (Download &d : list) {
        // Still running here (its profile was switched away and back): not interrupted.
        if (d.status == DownloadStatus::downloading && !m_active.contains(transferKey(deps.profileId, d.id)))
            d = d.copyWith({.status = DownloadStatus::failed, .error = QStringLiteral("Interrupted")});
    }
    co_return list;
}

qint64 DownloadsNotifier::nowMs() const
{
    return ref().read(clockProvider)->nowMs();
}

QString DownloadsNotifier::folder(const QString &profileId) const
{
    const QDir documents(ref().read(foldersProvider)->documents());
    return documents.filePath(QStringLiteral("downloads/") + safeDownloadId(profileId));
}

bool DownloadsNotifier::isRunning(const QString &id) const
{
    return m_active.contains(transferKey(m_deps.profileId, id));
}

std::optional<Download> DownloadsNotifier::get(const QString &id) const
{
    const AsyncValue<Downloads> current = state();
    const Downloads *list = current.valueOrNull();
    if (!list)
        return std::nullopt;
    const qsizetype i = indexOfDownload(*list, id);
    return i < 0 ? std::nullopt : std::optional<Download>((*list)[i]);
}

bool DownloadsNotifier::canRetry(const QString &id) const
{
    const std::optional<Download> found = get(id);
    return found && (found->status == DownloadStatus::failed || found->status == DownloadStatus::cancelled)
           && m_addresses.contains(transferKey(m_deps.profileId, id)) && !isRunning(id);
}

QCoro::Task<> DownloadsNotifier::retry(QString id)
{
    auto self = keepAlive();
    if (!canRetry(id))
        co_return;
    const Download record = *get(id);
    // Named: GCC 12 mis-builds temporaries inside a co_await.
    DownloadRequest again{.id = record.id,
                          .title = record.title,
                          .url = m_addresses.value(transferKey(m_deps.profileId, id)),
                          .ext = QFileInfo(record.filePath).suffix(),
                          .poster = record.poster,
                          .autoDownloaded = record.autoDownloaded};
    QCoro::Task<> started = enqueue(std::move(again));
    co_await std::move(started);
}

QCoro::Task<> DownloadsNotifier::enqueue(DownloadRequest request)
{
    auto self = keepAlive();
    const Downloads current = co_await future();
    const QString profileId = m_deps.profileId;
    const QString key = transferKey(profileId, request.id);
    const qsizetype at = indexOfDownload(current, request.id);
    if (m_active.contains(key) || (at >= 0 && current[at].status == DownloadStatus::completed))
        co_return;
    const QString dir = folder(profileId);
    if (!QDir().mkpath(dir))
        throw Exception(QStringLiteral("Cannot create the downloads folder %1").arg(dir));

    Download record;
    record.id = request.id;
    record.title = request.title;
    // The stored copies go without credentials; the transfer keeps the real URL.
    record.poster = request.poster ? std::optional<QString>(redact(*request.poster)) : std::nullopt;
    record.url = redact(request.url);
    record.filePath = downloadFilePath(dir, request.id, request.ext);
    record.updatedAtMs = nowMs();
    record.autoDownloaded = request.autoDownloaded;
    // Taken before the first wait, so a second enqueue of the id meanwhile is ignored.
    m_active.insert(key, Transfer{});
    m_addresses.insert(key, request.url);
    // Named: GCC 12 mis-builds temporaries inside a co_await.
    const ListChange add = [record](Downloads list) { return std::optional(withDownload(list, record)); };
    try {
        co_await save(profileId, add);
    } catch (...) {
        m_active.remove(key);
        throw;
    }
    // Runs on by itself: a started coroutine lives until it ends, and it holds the notifier alive.
    QCoro::Task<> transfer = run(profileId, record.id, request.url, record.filePath);
    Q_UNUSED(transfer);
}

QCoro::Task<> DownloadsNotifier::run(QString profileId, QString id, QString url, QString filePath)
{
    auto self = keepAlive();
    const QString key = transferKey(profileId, id);
    std::optional<Download::Changes> end;
    try {
        const Download::Changes started{.status = DownloadStatus::downloading, .updatedAtMs = nowMs()};
        const ListChange start = changing(id, started);
        co_await save(profileId, start);
        end = co_await fetch(profileId, id, url, filePath);
    } catch (...) {
        end = Download::Changes{.status = DownloadStatus::failed,
                                .error = failureWords(std::current_exception(), downloadItemWords(id))};
    }
    if (end->status != DownloadStatus::completed && QFile::exists(filePath))
        QFile::remove(filePath);  // the client removes what it wrote; this covers a file it never saw
    // The end stores the last count too: a list away from the screen only took the MiB steps.
    if (const qint64 received = m_active.value(key).received; received > 0)
        end->bytesDownloaded = received;
    std::vector<std::function<void(bool)>> waiters = std::move(m_active[key].waiters);
    m_active.remove(key);
    // Stopped because the container went: there is no list left to finish it in, and the next start
    // marks the record interrupted.
    if (!m_containerGone && mounted()) {
        end->updatedAtMs = nowMs();
        const ListChange finish = changing(id, *end);
        try {
            co_await save(profileId, finish);
        } catch (...) {
            // The list in memory already holds what it can; the next write stores it.
        }
    }
    for (const auto &waiter : waiters)
        waiter(true);
}

QCoro::Task<std::optional<Download::Changes>> DownloadsNotifier::fetch(QString profileId, QString id, QString url,
                                                                       QString filePath)
{
    const CancelToken token = m_active.value(transferKey(profileId, id)).token;
    RequestOptions request;
    request.cancel = token;
    request.connectTimeout = m_silence;
    request.receiveTimeout = m_silence;
    const HttpClient http;
    try {
        const DownloadProgress progress = [this, profileId, id](qint64 received, qint64 expected) {
            updateProgress(profileId, id, received, expected);
        };
        const SourceList sources = co_await knownSources();
        const QString source = co_await downloadSourceUrl(sources, id, url);
        const HttpResponse reply = co_await http.download(source, filePath, progress, request);
        if (const std::optional<QString> reason = notMediaReason(reply, filePath))
            co_return Download::Changes{.status = DownloadStatus::failed, .error = *reason};
        co_return Download::Changes{.status = DownloadStatus::completed};
    } catch (const HttpException &e) {
        if (e.failure() == HttpFailure::Cancelled || token.isCancelled())
            co_return Download::Changes{.status = DownloadStatus::cancelled};
        const QString words = failureWords(std::current_exception(), downloadItemWords(id));
        const QString message = words.isEmpty() ? QStringLiteral("Download failed") : words;
        co_return Download::Changes{.status = DownloadStatus::failed, .error = message};
    }
}

QCoro::Task<SourceList> DownloadsNotifier::knownSources()
{
    try {
        co_return co_await ref().readAsync(providersProvider);
    } catch (...) {
        // Without the list every item downloads from its stream URL; what that saves is still checked.
    }
    co_return SourceList{};
}

void DownloadsNotifier::updateProgress(const QString &profileId, const QString &id, qint64 received, qint64 expected)
{
    const auto active = m_active.find(transferKey(profileId, id));
    if (m_containerGone || active == m_active.end())
        return;
    Download::Changes changes{.bytesDownloaded = received, .updatedAtMs = nowMs()};
    if (expected >= 1)
        changes.bytesTotal = expected;
    active->received = received;
    const bool store = received - active->lastWrite > kDownloadPersistStep;
    if (store)
        active->lastWrite = received;
    const ListChange change = changing(id, changes);
    if (profileId != m_deps.profileId) {
        if (store)
            saveAside(profileId, change);
        return;
    }
    const AsyncValue<Downloads> current = state();
    if (!current.hasValue())
        return;
    const std::optional<Downloads> next = change(*current.value());
    if (!next)
        return;
    setData(*next);
    if (store)
        write(profileId, *next);
}

QCoro::Task<> DownloadsNotifier::save(QString profileId, ListChange change)
{
    if (profileId == m_deps.profileId) {
        auto applied = std::make_shared<bool>(false);
        const Change onCurrent = [this, profileId, change, applied](Downloads list) -> std::optional<Downloads> {
            // The profile switched while this waited for its turn: its own list is in the store.
            if (m_deps.profileId != profileId)
                return std::nullopt;
            *applied = true;
            return change(std::move(list));
        };
        co_await mutate(onCurrent);
        if (*applied)
            co_return;
    }
    saveAside(profileId, change);
    m_deps.prefs->sync();
}

void DownloadsNotifier::saveAside(const QString &profileId, const ListChange &change)
{
    const QString text = m_deps.prefs->getString(prefkeys::downloads.of(profileId)).value_or(QString());
    Downloads list;
    try {
        if (!text.isEmpty())
            list = decodeDownloads(text, nowMs());
    } catch (...) {
        return;  // an unreadable list is never overwritten
    }
    if (const std::optional<Downloads> next = change(std::move(list)))
        write(profileId, *next);
}

QCoro::Task<> DownloadsNotifier::waitForEnd(QString key)
{
    if (!m_active.contains(key))
        co_return;
    CallbackAwaiter<bool> ended([this, key](std::function<void(bool)> done) {
        m_active[key].waiters.push_back(std::move(done));
    });
    co_await ended;
}

QCoro::Task<> DownloadsNotifier::markUnplayable(QString id, QString why)
{
    auto self = keepAlive();
    co_await future();
    const QString error = QStringLiteral("The downloaded file does not play") + (why.isEmpty() ? QString() : QStringLiteral(": ") + why);
    const ListChange mark = [id, error, now = nowMs()](Downloads list) -> std::optional<Downloads> {
        const qsizetype at = indexOfDownload(list, id);
        if (at < 0 || list[at].status != DownloadStatus::completed)
            return std::nullopt;
        list[at] = list[at].copyWith({.status = DownloadStatus::failed, .error = error, .updatedAtMs = now});
        return list;
    };
    co_await save(m_deps.profileId, mark);
}

void DownloadsNotifier::cancel(const QString &id)
{
    const auto it = m_active.constFind(transferKey(m_deps.profileId, id));
    if (it != m_active.cend())
        it->token.cancel();
}

QCoro::Task<> DownloadsNotifier::remove(QString id)
{
    auto self = keepAlive();
    co_await future();
    const QString profileId = m_deps.profileId;
    const QString key = transferKey(profileId, id);
    if (m_active.contains(key)) {
        cancel(id);
        co_await waitForEnd(key);
    }
    const ListChange drop = [id](Downloads list) -> std::optional<Downloads> {
        const qsizetype at = indexOfDownload(list, id);
        if (at >= 0 && QFile::exists(list[at].filePath))
            QFile::remove(list[at].filePath);  // a file that will not go is left; the record goes anyway
        list.removeIf([&id](const Download &d) { return d.id == id; });
        return list;
    };
    co_await save(profileId, drop);
}

void DownloadsNotifier::stopTransfers()
{
    m_containerGone = true;
    for (const Transfer &transfer : std::as_const(m_active))
        transfer.token.cancel();
}

QCoro::Task<> DownloadsNotifier::persist(Downloads downloads)
{
    write(m_deps.profileId, downloads);
    co_return;
}

void DownloadsNotifier::write(const QString &profileId, const Downloads &downloads)
{
    QJsonArray array;
    for (const Download &d : downloads)
        array.append(d.toJson());
    m_deps.prefs->setJson(prefkeys::downloads.of(profileId), array, JsonOrder::each(Download::jsonOrder()));
}

const AsyncNotifierProvider<DownloadsNotifier> downloadsProvider({.name = "downloadsProvider"});

const ProviderFamily<QString, std::optional<QString>> localDownloadPathProvider(
    [](Ref ref, QString id) -> std::optional<QString> {
        const AsyncValue<Downloads> state = ref.watch(downloadsProvider);
        const Downloads *list = state.valueOrNull();
        if (!list)
            return std::nullopt;
        const qsizetype i = indexOfDownload(*list, id);
        if (i < 0 || (*list)[i].status != DownloadStatus::completed)
            return std::nullopt;
        return (*list)[i].filePath;
    },
    {.name = "localDownloadPathProvider"});

VELMORA_INSTANTIATE_ELEMENTS(FUTURE, DownloadsNotifier::State);
VELMORA_INSTANTIATE_ELEMENTS(ASYNC_NOTIFIER, DownloadsNotifier);
VELMORA_INSTANTIATE_ELEMENTS(VALUE, std::optional<QString>);

}  // namespace velmora
