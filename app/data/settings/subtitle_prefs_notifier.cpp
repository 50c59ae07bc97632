/*
 * Keeps the subtitle and playback settings as state, stored in local preference entries and
 * mirrored to the account through an outbox. build() reads the local values, binds the outbox and
 * may then take the cloud copy instead, provided no change is waiting to be sent. Setters go
 * through change(), which gives mutate() the new values and a push step that only queues an entry.
 * When the outbox sends that entry, sendPrefs() reads the settings afresh.
 */
#include "data/settings/subtitle_prefs_notifier.h"

#include "data/account/sync/store_outbox.h"
#include "data/settings/subtitle_prefs_cloud.h"
#include "platform/errors.h"
#include "platform/state/instantiate.h"

namespace velmora {

namespace {

// An entry of the wrong type (written by hand or by another build) reads as missing.
template<typename T, typename Read>
T entryOr(T fallback, Read read)
{
    // The catch surrounds a single entry, so one bad value costs only that setting and the rest
    // are still read.
    try {
        return read().value_or(fallback);
    } catch (const ProgrammingError &) {
        return fallback;
    }
}

// The settings as they stand when they go, so a change sent late never puts back an older one.
QCoro::Task<> sendPrefs(std::weak_ptr<SubtitlePrefsNotifier> weak, SyncRepo &repo, OutboxEntry entry)
{
    // The lock keeps the notifier alive across the awaits below. If it is already gone, the throw
    // reports the entry as not sent, where a plain return would look like success.
    auto notifier = weak.lock();
    if (!notifier)
        throw Exception(QStringLiteral("The subtitle settings are not loaded"));
    const SubtitlePrefs record = co_await notifier->future();
    SubtitlePrefsCloud &cloud = repo.area<SubtitlePrefsCloud>();
    // The first upload only creates a record, so it leaves one already in the account as it is;
    // any other entry overwrites the record.
    if (entry.itemId == SubtitlePrefsNotifier::kFirstUploadItem)
        co_await cloud.confirmCreate(record.toJson());
    else
        co_await cloud.confirmPush(record.toJson());
}

}  // namespace

SubtitlePrefs SubtitlePrefsNotifier::readLocal(const PrefStore &p)
{
    // Stays at the struct's defaults to supply the fallbacks: a missing font size entry reads as
    // 32.0.
    const SubtitlePrefs d;
    SubtitlePrefs r;
    r.fontSize = entryOr(d.fontSize, [&] { return p.getDouble(prefkeys::subsFontSize.text()); });
    r.bgOpacity = entryOr(d.bgOpacity, [&] { return p.getDouble(prefkeys::subsBgOpacity.text()); });
    r.textColor = entryOr(d.textColor, [&] { return p.getInt(prefkeys::subsTextColor.text()); });
    r.audioLang = entryOr(d.audioLang, [&] { return p.getString(prefkeys::audioLang.text()); });
    r.subtitleLang = entryOr(d.subtitleLang, [&] { return p.getString(prefkeys::subtitleLang.text()); });
    r.playbackSpeed = entryOr(d.playbackSpeed, [&] { return p.getDouble(prefkeys::playbackSpeed.text()); });
    r.autoSkipIntro = entryOr(d.autoSkipIntro, [&] { return p.getBool(prefkeys::autoSkipIntro.text()); });
    r.autoSkipCredits = entryOr(d.autoSkipCredits, [&] { return p.getBool(prefkeys::autoSkipCredits.text()); });
    r.autoDownloadNext = entryOr(d.autoDownloadNext, [&] { return p.getBool(prefkeys::autoDownloadNext.text()); });
    return r;
}

void SubtitlePrefsNotifier::writeLocal(PrefStore &p, const SubtitlePrefs &r)
{
    // The entries are written one by one, so if a write throws, those before it stay changed. Keys
    // and types must match readLocal(), or a saved value reads back as its default.
    p.setDouble(prefkeys::subsFontSize.text(), r.fontSize);
    p.setDouble(prefkeys::subsBgOpacity.text(), r.bgOpacity);
    p.setInt(prefkeys::subsTextColor.text(), r.textColor);
    p.setString(prefkeys::audioLang.text(), r.audioLang);
    p.setString(prefkeys::subtitleLang.text(), r.subtitleLang);
    p.setDouble(prefkeys::playbackSpeed.text(), r.playbackSpeed);
    p.setBool(prefkeys::autoSkipIntro.text(), r.autoSkipIntro);
    p.setBool(prefkeys::autoSkipCredits.text(), r.autoSkipCredits);
    p.setBool(prefkeys::autoDownloadNext.text(), r.autoDownloadNext);
}

QCoro::Task<SubtitlePrefs> SubtitlePrefsNotifier::build(Ref ref)
{
    // A superseded or disposed build's pull is read by nobody; left running it would hold the sync repo
    // and its connection after the container went.
    const CancelToken superseded;
    // Registered before the first co_await, so that a disposal during any of the waits below
    // cancels the token.
    ref.onDispose([superseded] { superseded.cancel(); });
    m_deps = co_await StoreDeps::watch(ref, StoreDeps::Needs::ProfilePrefsAndSync);
    // A copy for this run: m_deps is a member, and a newer build may replace it while this one is
    // suspended in the pull.
    const StoreDeps deps = m_deps;
    const SubtitlePrefs local = readLocal(*deps.prefs);
    // The send function given to the outbox holds only a weak pointer, so the outbox does not keep
    // the notifier alive.
    std::weak_ptr<SubtitlePrefsNotifier> weak = std::static_pointer_cast<SubtitlePrefsNotifier>(shared_from_this());
    // Bound before the cloud check, because the code below reads m_outbox and change() posts to it
    // even when this build ends with the local values.
    bindStoreOutbox(ref, m_outbox,
                    {.prefs = deps.prefs,
                     .repo = deps.profileSync(),
                     .key = prefkeys::subtitlePrefsOutbox.text(),
                     .idField = kOutboxIdField,
                     .what = QStringLiteral("subtitle and playback settings")},
                    [weak](SyncRepo &repo, OutboxEntry entry) { return sendPrefs(weak, repo, std::move(entry)); });
    auto sync = deps.profileCloud();
    if (!sync)
        co_return local;
    // The pull may or may not hold the change waiting as it starts: it counts as waiting either way.
    const bool waitingBefore = !m_outbox->entries().isEmpty();
    std::optional<SubtitlePrefs> cloud;
    try {
        const std::optional<QJsonObject> data = co_await sync->area<SubtitlePrefsCloud>().pull(superseded);
        if (data)
            cloud = SubtitlePrefs::fromJson(*data);
    } catch (...) {
        // A missing or malformed cloud record leaves the local values.
    }
    // The cloud copy is taken only if it could be read and nothing was waiting either before or
    // after the pull. Otherwise an older cloud record could replace a change that has not been
    // sent yet.
    if (!cloud || waitingBefore || !m_outbox->entries().isEmpty())
        co_return local;
    // Stored locally as well, so the next build's readLocal() starts from these values.
    try {
        writeLocal(*deps.prefs, *cloud);
    } catch (...) {
        // The cloud values still hold for this run.
    }
    co_return *cloud;
}

QCoro::Task<> SubtitlePrefsNotifier::persist(SubtitlePrefs record)
{
    // Needs the m_deps that build() fills. There is nothing to wait for, but as a coroutine it
    // hands a failed write to whoever awaits the task.
    writeLocal(*m_deps.prefs, record);
    co_return;
}

QCoro::Task<> SubtitlePrefsNotifier::change(SubtitlePrefs::Changes changes)
{
    // The changes are laid over the record passed in, not over one captured here, so fields
    // outside this change keep the values they have at that moment.
    const Change next = [changes](const SubtitlePrefs &current) -> std::optional<SubtitlePrefs> {
        return current.copyWith(changes);
    };
    // Returning no task leaves mutate() nothing to wait for. One item id serves all the settings,
    // since sendPrefs() sends the whole record whichever field changed. Without a travelling sync
    // nothing is queued, and the change stays local.
    const Push mirror = [this](const SubtitlePrefs &) -> std::optional<QCoro::Task<>> {
        // Queued, not sent: a slider never waits on the server.
        if (auto sync = travellingSync(m_deps.profileSync()))
            m_outbox->post({OutboxEntry::Op::Add, kOutboxItem, sync->nextStampMs()});
        return std::nullopt;
    };
    co_await mutate(next, mirror);
}

// Each setter fills one field of Changes and leaves the others unset, so setFontSize(40) touches
// nothing but the font size. A build() must have bound the outbox first.
QCoro::Task<> SubtitlePrefsNotifier::setFontSize(double value) { return change({.fontSize = value}); }
QCoro::Task<> SubtitlePrefsNotifier::setBgOpacity(double value) { return change({.bgOpacity = value}); }
QCoro::Task<> SubtitlePrefsNotifier::setTextColor(qint64 argb) { return change({.textColor = argb}); }
QCoro::Task<> SubtitlePrefsNotifier::setAudioLang(QString value) { return change({.audioLang = std::move(value)}); }
QCoro::Task<> SubtitlePrefsNotifier::setSubtitleLang(QString value)
{
    return change({.subtitleLang = std::move(value)});
}
QCoro::Task<> SubtitlePrefsNotifier::setPlaybackSpeed(double value) { return change({.playbackSpeed = value}); }
QCoro::Task<> SubtitlePrefsNotifier::setAutoSkipIntro(bool value) { return change({.autoSkipIntro = value}); }
QCoro::Task<> SubtitlePrefsNotifier::setAutoSkipCredits(bool value) { return change({.autoSkipCredits = value}); }
QCoro::Task<> SubtitlePrefsNotifier::setAutoDownloadNext(bool value) { return change({.autoDownloadNext = value}); }

// Reading this provider is what runs build(); the setters belong to the notifier it holds.
const AsyncNotifierProvider<SubtitlePrefsNotifier> subtitlePrefsProvider({.name = "subtitlePrefsProvider"});

VELMORA_INSTANTIATE_ELEMENTS(FUTURE, SubtitlePrefsNotifier::State);
VELMORA_INSTANTIATE_ELEMENTS(ASYNC_NOTIFIER, SubtitlePrefsNotifier);

}  // namespace velmora
