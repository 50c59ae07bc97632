#include "data/settings/subtitle_prefs_notifier.h"

#include "platform/store/best_effort.h"
#include "data/profiles/profiles_notifier.h"

namespace velmora {

namespace {

const QString kFontSize = QStringLiteral("subs_font_size");
const QString kBgOpacity = QStringLiteral("subs_bg_opacity");
const QString kTextColor = QStringLiteral("subs_text_color");
const QString kAudioLang = QStringLiteral("pref_audio_lang");
const QString kSubtitleLang = QStringLiteral("pref_subtitle_lang");
const QString kPlaybackSpeed = QStringLiteral("pref_playback_speed");
const QString kAutoSkipIntro = QStringLiteral("pref_auto_skip_intro");
const QString kAutoSkipCredits = QStringLiteral("pref_auto_skip_credits");
const QString kAutoDownloadNext = QStringLiteral("pref_auto_download_next");

// An entry of the wrong type (written by hand or by another build) reads as missing.
template<typename T, typename Read>
T entryOr(T fallback, Read read)
{
    try {
        return read().value_or(fallback);
    } catch (const ProgrammingError &) {
        return fallback;
    }
}

}  // namespace

SubtitlePrefs SubtitlePrefsNotifier::readLocal(const PrefStore &p)
{
    const SubtitlePrefs d;
    SubtitlePrefs r;
    r.fontSize = entryOr(d.fontSize, [&] { return p.getDouble(kFontSize); });
    r.bgOpacity = entryOr(d.bgOpacity, [&] { return p.getDouble(kBgOpacity); });
    r.textColor = entryOr(d.textColor, [&] { return p.getInt(kTextColor); });
    r.audioLang = entryOr(d.audioLang, [&] { return p.getString(kAudioLang); });
    r.subtitleLang = entryOr(d.subtitleLang, [&] { return p.getString(kSubtitleLang); });
    r.playbackSpeed = entryOr(d.playbackSpeed, [&] { return p.getDouble(kPlaybackSpeed); });
    r.autoSkipIntro = entryOr(d.autoSkipIntro, [&] { return p.getBool(kAutoSkipIntro); });
    r.autoSkipCredits = entryOr(d.autoSkipCredits, [&] { return p.getBool(kAutoSkipCredits); });
    r.autoDownloadNext = entryOr(d.autoDownloadNext, [&] { return p.getBool(kAutoDownloadNext); });
    return r;
}

void SubtitlePrefsNotifier::writeLocal(PrefStore &p, const SubtitlePrefs &r)
{
    p.setDouble(kFontSize, r.fontSize);
    p.setDouble(kBgOpacity, r.bgOpacity);
    p.setInt(kTextColor, r.textColor);
    p.setString(kAudioLang, r.audioLang);
    p.setString(kSubtitleLang, r.subtitleLang);
    p.setDouble(kPlaybackSpeed, r.playbackSpeed);
    p.setBool(kAutoSkipIntro, r.autoSkipIntro);
    p.setBool(kAutoSkipCredits, r.autoSkipCredits);
    p.setBool(kAutoDownloadNext, r.autoDownloadNext);
}

QCoro::Task<SubtitlePrefs> SubtitlePrefsNotifier::build(Ref ref)
{
    m_prefs = co_await ref.watchAsync(sharedPrefsProvider);
    m_sync = co_await ref.watchAsync(syncRepoProvider);
    m_profileId = ref.watch(currentProfileIdProvider);
    auto prefs = m_prefs;
    auto sync = m_sync;

    const SubtitlePrefs local = readLocal(*prefs);
    if (!isSyncedProfile(m_profileId) || !sync->isSignedIn())
        co_return local;
    std::optional<SubtitlePrefs> cloud;
    try {
        const std::optional<QJsonObject> data = co_await sync->pullSubtitlePrefs();
        if (data)
            cloud = SubtitlePrefs::fromJson(*data);
    } catch (...) {
        // A missing or malformed cloud record leaves the local values.
    }
    if (!cloud)
        co_return local;
    try {
        writeLocal(*prefs, *cloud);
    } catch (...) {
        // The cloud values still hold for this run.
    }
    co_return *cloud;
}

QCoro::Task<> SubtitlePrefsNotifier::change(SubtitlePrefs::Changes changes)
{
    auto self = keepAlive();
    auto turn = co_await m_mutations.acquire();
    const SubtitlePrefs record = (co_await future()).copyWith(changes);
    writeLocal(*m_prefs, record);
    setData(record);
    if (isSyncedProfile(m_profileId)) {
        auto sync = m_sync;
        co_await bestEffort(sync->pushSubtitlePrefs(record.toJson()));
    }
}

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

const AsyncNotifierProvider<SubtitlePrefsNotifier> subtitlePrefsProvider({.name = "subtitlePrefsProvider"});

}  // namespace velmora
