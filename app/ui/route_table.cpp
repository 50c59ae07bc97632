/*
 * Builds the route table and the page for unknown paths. A registry is set up with the table
 * order, each family of screens adds its routes to it, and take() hands over the result at the
 * end.
 */
#include "ui/route_table.h"

#include "ui/root_screen.h"
#include "ui/router/route_registry.h"
#include "ui/routes.h"
#include "ui/screens/library/library_routes.h"
#include "ui/screens/live/live_routes.h"
#include "ui/screens/player/player_routes.h"
#include "ui/screens/settings/settings_routes.h"
#include "ui/widgets/page_bar.h"
#include "ui/widgets/plain_label.h"

#include <QLabel>
#include <QVBoxLayout>

namespace velmora {

std::vector<Route> makeRouteTable(ProviderContainer &container)
{
    RouteRegistry registry(routes::tableOrder());
    // The builder can run long after this function has returned, so it captures a pointer to the
    // container, which must outlive the table.
    ProviderContainer *c = &container;
    registry.add(routes::root, [c] { return new RootScreen(*c); });
    // The pairing code of such a link is the deep-link listener's business, not the router's.
    registry.redirect(routes::pair, routes::root);
    registerLiveRoutes(registry, container);
    registerPlayerRoutes(registry, container);
    registerLibraryRoutes(registry, container);
    registerSettingsRoutes(registry, container);
    return registry.take();
}

QWidget *makeNotFoundPage(const QString &path)
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("notFoundPage"));
    auto *layout = new QVBoxLayout(page);
    // A mistyped or stale link must not strand the user.
    layout->addWidget(new PageBar(QString(), page));
    auto *title = new QLabel(QStringLiteral("Page not found"), page);
    title->setObjectName(QStringLiteral("notFoundTitle"));
    title->setAlignment(Qt::AlignCenter);
    auto *detail = makePlain(new QLabel(path, page));
    detail->setAlignment(Qt::AlignCenter);
    // The two stretches share the spare height, which keeps both labels in the middle below the
    // bar.
    layout->addStretch();
    layout->addWidget(title);
    layout->addWidget(detail);
    layout->addStretch();
    return page;
}

}  // namespace velmora
