#include "platform/net/network_manager.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QThread>

namespace velmora {

namespace {

QPointer<QNetworkAccessManager> &currentThreadManager()
{
    thread_local QPointer<QNetworkAccessManager> manager;
    return manager;
}

// Runs first in the application's destructor: a manager deleted later, among the application's children, can
// still be handed events by its HTTP thread after the application is half gone.
void deleteMainThreadManager()
{
    delete currentThreadManager().data();
}

}  // namespace

QNetworkAccessManager *threadNetworkManager()
{
    QPointer<QNetworkAccessManager> &manager = currentThreadManager();
    if (!manager) {
        QCoreApplication *app = QCoreApplication::instance();
        if (app && app->thread() == QThread::currentThread()) {
            manager = new QNetworkAccessManager(app);
            qAddPostRoutine(deleteMainThreadManager);
        } else {
            manager = new QNetworkAccessManager;
            QObject::connect(QThread::currentThread(), &QThread::finished, manager.data(), &QObject::deleteLater);
        }
    }
    return manager.data();
}

}  // namespace velmora
