/*
 * Builds a window around a stack and a router, registers the settings routes with placeholders for
 * three other pages, and opens settings on top of the root page. Tests then work through the
 * helpers, which find the screen, its tabs and its dialogs by searching the window's children. The
 * helpers that open a tab or look for a dialog poll until the state is reached or the wait runs
 * out, so their results need checking. The container comes from the caller and has to outlive the
 * fixture.
 */
#pragma once

// The real settings page on a test container, routed in a window with a snack-bar host, as the
// application shows it: "/" below it, every page it opens registered as the application registers them.

#include "task_wait.h"
#include "ui/router/route_registry.h"
#include "ui/router/router.h"
#include "ui/routes.h"
#include "ui/screens/placeholder_screen.h"
#include "ui/screens/settings/settings_routes.h"
#include "ui/screens/settings/settings_screen.h"
#include "ui/screens/settings/settings_tile.h"
#include "ui/widgets/snack_bar_host.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

namespace velmora::test {

struct SettingsPage
{
    // Declared before the stack and the snack-bar host, because members are initialised in this
    // order and both take the window as their parent, which then deletes them.
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    QStackedWidget *stack = new QStackedWidget(window.get());
    SnackBarHost *snacks = new SnackBarHost(window.get());
    std::unique_ptr<Router> router;

    explicit SettingsPage(ProviderContainer &container)
    {
        using namespace routes;
        // Lists the paths of this test application; the pages for them are added just below.
        RouteRegistry registry({root.path, addProvider.path, settings.path, devices.path, recordings.path,
                                profiles.path, manageProviders.path, plexWatchlist.path, downloads.path,
                                channelOverrides.path, exportData.path, login.path, pairTv.path});
        registerSettingsRoutes(registry, container);
        registry.add(root, placeholderPage("HubScreen"));
        registry.add(plexWatchlist, placeholderPage("PlexWatchlistScreen"));
        registry.add(channelOverrides, placeholderPage("ChannelOverridesScreen"));
        router = std::make_unique<Router>(registry.take(), stack);
        Router::attach(stack, router.get());
        (new QVBoxLayout(window.get()))->addWidget(stack);
        window->resize(1000, 700);
        // Root goes in first and settings is pushed over it, so leaving settings has a page to
        // return to.
        router->go(routes::root);
        router->push(routes::settings);
        window->show();
    }
    ~SettingsPage()
    {
        // Open dialogs are deleted first, while the router and the pages behind them still exist.
        for (QDialog *d : window->findChildren<QDialog *>())
            delete d;
        router.reset();
    }

    [[nodiscard]] SettingsScreen *screen() const { return window->findChild<SettingsScreen *>(); }
    // Waits for the body (the PIN controller), then opens the tab and returns its page.
    template<typename Tab>
    Tab *open(const QString &tabName)
    {
        // The null check comes first because the screen may not be there yet. Eight visible tabs
        // mean the body is built; if that does not happen in time the caller gets null.
        if (!waitUntil([this] { return screen() && screen()->tabs()->count() == 8 && screen()->tabs()->isVisible(); }))
            return nullptr;
        QTabWidget *tabs = screen()->tabs();
        // An unknown name leaves the current tab as it is, and the page returned below is looked
        // up by type, not by this name.
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->tabText(i) == tabName)
                tabs->setCurrentIndex(i);
        return screen()->tab<Tab>();
    }
    // The dialog of that object name once it shows.
    QDialog *dialog(const QString &name) const
    {
        QDialog *found = nullptr;
        waitUntil([&] {
            // A closed dialog can still be a child of the window, so only a visible one counts. On
            // a timeout the result stays null.
            for (QDialog *d : window->findChildren<QDialog *>(name))
                if (d->isVisible())
                    found = d;
            return found != nullptr;
        });
        return found;
    }
    [[nodiscard]] bool noDialog(const QString &name) const
    {
        // Passes as soon as no dialog of that name is visible; one that is hidden but not yet
        // deleted counts as gone.
        return waitUntil([&] {
            for (QDialog *d : window->findChildren<QDialog *>(name))
                if (d->isVisible())
                    return false;
            return true;
        });
    }
    static void press(QDialog *dialog, const QString &label)
    {
        for (QPushButton *b : dialog->findChildren<QPushButton *>())
            if (b->text() == label) {
                b->click();
                // Leaves right after the click, as the click may close the dialog and take its
                // buttons along.
                return;
            }
        // Marks the test as failed but returns only from this helper, so the caller carries on.
        QFAIL(qPrintable("no button " + label));
    }
    [[nodiscard]] QString snack() const { return snacks->message(); }
    [[nodiscard]] QString path() const { return router->currentPath(); }
};

}  // namespace velmora::test
