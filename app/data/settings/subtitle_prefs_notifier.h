#pragma once

// The subtitle and playback preferences: nine device-wide entries, replaced by the account's cloud copy on
// load for the built-in profile and mirrored to it on every change through an outbox
// ("subtitle_prefs_outbox", one entry {"record": "subtitle_prefs"}, see CloudOutbox; the first sign-in's
// upload is {"record": "subtitle_prefs_if_none"}); while a change made here has not reached the account,
// the local entries win over its copy.

#include "data/account/sync/cloud_outbox.h"
#include "data/account/sync/sync_repo.h"
#include "data/settings/subtitle_prefs.h"
#include "data/store/store_deps.h"
#include "platform/store/store_notifier.h"

namespace velmora {

class SubtitlePrefsNotifier : public StoreNotifier<SubtitlePrefs>
{
public:
    QCoro::Task<SubtitlePrefs> build(Ref ref);

    // Each replaces one field of the current record and saves it; no value is checked or clamped.
    QCoro::Task<> setFontSize(double value);
    QCoro::Task<> setBgOpacity(double value);
    QCoro::Task<> setTextColor(qint64 argb);
    QCoro::Task<> setAudioLang(QString value);
    QCoro::Task<> setSubtitleLang(QString value);
    QCoro::Task<> setPlaybackSpeed(double value);
    QCoro::Task<> setAutoSkipIntro(bool value);
    QCoro::Task<> setAutoSkipCredits(bool value);
    QCoro::Task<> setAutoDownloadNext(bool value);

    // The nine entries, each missing or unreadable one taking its default.
    [[nodiscard]] static SubtitlePrefs readLocal(const PrefStore &prefs);
    static void writeLocal(PrefStore &prefs, const SubtitlePrefs &record);

    // The changes on their way to the account.
    [[nodiscard]] const CloudOutbox &outbox() const { return *m_outbox; }
    // The record's name in the outbox's stored entries.
    static inline const QString kOutboxIdField = QStringLiteral("record");
    // The entry of a change that goes to the account's record: it replaces the record.
    static inline const QString kOutboxItem = QStringLiteral("subtitle_prefs");
    // The entry of the first sign-in's upload: it makes the account's record only when there is none.
    static inline const QString kFirstUploadItem = QStringLiteral("subtitle_prefs_if_none");

private:
    QCoro::Task<> change(SubtitlePrefs::Changes changes);
    QCoro::Task<> persist(SubtitlePrefs record) override;
    [[nodiscard]] PrefStore *storage() const override { return m_deps.prefs.get(); }

    StoreDeps m_deps;
    std::shared_ptr<CloudOutbox> m_outbox = std::make_shared<CloudOutbox>();
};

extern const AsyncNotifierProvider<SubtitlePrefsNotifier> subtitlePrefsProvider;
VELMORA_DECLARE_ELEMENTS(FUTURE, SubtitlePrefsNotifier::State);
VELMORA_DECLARE_ELEMENTS(ASYNC_NOTIFIER, SubtitlePrefsNotifier);

}  // namespace velmora
