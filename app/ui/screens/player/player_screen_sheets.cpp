// The player page's sheets: tracks, chapters, sleep timer and the OpenSubtitles search.

#include "data/player/channel_track_overrides_notifier.h"
#include "data/player/player_control_rules.h"
#include "data/settings/subtitle_prefs_notifier.h"
#include "data/subtitles/open_subtitles_repo.h"
#include "ui/widgets/snack_bar_host.h"
#include "ui/screens/player/api_key_dialog.h"
#include "ui/screens/player/chapter_sheet.h"
#include "ui/screens/player/open_subtitles_panel.h"
#include "ui/screens/player/player_screen.h"
#include "ui/screens/player/sleep_sheet.h"
#include "ui/screens/player/track_sheet.h"
#include "ui/widgets/bottom_sheet.h"
#include "ui/widgets/snack_bar_host.h"

#include <QPointer>

namespace velmora {

namespace {

constexpr double kListSheetFraction = 0.55;

// The search sheet's pick, apart from the sheet's lifetime: no preference is stored for it, and the stored
// ones do not undo it on this stream.
QCoro::Task<> loadFoundSubtitle(QPointer<PlayerScreen> screen, QPointer<PlayerSession> session,
                                QPointer<BottomSheet> sheet, QString link)
{
    if (!session || session->isDisposed())
        co_return;
    co_await session->pickSubtitleFile(link);
    if (!screen)
        co_return;
    if (sheet && !sheet->isFinished())
        sheet->dismiss();
}

// A track sheet pick: the engine first (selection, started by the session), then the preferred language
// and this item's, when it has one.
QCoro::Task<> storeTrackPick(QCoro::Task<> selection, std::shared_ptr<SubtitlePrefsNotifier> prefs,
                             std::shared_ptr<ChannelTrackOverridesNotifier> overrides, QString itemId,
                             TrackPick pick)
{
    const bool audio = pick.kind == TrackKind::audio;
    co_await std::move(selection);
    const std::optional<QString> language =
        audio ? storedAudioLanguage(pick.track) : storedSubtitleLanguage(pick.track);
    if (!language)
        co_return;
    const QString stored = *language;
    if (audio) {
        co_await prefs->setAudioLang(stored);
        co_await overrides->setAudio(itemId, stored);
    } else {
        co_await prefs->setSubtitleLang(stored);
        co_await overrides->setSubtitle(itemId, stored);
    }
}

}  // namespace

void PlayerScreen::keepSheet(BottomSheet *sheet)
{
    m_sheet = sheet;
}

void PlayerScreen::openTracksSheet()
{
    if (m_disposed)
        return;
    cancelHide();
    const MediaTracks tracks = m_session->tracks();
    auto *content = new TrackSheet(tracks, m_session->currentTracks());
    BottomSheet *sheet = BottomSheet::open(this, content, {.heightFraction = kListSheetFraction, .dragHandle = true});
    keepSheet(sheet);
    const QPointer<PlayerScreen> self(this);
    sheet->onFinished([self, tracks](const QVariant &result) {
        if (!self || self->m_disposed)
            return;
        if (const std::optional<TrackPick> pick = TrackSheet::pickOf(tracks, result)) {
            PlayerSession &session = *self->m_session;
            QCoro::Task<> selection = pick->kind == TrackKind::audio ? session.pickAudioTrack(pick->track.id)
                                                                     : session.pickSubtitleTrack(pick->track.id);
            // A refused track or a failed store changes nothing and says nothing.
            self->m_watch.run(storeTrackPick(std::move(selection), self->m_watch.notifier(subtitlePrefsProvider),
                                             self->m_watch.notifier(channelTrackOverridesProvider), self->channel().id,
                                             *pick),
                              {});
        }
        self->scheduleHide();
    });
}

void PlayerScreen::openChaptersSheet()
{
    if (m_disposed || m_session->chapters().isEmpty())
        return;
    cancelHide();
    auto *content = new ChapterSheet(m_session->chapters(), m_session->player()->state().position.count());
    BottomSheet *sheet = BottomSheet::open(this, content, {.heightFraction = kListSheetFraction, .dragHandle = true});
    keepSheet(sheet);
    const QPointer<PlayerScreen> self(this);
    sheet->onFinished([self](const QVariant &result) {
        if (!self || self->m_disposed)
            return;
        if (result.isValid())
            self->m_session->player()->seek(std::chrono::milliseconds(result.toLongLong()));
        self->scheduleHide();
    });
}

void PlayerScreen::openSleepSheet()
{
    if (m_disposed)
        return;
    auto *content = new SleepSheet(m_sleep.isRunning());
    BottomSheet *sheet = BottomSheet::open(this, content, {.heightFraction = 0.42});
    keepSheet(sheet);
    const QPointer<PlayerScreen> self(this);
    sheet->onFinished([self](const QVariant &result) {
        if (!self || self->m_disposed || !result.isValid())
            return;
        const int minutes = result.toInt();
        if (minutes > 0)
            self->setSleep(std::chrono::minutes(minutes));
        else
            self->setSleep(std::nullopt);
    });
}

void PlayerScreen::setSleep(std::optional<std::chrono::milliseconds> after)
{
    m_sleep.set(after);
}

void PlayerScreen::openOpenSubtitles()
{
    if (!m_disposed)
        m_watch.run(searchOpenSubtitles(),
                    {.item = QStringLiteral("subtitles"), .server = QStringLiteral("OpenSubtitles")},
                    [this](const QString &why) { showSnackBar(this, QStringLiteral("Subtitle search failed: ") + why); });
}

QCoro::Task<> PlayerScreen::searchOpenSubtitles()
{
    const QPointer<PlayerScreen> self(this);
    const std::shared_ptr<OpenSubtitlesRepo> repo = co_await m_watch.container().readAsync(openSubtitlesProvider);
    if (!self || m_disposed)
        co_return;
    if (!repo->hasServiceAddress()) {
        showSnackBar(this, OpenSubtitlesRepo::kNoServiceAddress);
        co_return;
    }
    if (!repo->isConfigured()) {
        const std::optional<QString> key = co_await ApiKeyDialog::ask(this);
        if (!self || m_disposed || !key)
            co_return;
        const QString entered = *key;
        co_await repo->setApiKey(entered);
        if (!self || m_disposed)
            co_return;
    }
    auto sheetRef = std::make_shared<QPointer<BottomSheet>>();
    const QPointer<PlayerSession> session(m_session);
    auto *panel = new OpenSubtitlesPanel(m_watch.container(), channel().name,
                                         [self, session, sheetRef](QString link) {
                                             return loadFoundSubtitle(self, session, *sheetRef, std::move(link));
                                         });
    BottomSheet *sheet = BottomSheet::open(this, panel, {.heightFraction = 0.7});
    *sheetRef = sheet;
    keepSheet(sheet);
}

}  // namespace velmora
