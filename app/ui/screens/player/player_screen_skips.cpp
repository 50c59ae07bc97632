// The player page's layers over films and episodes: "Skip Intro", the credits' "Skip Credits" or UP NEXT
// card, and the diagnostics panel. All of it is worked out afresh at every refresh of the page.

#include "ui/screens/player/player_screen.h"

#include "data/account/auth/auth_notifier.h"
#include "data/account/auth/server_url_notifier.h"
#include "data/catalogue/catalogue_keys.h"
#include "data/library/next_episode.h"
#include "data/player/item_kind.h"
#include "data/player/playback_diagnostics.h"
#include "data/player/playback_session.h"
#include "data/player/skip_windows.h"
#include "data/settings/subtitle_prefs_notifier.h"
#include "data/sources/providers_notifier.h"
#include "platform/services.h"
#include "ui/screens/player/corner_anchor.h"
#include "ui/screens/player/diagnostics_panel.h"
#include "ui/screens/player/live_companion.h"
#include "ui/screens/player/up_next_card.h"
#include "ui/theme/family_sheets.h"
#include "ui/theme/theme_tokens.h"
#include "ui/widgets/line_icons.h"

#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace velmora {

namespace {

QPushButton *skipButton(const QString &text, LineGlyph glyph)
{
    auto *button = new QPushButton(playerIcon(glyph, playerForeground()), text);
    button->setObjectName(QStringLiteral("playerSkip"));
    button->hide();
    return button;
}

QString episodeLine(const Episode &episode)
{
    return QStringLiteral("S%1E%2 · %3").arg(episode.season).arg(episode.number).arg(episode.title);
}

}  // namespace

void PlayerScreen::buildSkipLayer()
{
    m_skipLayer = new QWidget(this);
    m_skipLayer->setObjectName(QStringLiteral("playerSkipLayer"));
    auto *column = new QVBoxLayout(m_skipLayer);
    column->setContentsMargins(0, 0, 0, 0);
    m_skipIntro = skipButton(QStringLiteral("Skip Intro"), LineGlyph::fastForward);
    m_skipCredits = skipButton(QStringLiteral("Skip Credits"), LineGlyph::skipNext);
    m_upNext = new UpNextCard;
    m_upNext->hide();
    for (QWidget *element : {static_cast<QWidget *>(m_skipIntro), static_cast<QWidget *>(m_skipCredits),
                             static_cast<QWidget *>(m_upNext)})
        column->addWidget(element, 0, Qt::AlignRight);
    new CornerAnchor(m_skipLayer, Qt::BottomRightCorner,
                     QMargins(0, 0, tokens::space6, tokens::playerOverlayBottom));
    m_skipLayer->hide();
    connect(m_skipIntro, &QPushButton::clicked, this,
            [this] { m_playback->player()->seek(std::chrono::milliseconds(m_introTarget)); });
    connect(m_skipCredits, &QPushButton::clicked, this, [this] {
        const MediaPlayerState &state = m_playback->player()->state();
        if (const auto end = activeCreditsEndMs(m_session->chapters(), state.position.count(), state.duration.count()))
            m_playback->player()->seek(std::chrono::milliseconds(*end));
    });
    connect(m_upNext, &UpNextCard::dismissPressed, this, [this] {
        m_upNextDismissed = true;
        refresh();
    });
    connect(m_upNext, &UpNextCard::playNowPressed, this, &PlayerScreen::playNextEpisode);
}

// Only one element shows: the intro's while its window is active, else the credits'.
void PlayerScreen::updateSkipLayer(qint64 positionMs, qint64 durationMs, bool ended)
{
    maybeAutoPlayNext(positionMs, ended);
    const QList<Chapter> &chapters = m_session->chapters();
    QWidget *shown = nullptr;
    const std::optional<qint64> intro = activeIntroEndMs(chapters, positionMs);
    if (!intro)
        m_introSkipPending.reset();
    if (intro)
        shown = introElement(*intro);
    else if (const auto credits = activeCreditsEndMs(chapters, positionMs, durationMs))
        shown = creditsElement(*credits, positionMs);
    for (QWidget *element : {static_cast<QWidget *>(m_skipIntro), static_cast<QWidget *>(m_skipCredits),
                             static_cast<QWidget *>(m_upNext)})
        element->setVisible(element == shown);
    m_skipLayer->setVisible(shown != nullptr);
    if (shown)
        m_skipLayer->raise();
}

