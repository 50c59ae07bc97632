#pragma once

// The "Profiles" and "Providers" tabs: one tile each, leading to the page that manages them.

#include "platform/state/watch.h"

#include <QWidget>

class QLabel;

namespace velmora {

class SettingsTile;

class ProfilesTab : public QWidget
{
    Q_OBJECT
public:
    explicit ProfilesTab(ProviderContainer &container, QWidget *parent = nullptr);
    [[nodiscard]] SettingsTile *profileTile() const { return m_tile; }

private:
    Watch m_watch;
    SettingsTile *m_tile;
    QLabel *m_avatar;
};

class ProvidersTab : public QWidget
{
    Q_OBJECT
public:
    explicit ProvidersTab(QWidget *parent = nullptr);
};

}  // namespace velmora
