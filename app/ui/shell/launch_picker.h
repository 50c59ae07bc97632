#pragma once

#include "platform/state/watch.h"

#include <QWidget>

#include <functional>

class QLabel;

namespace velmora {

class ProfilesScreen;
class TileGridView;
class TileListModel;

// The root view's launch-time picker: the profiles screen in launch mode, as the whole window. onPicked
// hears every pick, the profile already current included, and every change of the current profile id
// while it is shown. It is there only while the launch gate requires a pick, so the back keys (Escape,
// Back, Alt+Left, the mouse's back button) leave nothing: they say so instead.
class LaunchPicker : public QWidget
{
    Q_OBJECT
public:
    LaunchPicker(ProviderContainer &container, std::function<void()> onPicked, QWidget *parent = nullptr);

    [[nodiscard]] ProfilesScreen *screen() const { return m_screen; }
    [[nodiscard]] TileGridView *grid() const;
    [[nodiscard]] TileListModel *tiles() const;
    // The line that answers a back key; hidden until one is pressed.
    [[nodiscard]] QLabel *backHint() const { return m_backHint; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ProfilesScreen *m_screen;
    QLabel *m_backHint;
    ProviderSubscription m_currentId;
};

}  // namespace velmora
