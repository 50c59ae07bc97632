#pragma once

// The library home under "/": an app bar, the status banners (provisioning warnings, cloud sign-in,
// update, live-TV expiry) and then the library's sections. While it exists it keeps the account fresh:
// each return to the foreground retries a provisioning that left warnings, checks for an update and sends
// the device-session heartbeat, signing the device out when the server says its session was revoked.

#include "platform/state/watch.h"

#include <QWidget>

class QScrollArea;
class QVBoxLayout;

namespace velmora {

class CloudSyncBanner;
class HubSections;
class IconButton;
class LiveTvExpiryChip;
class ProvisionWarningBanner;
class UpdateAvailableBanner;

class HubBody : public QWidget
{
    Q_OBJECT
public:
    explicit HubBody(ProviderContainer &container, QWidget *parent = nullptr);

    // The application came back to the foreground (AppForeground::resumed calls it).
    void returnToForeground();
    // What pulling the page down does: the hub's lists and the expiry asked again; the refresh
    // indicator closes 250 ms later.
    void refresh();
    [[nodiscard]] bool isRefreshing() const { return m_refreshing; }

    [[nodiscard]] ProvisionWarningBanner *warningBanner() const { return m_warnings; }
    [[nodiscard]] CloudSyncBanner *cloudBanner() const { return m_cloud; }
    [[nodiscard]] UpdateAvailableBanner *updateBanner() const { return m_update; }
    [[nodiscard]] LiveTvExpiryChip *expiryChip() const { return m_expiry; }
    [[nodiscard]] QList<IconButton *> barActions() const { return m_actions; }
    [[nodiscard]] IconButton *refreshAction() const { return m_refresh; }
    [[nodiscard]] HubSections *sections() const { return m_sections; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildAppBar(QWidget *bar);
    void provisionIfNeverRan();
    static QCoro::Task<> heartbeatAndMaybeSignOut(QPointer<HubBody> self, ProviderContainer &container);

    Watch m_watch;
    bool m_refreshing = false;
    QList<IconButton *> m_actions;
    IconButton *m_refresh = nullptr;
    QScrollArea *m_scroll = nullptr;
    ProvisionWarningBanner *m_warnings = nullptr;
    CloudSyncBanner *m_cloud = nullptr;
    UpdateAvailableBanner *m_update = nullptr;
    LiveTvExpiryChip *m_expiry = nullptr;
    HubSections *m_sections = nullptr;
};

// The library's lists asked again (after a refresh, or a provisioning retry that cleared its warnings).
void reloadLibraryLists(ProviderContainer &container);

}  // namespace velmora
