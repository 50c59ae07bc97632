#pragma once

// The "Security" tab: setting, changing and removing the app PIN. A first PIN locks the application at
// once, as the launch gate's lock does at every start.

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

    [[nodiscard]] SettingsTile *pinTile() const { return m_pinTile; }
    [[nodiscard]] SettingsTile *removeTile() const { return m_removeTile; }

private:
    Watch m_watch;
    std::shared_ptr<PinController> m_pins;
    SettingsTile *m_pinTile;
    SettingsTile *m_removeTile;
};

}  // namespace velmora
