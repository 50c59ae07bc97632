#pragma once

// A window with a router whose "/play" builds real player pages, as the routed shell has it.

#include "data/sources/providers_notifier.h"
#include "task_wait.h"
#include "ui/router/route_registry.h"
#include "ui/router/router.h"
#include "ui/routes.h"
#include "ui/screens/player/player_screen.h"

#include <QStackedWidget>
#include <QVBoxLayout>

namespace velmora::test {

struct Pages
{
    std::unique_ptr<ProviderContainer> container;
    QWidget window;
    QStackedWidget *stack = new QStackedWidget;
    std::unique_ptr<Router> router;
    QStringList played;

    explicit Pages(std::unique_ptr<ProviderContainer> built)
        : container(std::move(built))
    {
        // The chapters are asked for once the list of sources is known.
        if (!runTask(container->readAsync(providersProvider)).ok())
            qWarning("the sources did not load");
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(stack);
        RouteRegistry registry({routes::root.path, routes::play.path});
        registry.add(routes::root, [] { return new QWidget; });
        registry.add(routes::play, [this](const Channel &c) {
            played.append(c.id);
            return new PlayerScreen(*container, c);
        });
        router = std::make_unique<Router>(registry.take(), stack);
        Router::attach(stack, router.get());
        router->go(routes::root);
        window.resize(960, 540);
        window.show();
    }
    ~Pages()
    {
        router.reset();
        window.hide();
    }
    [[nodiscard]] PlayerScreen *page() const
    {
        const QList<PlayerScreen *> pages = window.findChildren<PlayerScreen *>();
        return pages.isEmpty() ? nullptr : pages.last();
    }
    [[nodiscard]] qint64 positionMs() const { return page()->playback().player()->state().position.count(); }
};

}  // namespace velmora::test
