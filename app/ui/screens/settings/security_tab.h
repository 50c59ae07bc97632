#pragma once

// The "Security" tab: setting, changing and removing the app PIN, and "Lock now". A new PIN locks the
// application from the next start on (or on "Lock now"), so a PIN mistyped twice alike cannot shut its
// maker out at once.

#include "platform/state/watch.h"

#include <QWidget>

#include <memory>

namespace velmora {

class PinController;
class SettingsTile;

class SecurityTab : public QWidget
{
    Q_OBJECT
public:
    explicit SecurityTab(ProviderContainer &container, QWidget *parent = nullptr);

    // Shows the PIN state of the controller the page waited for.
    void showPins(std::shared_ptr<PinController> pins);
    void editPin();
    void removePin();
    void lockNow();

    [[nodiscard]] SettingsTile *pinTile() const { return m_pinTile; }
    [[nodiscard]] SettingsTile *removeTile() const { return m_removeTile; }
    [[nodiscard]] SettingsTile *lockTile() const { return m_lockTile; }

private:
    Watch m_watch;
    std::shared_ptr<PinController> m_pins;
    SettingsTile *m_pinTile;
    SettingsTile *m_removeTile;
    SettingsTile *m_lockTile;
};

}  // namespace velmora
