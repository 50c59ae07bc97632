#include "platform/desktop/location_opener.h"

#include <QProcess>

namespace velmora {

void openWithSystemHandler(const QString &location, QObject *context, std::function<void(bool)> done)
{
#ifdef Q_OS_MACOS
    const QString command = QStringLiteral("open");
#else
    const QString command = QStringLiteral("xdg-open");
#endif
    auto *process = new QProcess(context);
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    QObject::connect(process, &QProcess::finished, process, [process, done](int code, QProcess::ExitStatus status) {
        process->deleteLater();
        if (done)
            done(status == QProcess::NormalExit && code == 0);
    });
    QObject::connect(process, &QProcess::errorOccurred, process, [process, done](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        process->deleteLater();
        if (done)
            done(false);
    });
    process->start(command, {location});
}

}  // namespace velmora
