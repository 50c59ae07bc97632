#pragma once

// The "Plex" tab: the linked Plex account (a tap signs out at once) or the link flow, and the watchlist.

#include "data/servers/plex_account.h"
#include "platform/state/watch.h"

#include <QWidget>

namespace velmora {

class SettingsTile;

class PlexTab : public QWidget
{
    Q_OBJECT
public:
    explicit PlexTab(ProviderContainer &container, QWidget *parent = nullptr);

    // Signs out when linked, else starts the link flow.
    void pressAccount();

    [[nodiscard]] SettingsTile *accountTile() const { return m_account; }
    [[nodiscard]] SettingsTile *watchlistTile() const { return m_watchlist; }

private:
    Watch m_watch;
    SettingsTile *m_account;
    SettingsTile *m_watchlist;
    bool m_linked = false;
};

}  // namespace velmora
