#include "platform/net/network_manager.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QThread>

namespace velmora {

QNetworkAccessManager *threadNetworkManager()
{
    thread_local QPointer<QNetworkAccessManager> manager;
    if (!manager) {
        QCoreApplication *app = QCoreApplication::instance();
        if (app && app->thread() == QThread::currentThread()) {
            manager = new QNetworkAccessManager(app);
        } else {
            manager = new QNetworkAccessManager;
            QObject::connect(QThread::currentThread(), &QThread::finished, manager.data(), &QObject::deleteLater);
        }
    }
    return manager.data();
}

}  // namespace velmora
