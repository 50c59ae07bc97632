#include "data/recordings/recordings_notifier.h"

#include "data/recordings/recording_files.h"
#include "data/store/stored_list.h"
#include "platform/clock.h"
#include "platform/failure_text.h"
#include "platform/folders.h"
#include "platform/json_values.h"
#include "platform/net/redact.h"
#include "platform/services.h"
#include "platform/state/instantiate.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>

namespace velmora {

namespace {

using namespace std::chrono_literals;

Recordings decode(const QString &text)
{
    return decodeStoredList<Recording>(text, prefkeys::recordings.text(), QStringLiteral("recordings"),
                                       [](const QJsonObject &json) { return Recording::fromJson(json); });
}

qsizetype indexOf(const Recordings &list, const QString &id)
{
    for (qsizetype i = 0; i < list.size(); ++i)
        if (list[i].id == id)
            return i;
    return -1;
}

// Two recordings of one channel started within one millisecond would share an id, and the end of one
// would be written over the other's record: the later one takes the next free millisecond.
QString freeRecordingId(const Recordings &list, const QHash<QString, CancelToken> &running, qint64 epochMs,
                        const QString &channelId)
{
    for (;; ++epochMs) {
        const QString id = recordingId(epochMs, channelId);
        if (indexOf(list, id) < 0 && !running.contains(id))
            return id;
    }
}

void removeFile(const QString &path)
{
    if (QFile::exists(path))
        QFile::remove(path);
}

}  // namespace

QCoro::Task<Recordings> RecordingsNotifier::build(Ref ref)
{
    // A running transfer's coroutine holds the notifier; when the container goes, nothing else would
    // ever end it, so the transfers stop with it. A rebuild (another store) lets them run on.
    ref.onDispose([this, ref] {
        if (!ref.mounted())
            stopTransfers();
    });
    m_deps = co_await StoreDeps::watch(ref, StoreDeps::Needs::Prefs);
    const QString text = m_deps.prefs->getString(prefkeys::recordings.text()).value_or(QString());
    if (text.isEmpty())
        co_return Recordings{};
    Recordings list;
    try {
        list = decode(text);
    } catch (...) {
        m_unreadable = text;
        co_return Recordings{};
    }
    bool changed = false;
    for (Recording &r : list) {
        if (r.status == RecordingStatus::downloading) {
            r = r.copyWith({.status = RecordingStatus::failed, .error = QStringLiteral("Interrupted")});
            changed = true;
        }
    }
    if (changed)
        write(list);
    co_return list;
}

QString RecordingsNotifier::folder() const
{
    return QDir(ref().read(foldersProvider)->applicationSupport()).filePath(QStringLiteral("recordings"));
}

QCoro::Task<Recording> RecordingsNotifier::startCatchupRecording(QString channelId, QString channelName,
                                                                 std::optional<QString> logo,
                                                                 QDateTime programmeStart, QDateTime programmeStop,
                                                                 QString sourceUrl, QString title,
                                                                 std::optional<QDateTime> keptUntil)
{
    auto self = keepAlive();
    co_await future();
    const QString dir = folder();
    if (!QDir().mkpath(dir))
        throw Exception(QStringLiteral("Cannot create the recordings folder %1").arg(dir));

    Recording record;
    record.channelId = channelId;
    record.channelName = channelName;
    record.title = title;
    record.logo = logo;
    record.sourceUrl = redact(sourceUrl);
    record.programmeStart = programmeStart;
    record.programmeStop = programmeStop;
    record.createdAt = ref().read(clockProvider)->now();

    const qint64 nowMs = ref().read(clockProvider)->nowMs();
    // The id is taken in the store's turn, so two starts never pick the same one.
    const Change change = [this, &record, nowMs, dir](Recordings current) -> std::optional<Recordings> {
        record.id = freeRecordingId(current, m_active, nowMs, record.channelId);
        record.filePath = recordingFilePath(dir, record.id, record.title);
        current.prepend(record);
        return current;
    };
    co_await mutate(change);
    m_sources.insert(record.id, Source{sourceUrl, keptUntil});
    // Runs on by itself: a started coroutine lives until it ends, and it holds the notifier alive.
    QCoro::Task<> transfer = runDownload(record.id, sourceUrl, record.filePath);
    Q_UNUSED(transfer);
    co_return record;
}

bool RecordingsNotifier::canRetry(const QString &id) const
{
    const AsyncValue<Recordings> state = this->state();
    const Recordings *list = state.valueOrNull();
    const auto source = m_sources.constFind(id);
    if (!list || source == m_sources.cend() || isRunning(id))
        return false;
    const qsizetype i = indexOf(*list, id);
    if (i < 0 || ((*list)[i].status != RecordingStatus::failed && (*list)[i].status != RecordingStatus::cancelled))
        return false;
    return !source->keptUntil || ref().read(clockProvider)->now() < *source->keptUntil;
}

QCoro::Task<> RecordingsNotifier::retry(QString id)
{
    auto self = keepAlive();
    co_await future();
    if (!canRetry(id)) {
        // The list offered it a moment ago: say why it is gone rather than doing nothing.
        const auto source = m_sources.constFind(id);
        if (source != m_sources.cend() && source->keptUntil && !isRunning(id))
            throw Exception(QStringLiteral("This programme is no longer kept for catch-up."));
        co_return;
    }
    const Source source = m_sources.value(id);
    QString filePath;
    const Change change = [id, &filePath](Recordings current) -> std::optional<Recordings> {
        // A second press meanwhile finds it downloading already.
        const qsizetype i = indexOf(current, id);
        if (i < 0 || current[i].status == RecordingStatus::downloading || current[i].status == RecordingStatus::completed)
            return std::nullopt;
        Recording again = current[i];
        again.status = RecordingStatus::downloading;
        again.bytesDownloaded = 0;
        again.bytesTotal.reset();
        again.error.reset();
        filePath = again.filePath;
        current[i] = again;
        return current;
    };
    co_await mutate(change);
    if (filePath.isEmpty() || isRunning(id))
        co_return;
    QCoro::Task<> transfer = runDownload(id, source.url, filePath);
    Q_UNUSED(transfer);
}

QCoro::Task<> RecordingsNotifier::runDownload(QString id, QString url, QString filePath)
{
    auto self = keepAlive();
    const CancelToken token;
    m_active.insert(id, token);
    RequestOptions request;
    request.cancel = token;
    request.connectTimeout = std::chrono::milliseconds(30s);
    request.receiveTimeout = m_receiveTimeout;
    std::optional<Recording::Changes> end;
    try {
        const DownloadProgress progress = [this, id](qint64 received, qint64 expected) {
            updateProgress(id, received, expected >= 1 ? std::optional<qint64>(expected) : std::nullopt);
        };
        co_await m_http.download(url, filePath, progress, request);
        end = Recording::Changes{.status = RecordingStatus::completed};
    } catch (const HttpException &e) {
        if (e.failure() == HttpFailure::Cancelled || token.isCancelled())
            end = Recording::Changes{.status = RecordingStatus::cancelled};
        else
            end = Recording::Changes{.status = RecordingStatus::failed,
                                     .error = failureWords(std::current_exception(), recordingItemWords())};
    } catch (...) {
        end = Recording::Changes{.status = RecordingStatus::failed,
                                 .error = failureWords(std::current_exception(), recordingItemWords())};
    }
    m_active.remove(id);
    m_lastWrite.remove(id);
    if (end->status != RecordingStatus::completed)
        removeFile(filePath);  // the client removes what it wrote; this covers a file it never saw
    // Stopped because the container went: there is no list left to finish it in, and the next start
    // marks the record interrupted.
    if (m_containerGone || !mounted())
        co_return;
    try {
        co_await finish(id, *end);
    } catch (...) {
        // The list in memory already holds the end; the next write stores it.
    }
}

void RecordingsNotifier::updateProgress(const QString &id, qint64 received, std::optional<qint64> total)
{
    const AsyncValue<Recordings> state = this->state();
    if (!state.hasValue())
        return;
    Recordings list = *state.value();
    const qsizetype i = indexOf(list, id);
    if (i < 0)
        return;
    list[i] = list[i].copyWith({.bytesDownloaded = received, .bytesTotal = total});
    setData(list);
    if (received - m_lastWrite.value(id, 0) > kRecordingPersistStep) {
        m_lastWrite.insert(id, received);
        write(list);
    }
}

QCoro::Task<> RecordingsNotifier::finish(QString id, Recording::Changes changes)
{
    const Change change = [id, changes](Recordings current) -> std::optional<Recordings> {
        const qsizetype i = indexOf(current, id);
        if (i < 0)
            return std::nullopt;
        current[i] = current[i].copyWith(changes);
        return current;
    };
    co_await mutate(change);
}

void RecordingsNotifier::stopTransfers()
{
    m_containerGone = true;
    // Cancelling ends a transfer at once, which removes it from m_active: walk a copy.
    const QList<CancelToken> running = m_active.values();
    for (const CancelToken &token : running)
        token.cancel();
}

void RecordingsNotifier::cancel(const QString &id)
{
    const auto it = m_active.constFind(id);
    if (it != m_active.cend())
        it->cancel();
}

QCoro::Task<> RecordingsNotifier::remove(QString id)
{
    auto self = keepAlive();
    const Recordings current = co_await future();
    const qsizetype i = indexOf(current, id);
    if (i < 0)
        co_return;
    const QString filePath = current[i].filePath;
    cancel(id);
    m_sources.remove(id);
    removeFile(filePath);
    const Change change = [id](Recordings list) -> std::optional<Recordings> {
        const qsizetype at = indexOf(list, id);
        if (at < 0)
            return std::nullopt;
        list.removeAt(at);
        return list;
    };
    co_await mutate(change);
}

QCoro::Task<> RecordingsNotifier::persist(Recordings recordings)
{
    write(recordings);
    co_return;
}

void RecordingsNotifier::write(const Recordings &recordings)
{
    if (m_unreadable) {
        m_deps.prefs->setString(prefkeys::recordingsUnreadable.text(), *m_unreadable);
        m_unreadable.reset();
    }
    QJsonArray array;
    for (const Recording &r : recordings)
        array.append(r.toJson());
    m_deps.prefs->setJson(prefkeys::recordings.text(), array, JsonOrder::each(Recording::jsonOrder()));
}

const AsyncNotifierProvider<RecordingsNotifier> recordingsProvider({.name = "recordingsProvider"});

std::optional<QString> completedRecordingPath(const Recordings &recordings, const QString &id)
{
    const qsizetype i = indexOf(recordings, id);
    if (i < 0 || recordings[i].status != RecordingStatus::completed)
        return std::nullopt;
    return recordings[i].filePath;
}

VELMORA_INSTANTIATE_ELEMENTS(FUTURE, RecordingsNotifier::State);
VELMORA_INSTANTIATE_ELEMENTS(ASYNC_NOTIFIER, RecordingsNotifier);

}  // namespace velmora
