/*
 * Shows the refusal on the snack bar host found from the calling widget, and does nothing without
 * one.
 */
#include "ui/screens/player/capacity_snack_bar.h"

#include "ui/router/router.h"
#include "ui/routes.h"
#include "ui/widgets/snack_bar_host.h"

#include <QPointer>
#include <QWidget>

namespace velmora {

void showCapacityRefusal(QWidget *from, const QString &message)
{
    SnackBarHost *host = SnackBarHost::of(from);
    if (!host)
        return;
    // The action can be pressed after the page is gone; the pointer is then null.
    const QPointer<QWidget> self(from);
    host->showWithAction(message, QStringLiteral("Manage"), [self] {
        if (Router *router = self ? Router::of(self) : nullptr)
            router->push(routes::manageProviders);
    });
}

}  // namespace velmora
