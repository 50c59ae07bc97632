#pragma once

// The current profile's downloads ("downloads.v1.<profile id>"): films and episodes saved as files under
// the documents folder's "downloads/<profile id>/" for offline viewing. Transfers start at once and run
// side by side, each with its own cancel token; a transfer keeps writing to the list of the profile that
// started it, even after a profile switch. Progress is published on every report and stored once per MiB
// and at every change of status.

#include "data/downloads/download.h"
#include "data/sources/provider_store.h"
#include "data/store/store_deps.h"
#include "platform/net/cancel_token.h"
#include "platform/store/store_notifier.h"

#include <QHash>
#include <QList>

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

namespace velmora {

using Downloads = QList<Download>;

// The store lags the screen by at most this many bytes per running download.
inline constexpr qint64 kDownloadPersistStep = 1'048'576;

// What enqueue is asked to fetch.
struct DownloadRequest
{
    QString id;
    QString title;
    QString url;
    QString ext;  // without the dot; reduced to a short plain extension, else "mp4"
    std::optional<QString> poster{};
    bool autoDownloaded = false;  // queued by the player's fetch-ahead
};

class DownloadsNotifier : public StoreNotifier<Downloads>
{
public:
    // A record left downloading by the last run reads as failed ("Interrupted"); an unreadable stored
    // list fails the build and stays stored as it is.
    QCoro::Task<Downloads> build(Ref ref);

    // Stores a fresh queued record (replacing one of that id in its place) and starts its transfer; a
    // completed download of that id, or one whose transfer runs, is left alone. Completes once the
    // transfer has started.
    QCoro::Task<> enqueue(DownloadRequest request);
    // Cancels the running transfer of that id, if any.
    void cancel(const QString &id);
    // Stops a running transfer and waits for its end, then removes the file and the record.
    QCoro::Task<> remove(QString id);
    // A completed download that does not play becomes failed, naming why; any other record stays.
    QCoro::Task<> markUnplayable(QString id, QString why);
    // Whether a failed or cancelled download of that id can start again: only while its full address is
    // known (the stored copy is redacted; this run keeps the real one of each transfer it started).
    [[nodiscard]] bool canRetry(const QString &id) const;
    // Starts it again as enqueue does, from the address it was first started with; nothing when it cannot.
    QCoro::Task<> retry(QString id);
    // The record of that id in the current list; none while the list loads.
    [[nodiscard]] std::optional<Download> get(const QString &id) const;

    // The longest silence before a transfer fails; tests shorten it.
    void setSilenceTimeout(std::chrono::milliseconds timeout) { m_silence = timeout; }
    [[nodiscard]] bool isRunning(const QString &id) const;

private:
    using ListChange = std::function<std::optional<Downloads>(Downloads current)>;
    struct Transfer
    {
        CancelToken token;
        qint64 received = 0;
        qint64 lastWrite = 0;
        std::vector<std::function<void(bool)>> waiters;
    };

    QCoro::Task<> run(QString profileId, QString id, QString url, QString filePath);
    [[nodiscard]] QCoro::Task<std::optional<Download::Changes>> fetch(QString profileId, QString id, QString url,
                                                                      QString filePath);
    [[nodiscard]] QCoro::Task<SourceList> knownSources();
    void updateProgress(const QString &profileId, const QString &id, qint64 received, qint64 expected);
    // Applies change to the list of that profile: through the store while it is the current one, else
    // straight to its stored entry.
    QCoro::Task<> save(QString profileId, ListChange change);
    void saveAside(const QString &profileId, const ListChange &change);
    QCoro::Task<> waitForEnd(QString key);
    void stopTransfers();
    QCoro::Task<> persist(Downloads downloads) override;
    [[nodiscard]] PrefStore *storage() const override { return m_deps.prefs.get(); }
    void write(const QString &profileId, const Downloads &downloads);
    [[nodiscard]] QString folder(const QString &profileId) const;
    [[nodiscard]] qint64 nowMs() const;

    StoreDeps m_deps;
    QHash<QString, Transfer> m_active;  // by transferKey(profile, id)
    QHash<QString, QString> m_addresses;  // the real address of each transfer started, by transferKey
    bool m_containerGone = false;
    std::chrono::milliseconds m_silence{std::chrono::seconds(60)};
};

extern const AsyncNotifierProvider<DownloadsNotifier> downloadsProvider;
VELMORA_DECLARE_ELEMENTS(FUTURE, DownloadsNotifier::State);
VELMORA_DECLARE_ELEMENTS(ASYNC_NOTIFIER, DownloadsNotifier);

// The file of the completed download of an item id; none for any other state and while the list loads.
extern const ProviderFamily<QString, std::optional<QString>> localDownloadPathProvider;
VELMORA_DECLARE_ELEMENTS(VALUE, std::optional<QString>);

}  // namespace velmora
