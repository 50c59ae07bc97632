#pragma once

#include "platform/state/watch.h"
#include "ui/router/route_page.h"

#include <QStackedLayout>
#include <QWidget>

namespace velmora {

// The page of "/": the television hub in TV mode, otherwise the home hub; only a dark box while the
// mode is loading.
class RootScreen : public QWidget, public RoutePage
{
    Q_OBJECT
public:
    explicit RootScreen(ProviderContainer &container, QWidget *parent = nullptr);
    [[nodiscard]] QString shownScreen() const;
    [[nodiscard]] QWidget *shownPage() const;

    // What the router says of "/" reaches the hub inside.
    void setCovered(bool covered) override;
    void dispose() override;

private:
    void showPage(QWidget *page);

    Watch m_watch;
    QStackedLayout *m_layout;
    bool m_covered = false;
};

}  // namespace velmora
