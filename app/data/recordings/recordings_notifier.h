#pragma once

// Catch-up recordings ("recordings.v1"): past programmes saved as transport-stream files, shared by every
// profile of the machine, newest first. A recording is a plain download of a finite stream; several run
// at once on the notifier's one HTTP client, each with its own cancel token.

#include "data/recordings/recording.h"
#include "data/store/store_deps.h"
#include "platform/net/cancel_token.h"
#include "platform/net/http_client.h"
#include "platform/store/store_notifier.h"

#include <QHash>
#include <QList>

#include <chrono>
#include <optional>

namespace velmora {

using Recordings = QList<Recording>;

// The store lags the screen by at most this many bytes per running recording.
inline constexpr qint64 kRecordingPersistStep = 1'048'576;

class RecordingsNotifier : public StoreNotifier<Recordings>
{
public:
    // An unreadable stored list reads as empty and is kept aside before the next write; records left
    // downloading by the last run become failed ("Interrupted").
    QCoro::Task<Recordings> build(Ref ref);

    // Creates, stores and starts a recording; the transfer runs on after this returns. Fails only when the
    // folder or the store cannot be written. The stored URL is redacted; the transfer uses the real one.
    // keptUntil: when the source stops keeping the programme for catch-up (none: no end known).
    QCoro::Task<Recording> startCatchupRecording(QString channelId, QString channelName, std::optional<QString> logo,
                                                 QDateTime programmeStart, QDateTime programmeStop,
                                                 QString sourceUrl, QString title,
                                                 std::optional<QDateTime> keptUntil = std::nullopt);
    // Stops the running transfer of that id (the record becomes cancelled and its file goes).
    void cancel(const QString &id);
    // Stops a running transfer, removes the file and the record.
    QCoro::Task<> remove(QString id);
    // Retry restarts a failed or cancelled recording while its programme is still kept for catch-up, and
    // only in the run that started it: the stored address has no credentials.
    [[nodiscard]] bool canRetry(const QString &id) const;
    // Fetches it again into its file from the start; fails in words when it no longer can.
    QCoro::Task<> retry(QString id);

    // The longest pause in a transfer before it fails; tests shorten it.
    void setReceiveTimeout(std::chrono::milliseconds timeout) { m_receiveTimeout = timeout; }
    [[nodiscard]] bool isRunning(const QString &id) const { return m_active.contains(id); }

private:
    QCoro::Task<> runDownload(QString id, QString url, QString filePath);
    void stopTransfers();
    void updateProgress(const QString &id, qint64 received, std::optional<qint64> total);
    // Applies a change to the record of id (nothing when it is gone), publishes and writes.
    QCoro::Task<> finish(QString id, Recording::Changes changes);
    QCoro::Task<> persist(Recordings recordings) override;
    [[nodiscard]] PrefStore *storage() const override { return m_deps.prefs.get(); }
    void write(const Recordings &recordings);
    [[nodiscard]] QString folder() const;

    StoreDeps m_deps;
    HttpClient m_http;
    QHash<QString, CancelToken> m_active;
    QHash<QString, qint64> m_lastWrite;
    struct Source
    {
        QString url;  // the real one, credentials and all
        std::optional<QDateTime> keptUntil;
    };
    QHash<QString, Source> m_sources;  // of each recording this run started, by id
    bool m_containerGone = false;
    std::optional<QString> m_unreadable;  // the stored text that did not read, until it is kept aside
    std::chrono::milliseconds m_receiveTimeout{std::chrono::seconds(3600)};
};

extern const AsyncNotifierProvider<RecordingsNotifier> recordingsProvider;

// The file of the completed recording of that id; none for any other state or id.
[[nodiscard]] std::optional<QString> completedRecordingPath(const Recordings &recordings, const QString &id);
VELMORA_DECLARE_ELEMENTS(FUTURE, RecordingsNotifier::State);
VELMORA_DECLARE_ELEMENTS(ASYNC_NOTIFIER, RecordingsNotifier);

}  // namespace velmora
