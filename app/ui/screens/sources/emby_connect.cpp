#include "ui/screens/sources/emby_connect.h"

#include "data/servers/emby_jellyfin_client.h"
#include "platform/errors.h"
#include "ui/theme/text_role.h"
#include "ui/widgets/dialog_wait.h"
#include "ui/widgets/plain_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

EmbyConnectDialog::EmbyConnectDialog(QWidget *parent)
    : QDialog(parent)
    , m_user(new QLineEdit(this))
    , m_password(new QLineEdit(this))
{
    setObjectName(QStringLiteral("embyConnectDialog"));
    setWindowTitle(QStringLiteral("Sign in with Emby Connect"));
    QLabel *title = plainLabel(QStringLiteral("Sign in with Emby Connect"), this);
    setTextRole(title, TextRole::Title);
    m_user->setObjectName(QStringLiteral("embyConnectUser"));
    m_user->setPlaceholderText(QStringLiteral("you@example.com"));
    m_user->setAccessibleName(QStringLiteral("Email or username"));
    m_password->setObjectName(QStringLiteral("embyConnectPassword"));
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setAccessibleName(QStringLiteral("Password"));
    connect(m_password, &QLineEdit::returnPressed, this, &EmbyConnectDialog::submit);
    QLabel *note = plainLabel(QStringLiteral("Uses Emby Connect. Velmorane only stores per-server tokens."), this);
    note->setObjectName(QStringLiteral("addProviderNote"));
    note->setWordWrap(true);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    auto *signIn = new QPushButton(QStringLiteral("Sign in"), this);
    signIn->setObjectName(QStringLiteral("embyConnectSignIn"));
    cancel->setAutoDefault(false);
    signIn->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(signIn, &QPushButton::clicked, this, &EmbyConnectDialog::submit);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(signIn);
    auto *column = new QVBoxLayout(this);
    column->addWidget(title);
    column->addWidget(plainLabel(QStringLiteral("Email or username"), this));
    column->addWidget(m_user);
    column->addWidget(plainLabel(QStringLiteral("Password"), this));
    column->addWidget(m_password);
    column->addWidget(note);
    column->addLayout(buttons);
    m_user->setFocus();
}

void EmbyConnectDialog::submit()
{
    const QString user = m_user->text().trimmed();
    if (user.isEmpty() || m_password->text().isEmpty())
        return;
    m_result = EmbyConnectCredentials{user, m_password->text()};
    accept();
}

QCoro::Task<std::optional<EmbyConnectCredentials>> EmbyConnectDialog::ask(QWidget *parent)
{
    QPointer<EmbyConnectDialog> dialog = new EmbyConnectDialog(parent ? parent->window() : nullptr);
    EmbyConnectDialog *shown = dialog.data();
    std::optional<EmbyConnectCredentials> result;
    QObject::connect(shown, &QDialog::accepted, shown, [shown, &result] { result = shown->m_result; });
    co_await openAndWait(shown);
    co_return result;
}

namespace {

QString connectEntryText(const QJsonObject &entry, const char *key)
{
    const QJsonValue value = entry.value(QLatin1String(key));
    if (value.isString())
        return value.toString();
    if (value.isDouble())
        return QString::number(value.toDouble());
    return {};
}

}  // namespace

ConnectServer readConnectServer(const QJsonObject &entry)
{
    ConnectServer server;
    const QJsonValue url = entry.value(QLatin1String("Url"));
    server.address = url.isUndefined() || url.isNull() ? connectEntryText(entry, "LocalAddress") : connectEntryText(entry, "Url");
    const QJsonValue name = entry.value(QLatin1String("Name"));
    server.name = name.isUndefined() || name.isNull() ? QStringLiteral("Emby") : connectEntryText(entry, "Name");
    server.key = connectEntryText(entry, "AccessKey");
    return server;
}

QString connectSummary(int added, const QStringList &skipped)
{
    if (skipped.isEmpty())
        return QStringLiteral("Added %1 server(s).").arg(added);
    return QStringLiteral("Added %1 · skipped %2 (%3).").arg(added).arg(skipped.size()).arg(skipped.join(QStringLiteral(", ")));
}

QCoro::Task<QString> runEmbyConnect(std::shared_ptr<ProvidersNotifier> sources, std::shared_ptr<Clock> clock,
                                    EmbyConnectCredentials credentials)
{
    const EmbyLogin connect = co_await EmbyJellyfinClient::connectAuthenticate(credentials.user, credentials.pass);
    credentials.pass.clear();
    const QList<QJsonObject> servers = co_await EmbyJellyfinClient::connectListServers(connect.accessToken,
                                                                                      connect.userId);
    if (servers.isEmpty())
        throw Exception(QStringLiteral("No Emby servers are linked to that Connect account."));
    int added = 0;
    QStringList skipped;
    for (const QJsonObject &entry : servers) {
        const ConnectServer server = readConnectServer(entry);
        if (server.address.isEmpty() || server.key.isEmpty()) {
            skipped << server.name;
            continue;
        }
        try {
            const EmbyLogin login = co_await EmbyJellyfinClient::connectExchange(server.key, connect.userId,
                                                                                server.address);
            IptvProvider record;
            record.id = QStringLiteral("%1-%2").arg(clock->nowMs()).arg(added);
            record.name = server.name;
            record.kind = ProviderKind::emby;
            record.server = server.address;
            record.username = credentials.user;
            record.token = login.accessToken;
            record.userId = login.userId;
            co_await sources->add(std::move(record));
            ++added;
        } catch (...) {
            // A server that does not answer is named in the summary; the others go on.
            skipped << server.name;
        }
    }
    if (added == 0)
        throw Exception(QStringLiteral("Could not connect to any of the %1 server(s) returned by Emby Connect.")
                            .arg(servers.size()));
    co_return connectSummary(added, skipped);
}

}  // namespace velmora
