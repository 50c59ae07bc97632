#include "host_main.h"

#include "app_entry.h"
#include "host_shell.h"
#include "link_stream.h"
#include "single_instance.h"

#include <QApplication>

#include <clocale>

namespace velmora::host {

int runHost(int argc, char *argv[])
{
    // Before the application: a player's GL video is drawn on a context of its own that every video widget's
    // context shares.
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    // Settings and the keychain are named after these; nothing may read either before.
    QApplication::setApplicationName(QStringLiteral("Velmorane"));
    QApplication::setOrganizationName(QStringLiteral("Velmorane"));
    QApplication::setApplicationVersion(QStringLiteral(VELMORA_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("velmorane"));
    // Qt takes the numeric locale from the environment; libmpv refuses to start under anything but "C".
    std::setlocale(LC_NUMERIC, "C");

    const QString link = LinkStream::initialLinkOf(QApplication::arguments());
    SingleInstance instance(SingleInstance::defaultServerName());
    if (!instance.claim(link))
        return 0;
    LinkStream links(link);
    QObject::connect(&instance, &SingleInstance::linkReceived, &links, &LinkStream::add);
    const bool headless = QGuiApplication::platformName() == QLatin1String("offscreen");
    HostShell shell(links, headless);
    const VelmoraHostHooks hooks{1280, 800, &HostShell::onWindowReady, &shell};
    return velmora_app_run_hosted(&hooks);
}

}  // namespace velmora::host
