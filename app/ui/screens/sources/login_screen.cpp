#include "ui/screens/sources/login_screen.h"

#include "data/account/auth/auth_notifier.h"
#include "data/account/auth/server_url.h"
#include "data/account/auth/server_url_notifier.h"
#include "ui/router/opening_focus.h"
#include "ui/router/router.h"
#include "ui/routes.h"
#include "ui/screens/sources/sign_in_texts.h"
#include "ui/theme/text_role.h"
#include "ui/theme/theme_tokens.h"
#include "ui/widgets/form_state.h"
#include "ui/widgets/line_icons.h"
#include "ui/widgets/plain_label.h"
#include "ui/widgets/centred_scroll.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora {

using namespace tokens;

namespace login_form {


QCoro::Task<> signInWith(std::shared_ptr<AuthNotifier> auth, QString email, QString password)
{
    co_await auth->signIn(std::move(email), std::move(password));
}

}  // namespace login_form

using namespace login_form;

LoginScreen::LoginScreen(ProviderContainer &container, QWidget *parent)
    : QWidget(parent)
    , m_watch(container)
{
    setObjectName(QStringLiteral("loginScreen"));
    auto *bar = new QHBoxLayout;
    auto *closeButton = new IconButton(LineGlyph::close, QStringLiteral("Close"), this);
    connect(closeButton, &QToolButton::clicked, this, &LoginScreen::close);
    QLabel *title = plainLabel(QStringLiteral("Sign in"), this);
    setTextRole(title, TextRole::Title);
    bar->addWidget(closeButton);
    bar->addWidget(title, 1);

    auto *column = new QWidget;
    column->setMaximumWidth(formWidth);
    auto *layout = new QVBoxLayout(column);
    layout->setSpacing(space3);
    m_server = plainLabel({}, column);
    m_server->setObjectName(QStringLiteral("loginServer"));
    setTextRole(m_server, TextRole::Secondary);
    m_server->hide();
    m_email = new QLineEdit(column);
    m_email->setObjectName(QStringLiteral("loginEmail"));
    m_email->setPlaceholderText(QStringLiteral("Email"));
    m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    m_password = new QLineEdit(column);
    m_password->setObjectName(QStringLiteral("loginPassword"));
    m_password->setPlaceholderText(QStringLiteral("Password"));
    m_password->setEchoMode(QLineEdit::Password);
    connect(m_password, &QLineEdit::returnPressed, this, &LoginScreen::submit);
    for (QLineEdit *field : {m_email, m_password})
        connect(field, &QLineEdit::textEdited, this, [this] {
            if (!m_form->isBusy())
                m_form->clearError();
        });
    QLabel *error = FormState::makeErrorLine(column);
    m_signIn = new QPushButton(QStringLiteral("Sign in"), column);
    m_signIn->setObjectName(QStringLiteral("loginSignIn"));
    m_signIn->setProperty("variant", QStringLiteral("filled"));
    connect(m_signIn, &QPushButton::clicked, this, &LoginScreen::submit);
    QLabel *help = plainLabel(QStringLiteral("Cloud sync keeps your providers, favorites, recents and playback positions "
                                             "in sync across your devices. Skip to use the app offline only."),
                              column);
    help->setObjectName(QStringLiteral("loginHelp"));
    help->setWordWrap(true);
    setTextRole(help, TextRole::Secondary);
    layout->addWidget(m_server);
    layout->addWidget(m_email);
    layout->addWidget(m_password);
    layout->addWidget(error);
    layout->addWidget(m_signIn);
    m_other = new QPushButton(QStringLiteral("Use a different provider"), column);
    m_other->setObjectName(QStringLiteral("loginOther"));
    m_other->setFlat(true);
    m_other->hide();
    connect(m_other, &QPushButton::clicked, this, [this] {
        if (Router *router = Router::of(this))
            router->push(routes::addProvider);
    });
    layout->addWidget(m_other);
    layout->addWidget(help);
    // The help text promises a way to skip: it leaves the page as the close button does.
    m_skip = new QPushButton(QStringLiteral("Skip"), column);
    m_skip->setObjectName(QStringLiteral("loginSkip"));
    m_skip->setFlat(true);
    connect(m_skip, &QPushButton::clicked, this, &LoginScreen::close);
    layout->addWidget(m_skip, 0, Qt::AlignLeft);
    layout->addStretch();
    m_form = new FormState(error, {m_signIn}, this);
    // In the onboarding screen's words: a refused password reads as one.
    m_form->setFailureWords(signInFailureWords);

    QScrollArea *scroll = centredScroll(column);
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(space4, space4, space4, space4);
    page->addLayout(bar);
    page->addWidget(scroll, 1);
    // What the user types first is the address, not a press of the bar's close button.
    new OpeningFocus(this, [this] { return m_email; });

    m_watch(serverUrlProvider, [this](const AsyncValue<QString> &url) {
        const QString *address = url.valueOrNull();
        m_server->setText(address ? QStringLiteral("Server: ") + *address : QString());
        m_server->setVisible(address != nullptr);
        m_noServer = address && !isAccountServerSet(*address);
        m_other->setVisible(m_noServer);
    });
}

void LoginScreen::submit()
{
    if (m_form->isBusy())
        return;
    // Nowhere to send the sign-in: said at once, with the way to add a source instead.
    if (m_noServer) {
        m_form->showError(noAccountServerText());
        return;
    }
    // Checked here first: a request with an empty or malformed field can only be refused.
    std::optional<QString> problem = emailProblem(m_email->text());
    if (!problem)
        problem = passwordProblem(m_password->text());
    if (problem) {
        m_form->showError(*problem);
        return;
    }
    m_form->run(signInWith(m_watch.notifier(authProvider), m_email->text().trimmed(), m_password->text()), [this] {
        if (Router *router = Router::of(this))
            router->go(routes::root);
    });
}

void LoginScreen::close()
{
    Router *router = Router::of(this);
    if (!router)
        return;
    if (router->canPop())
        router->pop();
    else
        router->go(routes::root);
}

}  // namespace velmora
