#include "platform/net/network_manager.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QThread>

namespace velmora {

namespace {

class ThreadNetworkManager : public QNetworkAccessManager
{
public:
    using QNetworkAccessManager::QNetworkAccessManager;

    // Requests still running when the manager goes end as cancelled, so whatever awaits them runs to its end
    // instead of staying suspended for good (and holding everything its frame holds).
    ~ThreadNetworkManager() override
    {
        // Guarded first: ending one reply may delete others.
        QList<QPointer<QNetworkReply>> replies;
        for (QNetworkReply *reply : findChildren<QNetworkReply *>(Qt::FindDirectChildrenOnly))
            replies.append(reply);
        for (const QPointer<QNetworkReply> &reply : replies)
            if (reply && reply->isRunning())
                reply->abort();
    }
};

}  // namespace

QNetworkAccessManager *threadNetworkManager()
{
    thread_local QPointer<QNetworkAccessManager> manager;
    if (!manager) {
        QCoreApplication *app = QCoreApplication::instance();
        if (app && app->thread() == QThread::currentThread()) {
            manager = new ThreadNetworkManager(app);
        } else {
            manager = new ThreadNetworkManager;
            QObject::connect(QThread::currentThread(), &QThread::finished, manager.data(), &QObject::deleteLater);
        }
    }
    return manager.data();
}

}  // namespace velmora
