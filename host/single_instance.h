#pragma once

// One running host per user: the first process listens on a local socket; a later one hands it its link
// (possibly empty: only "come to the front") and ends.

#include <QObject>

class QLocalServer;

namespace velmora::host {

class SingleInstance : public QObject
{
    Q_OBJECT
public:
    // The socket in the user's runtime folder.
    [[nodiscard]] static QString defaultServerName();

    explicit SingleInstance(QString serverName, QObject *parent = nullptr);

    // True when this process is the first and now listens; false when a running one took the link.
    bool claim(const QString &link);

Q_SIGNALS:
    // A later process's link; empty when it gave none.
    void linkReceived(const QString &link);

private:
    bool forward(const QString &link);
    void accept();

    QString m_serverName;
    QLocalServer *m_server = nullptr;
};

}  // namespace velmora::host
