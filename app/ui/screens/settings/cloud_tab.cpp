#include "ui/screens/settings/cloud_tab.h"

#include "data/account/auth/server_url_notifier.h"
#include "platform/failure_text.h"
#include "platform/net/redact.h"
#include "ui/router/router.h"
#include "ui/routes.h"
#include "ui/screens/settings/settings_dialogs.h"
#include "ui/screens/settings/settings_texts.h"
#include "ui/screens/settings/settings_tile.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/snack_bar_host.h"

#include <QVBoxLayout>

namespace velmora {

namespace {

QCoro::Task<> editUrl(QPointer<CloudTab> self, QString current, std::shared_ptr<ServerUrlNotifier> notifier)
{
    const std::optional<QString> url = co_await askServerUrl(self, current);
    if (url)
        co_await notifier->set(*url);
}

QCoro::Task<> signOutAfterConfirming(QPointer<CloudTab> self, ConfirmOptions options,
                                     std::shared_ptr<AuthNotifier> auth)
{
    const bool confirmed = co_await ConfirmDialog::ask(self, options);
    if (!confirmed || !self)
        co_return;
    std::exception_ptr failure;
    try {
        co_await auth->signOut();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        showSnackBar(self, QStringLiteral("Sign out failed: ") + failureWords(failure, QStringLiteral("your account")));
        co_return;
    }
    if (Router *router = Router::of(self))
        router->go(routes::login);
}

}  // namespace

CloudTab::CloudTab(ProviderContainer &container, QWidget *parent)
    : QWidget(parent)
    , m_watch(container)
{
    setObjectName(QStringLiteral("cloudTab"));
    auto *list = new SettingsList(this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(list);
    m_account = list->addTile({});
    m_account->setObjectName(QStringLiteral("cloudAccount"));
    connect(m_account, &SettingsTile::pressed, this, [this] {
        if (m_auth.hasError()) {
            m_watch.notifier(authProvider)->reconnect();
            return;
        }
        if (Router *router = Router::of(this); router && settings_text::accountTile(m_auth).tappable)
            router->push(routes::login);
    });
    m_server = list->addTile(QStringLiteral("Server URL"));
    m_server->setObjectName(QStringLiteral("cloudServerUrl"));
    m_server->setPressable(true);
    m_server->hide();
    connect(m_server, &SettingsTile::pressed, this, &CloudTab::editServerUrl);
    m_devices = list->addTile(QStringLiteral("Devices"), QStringLiteral("See where your account is signed in and revoke access."));
    m_devices->setObjectName(QStringLiteral("cloudDevices"));
    m_devices->setPressable(true);
    m_devices->setChevron(true);
    connect(m_devices, &SettingsTile::pressed, this, [this] {
        if (Router *router = Router::of(this))
            router->push(routes::devices);
    });
    m_divider = list->addDivider();
    m_switch = list->addTile(QStringLiteral("Switch account"), QStringLiteral("Sign out and sign back in as a different user."));
    m_switch->setObjectName(QStringLiteral("cloudSwitchAccount"));
    m_switch->setPressable(true);
    connect(m_switch, &SettingsTile::pressed, this, [this] { confirmSignOut(true); });
    m_signOut = list->addTile(QStringLiteral("Sign out"));
    m_signOut->setObjectName(QStringLiteral("cloudSignOut"));
    m_signOut->setPressable(true);
    m_signOut->setTone(QStringLiteral("error"));
    connect(m_signOut, &SettingsTile::pressed, this, [this] { confirmSignOut(false); });
    showAuth(m_auth);

    m_watch(authProvider, [this](const AsyncValue<AuthState> &auth) { showAuth(auth); });
    m_watch(serverUrlProvider, [this](const AsyncValue<QString> &url) {
        const QString *address = url.valueOrNull();
        m_serverUrl = address ? *address : QString();
        m_server->setSubtitle(m_serverUrl);
        m_server->setVisible(address != nullptr);
    });
}

void CloudTab::showAuth(const AsyncValue<AuthState> &auth)
{
    m_auth = auth;
    const settings_text::TileText text = settings_text::accountTile(auth);
    m_account->setTitle(text.title);
    m_account->setSubtitle(text.subtitle);
    m_account->setPressable(text.tappable);
    const AuthState *state = auth.valueOrNull();
    const bool signedIn = state && state->signedIn;
    for (QWidget *w : {static_cast<QWidget *>(m_devices), m_divider, static_cast<QWidget *>(m_switch),
                       static_cast<QWidget *>(m_signOut)})
        w->setVisible(signedIn);
    m_signOut->setSubtitle(signedIn ? state->email.value_or(QString()) : QString());
}

void CloudTab::editServerUrl()
{
    m_watch.run(editUrl(this, m_serverUrl, m_watch.notifier(serverUrlProvider)),
                [this](const QString &why) { showSnackBar(this, QStringLiteral("Server URL failed: ") + redact(why)); });
}

void CloudTab::confirmSignOut(bool switching)
{
    const AuthState *state = m_auth.valueOrNull();
    const std::optional<QString> email = state ? state->email : std::nullopt;
    ConfirmOptions options;
    options.destructive = true;
    if (switching) {
        options.title = QStringLiteral("Switch account?");
        options.message = settings_text::switchAccountMessage(email);
        options.confirmLabel = QStringLiteral("Switch account");
    } else {
        options.title = QStringLiteral("Sign out?");
        options.message = QStringLiteral("You will be returned to the sign-in screen. Cloud sync will pause until you "
                                         "sign in again. Local providers, favorites, and downloads stay on this device.");
        options.confirmLabel = QStringLiteral("Sign out");
    }
    m_watch.runQuietly(signOutAfterConfirming(this, std::move(options), m_watch.notifier(authProvider)));
}

}  // namespace velmora
