#pragma once

// Emby Connect on the add-provider page: the credentials dialog, and the run that adds one Emby source per
// linked server that answers, each with its own token.

#include "data/sources/providers_notifier.h"
#include "platform/clock.h"

#include <QCoroTask>
#include <QDialog>
#include <QJsonObject>

#include <optional>

class QLineEdit;

namespace velmora {

struct EmbyConnectCredentials
{
    QString user;  // trimmed
    QString pass;  // as typed
};

class EmbyConnectDialog : public QDialog
{
    Q_OBJECT
public:
    explicit EmbyConnectDialog(QWidget *parent = nullptr);

    [[nodiscard]] QLineEdit *userField() const { return m_user; }
    [[nodiscard]] QLineEdit *passwordField() const { return m_password; }
    // Closes with the credentials unless the name or the password is empty.
    void submit();

    [[nodiscard]] static QCoro::Task<std::optional<EmbyConnectCredentials>> ask(QWidget *parent);

private:
    QLineEdit *m_user;
    QLineEdit *m_password;
    std::optional<EmbyConnectCredentials> m_result;
};

// One server entry of the Connect list as the run reads it.
struct ConnectServer
{
    QString address;  // "Url", else "LocalAddress", else empty
    QString name;     // "Name", else "Emby"
    QString key;      // "AccessKey", else empty
};
[[nodiscard]] ConnectServer readConnectServer(const QJsonObject &entry);
[[nodiscard]] QString connectSummary(int added, const QStringList &skipped);

// Signs in, adds every linked server that exchanges its key, and returns the summary; fails when nothing
// was added. Needs nothing of the page.
[[nodiscard]] QCoro::Task<QString> runEmbyConnect(std::shared_ptr<ProvidersNotifier> sources,
                                                  std::shared_ptr<Clock> clock, EmbyConnectCredentials credentials);

}  // namespace velmora