QWidget *PlayerScreen::introElement(qint64 introEndMs)
{
    // The automatic skip's seek has not landed yet: no button meanwhile.
    if (m_introSkipPending == introEndMs)
        return nullptr;
    const AsyncValue<SubtitlePrefs> prefs = m_watch.value(subtitlePrefsProvider);
    if (prefs.hasValue() && prefs.value()->autoSkipIntro && !m_introAutoSkipped) {
        m_introAutoSkipped = true;
        m_introSkipPending = introEndMs;
        const QPointer<PlayerScreen> self(this);
        QTimer::singleShot(0, this, [self, introEndMs] {
            if (self && !self->m_disposed)
                self->m_playback->player()->seek(std::chrono::milliseconds(introEndMs));
        });
        return nullptr;
    }
    m_introTarget = introEndMs;
    return m_skipIntro;
}

QWidget *PlayerScreen::creditsElement(qint64 creditsEndMs, qint64 positionMs)
{
    const std::optional<NextEpisodeResult> next =
        isEpisodeId(channel().id) && !m_upNextDismissed ? nextEpisode() : std::nullopt;
    if (!next)
        return m_skipCredits;
    const AsyncValue<SubtitlePrefs> prefs = m_watch.value(subtitlePrefsProvider);
    // Taken as on while the preferences load.
    const bool autoPlay = !prefs.hasValue() || prefs.value()->autoSkipCredits;
    const int seconds = upNextSeconds(creditsEndMs - positionMs);
    m_upNext->setView({episodeLine(next->episode), next->episode.plot.value_or(QString()), autoPlay && seconds > 0,
                       seconds});
    m_upNextChannel = next->channel;
    if (autoPlay)
        m_upNextCreditsEnd = creditsEndMs;
    return m_upNext;
}

std::optional<NextEpisodeResult> PlayerScreen::nextEpisode()
{
    const Channel &current = channel();
    const NextEpisodeRequest request{current.id, current.seriesKey, current.name};
    // Watched, so the card shows as soon as the answer arrives; a subscription calls back at once, so it
    // is made once.
    if (!std::exchange(m_followsNextEpisode, true))
        m_watch.follow(nextEpisodeProvider, request, [this](const auto &) { refresh(); });
    const AsyncValue<NextEpisodeAnswer> answer = m_watch.value(nextEpisodeProvider(request));
    return answer.hasValue() ? *answer.value() : std::nullopt;
}

// Once the card was shown with auto-play and not dismissed: at the credits' end, or the item's.
void PlayerScreen::maybeAutoPlayNext(qint64 positionMs, bool ended)
{
    if (!m_upNextCreditsEnd || m_upNextDismissed || m_upNextAutoplayed || !m_upNextChannel)
        return;
    if (!upNextAutoPlayDue(*m_upNextCreditsEnd, positionMs, ended))
        return;
    m_upNextAutoplayed = true;
    const QPointer<PlayerScreen> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self && !self->m_disposed)
            self->playNextEpisode();
    });
}

// A page of its own, once the host's window has let go of this episode.
void PlayerScreen::playNextEpisode()
{
    if (m_upNextChannel && !m_disposed)
        switchChannel(*m_upNextChannel);
}

void PlayerScreen::setDiagnosticsVisible(bool visible)
{
    m_diagnosticsVisible = visible;
    if (visible && !m_diagnostics) {
        m_diagnostics = new DiagnosticsPanel(this);
        m_diagnostics->setFixedWidth(tokens::diagnosticsWidth);
        new CornerAnchor(m_diagnostics, Qt::TopLeftCorner, QMargins(tokens::space4, tokens::playerOverlayTop, 0, 0));
        connect(m_diagnostics, &DiagnosticsPanel::closePressed, this, [this] { setDiagnosticsVisible(false); });
    }
    refresh();
}

void PlayerScreen::updateDiagnostics()
{
    if (!m_diagnostics)
        return;
    m_diagnostics->setVisible(m_diagnosticsVisible);
    if (!m_diagnosticsVisible)
        return;
    PlaybackDiagnosticsInput input;
    input.version = diagnosticsVersion(m_watch.value(packageInfoProvider));
    const AsyncValue<QString> serverUrl = m_watch.value(serverUrlProvider);
    if (serverUrl.hasValue())
        input.serverUrl = *serverUrl.value();
    const AsyncValue<AuthState> auth = m_watch.value(authProvider);
    input.auth = auth.valueOrNull();
    input.source = m_live->source();
    input.lease = m_session->lease();
    input.resolvedUrl = m_session->resolveUrl();
    input.buffering = m_session->isBuffering();
    input.playing = m_session->isPlaying();
    const MediaPlayerState &state = m_playback->player()->state();
    input.position = state.position;
    input.duration = state.duration;
    m_diagnostics->setLines(playbackDiagnosticsLines(input));
    m_diagnostics->raise();
}

}  // namespace velmora
