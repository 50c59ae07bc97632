#pragma once

#include "platform/state/watch.h"

#include <QWidget>

#include <functional>

namespace velmora {

// The profiles grid in launch mode; calls onPicked whenever the current profile id changes while shown
// (not for the id that is current when it opens).
class LaunchPicker : public QWidget
{
    Q_OBJECT
public:
    LaunchPicker(ProviderContainer &container, std::function<void()> onPicked, QWidget *parent = nullptr);

private:
    Watch m_watch;
    ProviderSubscription m_currentId;
};

}  // namespace velmora
