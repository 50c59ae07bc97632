#pragma once

// The actions of a film's or a series' page bar, in this order: copy the share link; the heart (Emby and
// Jellyfin only), filled while the title is a favourite; add to the Plex watchlist, only with a linked
// Plex account.

#include "data/sources/iptv_provider.h"
#include "platform/state/watch.h"
#include "ui/screens/library/detail/plex_watchlist_action.h"

#include <QColor>
#include <QWidget>

namespace velmora {

class IconButton;

struct DetailTitle
{
    IptvProviderPtr provider;
    QString id;
    QString nativeId;
    bool serverFavorite = false;
    QString shareLink;
    WatchlistTitle watchlist;
};

class DetailBarActions : public QWidget
{
    Q_OBJECT
public:
    DetailBarActions(ProviderContainer &container, DetailTitle title, QWidget *parent = nullptr);

    [[nodiscard]] IconButton *shareButton() const { return m_share; }
    [[nodiscard]] IconButton *favoriteButton() const { return m_favorite; }
    [[nodiscard]] IconButton *watchlistButton() const { return m_watchlist; }
    [[nodiscard]] bool isFavorite() const { return m_isFavorite; }
    // Glyphs that sit on artwork keep this colour in both themes; invalid follows the theme.
    void setGlyphColour(const QColor &colour);

private:
    void share();
    void showFavorite(bool favorite);

    Watch m_watch;
    DetailTitle m_title;
    IconButton *m_share;
    IconButton *m_favorite = nullptr;
    IconButton *m_watchlist;
    bool m_isFavorite = false;
    QColor m_glyphColour;
};

}  // namespace velmora
