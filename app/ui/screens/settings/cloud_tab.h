#pragma once

// The "Cloud" tab: the account-server sign-in, its address, the signed-in devices and signing out.

#include "data/account/auth/auth_notifier.h"
#include "platform/state/watch.h"

#include <QWidget>

namespace velmora {

class SettingsTile;

class CloudTab : public QWidget
{
    Q_OBJECT
public:
    explicit CloudTab(ProviderContainer &container, QWidget *parent = nullptr);

    // The "Server URL" dialog; a non-blank address is stored.
    void editServerUrl();
    // The confirmation of "Switch account" (switching) or "Sign out", then the sign-out and "/login".
    void confirmSignOut(bool switching);

    [[nodiscard]] SettingsTile *accountTile() const { return m_account; }
    [[nodiscard]] SettingsTile *serverTile() const { return m_server; }
    [[nodiscard]] SettingsTile *devicesTile() const { return m_devices; }
    [[nodiscard]] SettingsTile *switchTile() const { return m_switch; }
    [[nodiscard]] SettingsTile *signOutTile() const { return m_signOut; }

private:
    void showAuth(const AsyncValue<AuthState> &auth);

    Watch m_watch;
    SettingsTile *m_account;
    SettingsTile *m_server;
    SettingsTile *m_devices;
    QWidget *m_divider;
    SettingsTile *m_switch;
    SettingsTile *m_signOut;
    AsyncValue<AuthState> m_auth = AsyncValue<AuthState>::loading();
    QString m_serverUrl;
};

}  // namespace velmora
