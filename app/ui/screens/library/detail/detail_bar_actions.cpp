/*
 * Builds the row of buttons and keeps two of them in step with watched state: the favourite
 * overrides drive the heart, the Plex account the watchlist button's visibility. Pressing the
 * heart only starts a task; the glyph changes when the favourites provider reports, not on the
 * click. For most provider kinds m_favorite stays null, and code that touches the heart has to
 * allow for that.
 */
#include "ui/screens/library/detail/detail_bar_actions.h"

#include "data/library/catalogue_favorites.h"
#include "data/servers/plex_account_notifier.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/theme_tokens.h"
#include "ui/widgets/line_icons.h"
#include "ui/widgets/snack_bar_host.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>

namespace velmora {

DetailBarActions::DetailBarActions(ProviderContainer &container, DetailTitle title, QWidget *parent)
    : QWidget(parent)
    , m_watch(container)
    , m_title(std::move(title))
    , m_share(new IconButton(LineGlyph::share, QStringLiteral("Copy share link"), this))
    , m_watchlist(new IconButton(LineGlyph::bookmark, QStringLiteral("Add to Plex Watchlist"), this))
{
    setObjectName(QStringLiteral("detailBarActions"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(tokens::space1);
    row->addWidget(m_share);
    connect(m_share, &QToolButton::clicked, this, &DetailBarActions::share);
    // A title without a provider is treated as m3u, which gets no heart, so the null pointer is
    // never followed.
    const ProviderKind kind = m_title.provider ? m_title.provider->kind : ProviderKind::m3u;
    if (kind == ProviderKind::emby || kind == ProviderKind::jellyfin) {
        m_favorite = new IconButton(LineGlyph::heart, QString(), this);
        row->addWidget(m_favorite);
        connect(m_favorite, &QToolButton::clicked, this, [this] {
            // toggle() is given the state last shown, so the press acts on what the user saw.
            m_watch.runQuietly(m_watch.notifier(catalogue::favoritesProvider)
                                   ->toggle(m_isFavorite, m_title.id, m_title.nativeId, m_title.provider));
        });
        m_watch(catalogue::favoritesProvider, [this](const catalogue::FavoriteOverrides &overrides) {
            showFavorite(catalogue::isFavorite(overrides, m_title.id, m_title.serverFavorite));
        });
    }
    // Hidden until the account is known; an account without a value, or one not signed in, keeps
    // it so.
    m_watchlist->hide();
    row->addWidget(m_watchlist);
    connect(m_watchlist, &QToolButton::clicked, this, [this] {
        m_watch.runQuietly(addToPlexWatchlist(m_watch.container(), SnackBarHost::of(this), m_title.watchlist));
    });
    m_watch(plexAccountProvider, [this](const AsyncValue<PlexAccount> &account) {
        const PlexAccount *value = account.valueOrNull();
        m_watchlist->setVisible(value && value->signedIn());
    });
}

void DetailBarActions::share()
{
    QGuiApplication::clipboard()->setText(m_title.shareLink);
    showSnackBar(this, QStringLiteral("Share link copied"));
}

void DetailBarActions::setGlyphColour(const QColor &colour)
{
    m_glyphColour = colour;
    m_share->setGlyph(LineGlyph::share, colour);
    m_watchlist->setGlyph(LineGlyph::bookmark, colour);
    // Runs with the state unchanged, only to redraw: an outlined heart takes the new colour, a
    // filled one stays in the accent colour.
    showFavorite(m_isFavorite);
}

void DetailBarActions::showFavorite(bool favorite)
{
    m_isFavorite = favorite;
    // setGlyphColour() also comes through here for titles that have no heart.
    if (!m_favorite)
        return;
    m_favorite->setToolTip(favorite ? QStringLiteral("Remove from favorites") : QStringLiteral("Add to favorites"));
    if (favorite)
        m_favorite->setGlyph(LineGlyph::heartFilled, QColor::fromRgba(kAccentColor));
    else
        m_favorite->setGlyph(LineGlyph::heart, m_glyphColour);
}

}  // namespace velmora
