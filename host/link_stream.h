#pragma once

// The links the host was given (velmora://, and the http and https web links of the pairing page): the
// one on its command line (the initial link) and every one a later process handed over. The library reaches them on the channel "velmora/links": "getInitialLink"
// answers the text or null, and each new link arrives as "onLink" {"url": text}.

#include "platform/channel/method_channel.h"

#include <QObject>

namespace velmora::host {

class LinkStream : public QObject
{
    Q_OBJECT
public:
    // The link of a command line (arguments as QCoreApplication gives them, program first); empty for none.
    [[nodiscard]] static QString initialLinkOf(const QStringList &arguments);
    [[nodiscard]] static bool isLink(const QString &text);

    explicit LinkStream(QString initialLink, ChannelMessenger &messenger = ChannelMessenger::instance(),
                        QObject *parent = nullptr);
    ~LinkStream() override;

    [[nodiscard]] const QString &initialLink() const { return m_initialLink; }
    // Passes a handed-over link on; anything that is no velmora, http or https link is dropped.
    void add(const QString &link);

Q_SIGNALS:
    void linkReceived(const QString &link);

private:
    QString m_initialLink;
    MethodChannel m_channel;
};

}  // namespace velmora::host
