#include "app_entry.h"

#include "platform/media/video_output.h"
#include "platform/state/provider_container.h"
#include "ui/shell/app_exit_hook.h"
#include "ui/shell/demo_trust.h"
#include "ui/shell/main_window.h"
#include "ui/shell/screenshot_tour.h"
#include "ui/shell/velmora_app.h"
#include "ui/widgets/snack_bar_host.h"

#include <QAction>
#include <QApplication>
#include <QPointer>

#include <clocale>

extern "C" int velmora_app_run()
{
    const VelmoraHostHooks hooks{1280, 800, nullptr, nullptr};
    return velmora_app_run_hosted(&hooks);
}

extern "C" int velmora_app_run_hosted(const VelmoraHostHooks *hooks)
{
    using namespace velmora;
    // The media engine refuses any numeric locale but "C"; the host sets it too, this keeps it true for
    // any caller.
    std::setlocale(LC_NUMERIC, "C");
    int status = 0;
    trustDemoAuthorityFromEnvironment();
    {
        ProviderContainer container(demoSessionOverrides());
        AppExitHook &exitHook = AppExitHook::install(container);
        QPointer<MainWindow> window = new MainWindow(container);
        auto *quit = new QAction(QStringLiteral("Quit Velmorane"), window);
        quit->setShortcut(QKeySequence::Quit);
        window->addAction(quit);
        QObject::connect(quit, &QAction::triggered, &exitHook, [&exitHook] { exitHook.startExit(); });
        // The host's size stands; installing the view must not change it.
        window->resize(hooks->width, hooks->height);
        const QRect frame = window->geometry();
        auto *app = new VelmoraApp(container, window);
        window->setCentralWidget(app);
        new SnackBarHost(window);
        window->setGeometry(frame);
        if (hooks->windowReady)
            hooks->windowReady(window, hooks->context);
        window->show();
        chooseVideoOutputAfterFirstFrame(window->windowHandle());
        startScreenshotTourFromEnvironment(*window, *app);
        status = QApplication::exec();
        delete window.data();  // a window still open (a signal or the quit action ended the loop) goes first
    }
    return status;
}
