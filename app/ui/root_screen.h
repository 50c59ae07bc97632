#pragma once

#include "platform/state/watch.h"

#include <QStackedLayout>
#include <QWidget>

namespace velmora {

// The page of "/": the television hub in TV mode, otherwise the home hub; only a dark box while the
// mode is loading.
class RootScreen : public QWidget
{
    Q_OBJECT
public:
    explicit RootScreen(ProviderContainer &container, QWidget *parent = nullptr);
    [[nodiscard]] QString shownScreen() const;

private:
    void showPage(QWidget *page);

    Watch m_watch;
    QStackedLayout *m_layout;
};

}  // namespace velmora
