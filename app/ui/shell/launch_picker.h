#pragma once

#include "platform/state/watch.h"

#include <QWidget>

#include <functional>

namespace velmora {

class ProfilesScreen;
class TileGridView;
class TileListModel;

// The root view's launch-time picker: the profiles screen in launch mode, as the whole window. onPicked
// hears every pick, the profile already current included, and every change of the current profile id
// while it is shown.
class LaunchPicker : public QWidget
{
    Q_OBJECT
public:
    LaunchPicker(ProviderContainer &container, std::function<void()> onPicked, QWidget *parent = nullptr);

    [[nodiscard]] ProfilesScreen *screen() const { return m_screen; }
    [[nodiscard]] TileGridView *grid() const;
    [[nodiscard]] TileListModel *tiles() const;

private:
    ProfilesScreen *m_screen;
    ProviderSubscription m_currentId;
};

}  // namespace velmora
