// velmora_demo_server [--port N] [--media DIR] [--account] [--ca-out FILE]: serves the demo panel, playlists,
// guides and streams on 127.0.0.1 until stopped, after printing its base URL on stdout. --account also starts
// an account server with a provisioned user (demo_account.h), prints its URL and the Living-room TV's pairing
// link as the second and third lines on stdout, and names them on stderr. --ca-out writes the
// certificate of its https downloads, for a demo session of the application to trust.

#include "demo_account.h"
#include "demo_server.h"
#include "test_tls.h"

#include <QCommandLineParser>
#include <QFile>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    // The logos are drawn with fonts, which need a GUI application, but no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCommandLineParser options;
    options.setApplicationDescription(QStringLiteral("Velmorane demo server (test infrastructure)"));
    options.addHelpOption();
    options.addOption({QStringLiteral("port"), QStringLiteral("Port on 127.0.0.1; 0 picks a free one."),
                       QStringLiteral("port"), QStringLiteral("8765")});
    options.addOption({QStringLiteral("media"), QStringLiteral("Folder of the media the build made."),
                       QStringLiteral("dir"), velmora::demo::DemoServer::defaultMediaDir()});
    options.addOption({QStringLiteral("account"), QStringLiteral("Also start an account server with a provisioned user.")});
    options.addOption({QStringLiteral("ca-out"), QStringLiteral("Write the https downloads' certificate (PEM) here."),
                       QStringLiteral("file")});
    options.process(app);
    if (const QString caOut = options.value(QStringLiteral("ca-out")); !caOut.isEmpty()) {
        QFile pem(caOut);
        if (!pem.open(QIODevice::WriteOnly | QIODevice::Truncate) || pem.write(velmora::test::testCertificate().toPem()) < 0) {
            std::fprintf(stderr, "velmora_demo_server: cannot write %s\n", qPrintable(caOut));
            return 1;
        }
    }

    bool portIsNumber = false;
    const uint port = options.value(QStringLiteral("port")).toUInt(&portIsNumber);
    if (!portIsNumber || port > 65535) {
        std::fprintf(stderr, "velmora_demo_server: --port takes a number from 0 to 65535\n");
        return 2;
    }
    velmora::demo::DemoServer server(quint16(port), options.value(QStringLiteral("media")));
    if (!server.isListening()) {
        std::fprintf(stderr, "velmora_demo_server: cannot listen on 127.0.0.1:%u\n", port);
        return 1;
    }
    if (!server.hasMedia())
        std::fprintf(stderr, "velmora_demo_server: no media in %s; streams will fail\n",
                     qPrintable(options.value(QStringLiteral("media"))));
    std::unique_ptr<velmora::demo::DemoAccount> account;
    if (options.isSet(QStringLiteral("account"))) {
        account = std::make_unique<velmora::demo::DemoAccount>(server.url());
        std::fprintf(stderr, "velmora_demo_server: account server %s (sign in as %s)\n", qPrintable(account->url()),
                     qPrintable(velmora::demo::DemoAccount::kEmail));
        std::fprintf(stderr, "velmora_demo_server: %s asks to pair: velmorane \"%s\"\n",
                     qPrintable(velmora::demo::DemoDevices::kTvLabel), qPrintable(account->devices().tvPairingLink()));
    }
    std::printf("%s\n", qPrintable(server.url()));
    if (account)
        std::printf("%s\n%s\n", qPrintable(account->url()), qPrintable(account->devices().tvPairingLink()));
    std::fflush(stdout);
    return QGuiApplication::exec();
}
