#include "ui/screens/sources/onboarding_screen.h"

#include "data/account/auth/remembered_sign_in.h"
#include "data/account/auth/server_url.h"
#include "data/account/auth/server_url_notifier.h"
#include "data/account/provisioning/sign_on_state.h"
#include "platform/failure_text.h"
#include "platform/net/redact.h"
#include "platform/services.h"
#include "ui/router/router.h"
#include "ui/routes.h"
#include "ui/screens/sources/sign_in_texts.h"
#include "ui/theme/text_role.h"
#include "ui/theme/theme_mode_controller.h"
#include "ui/theme/theme_tokens.h"
#include "ui/widgets/balanced_label.h"
#include "ui/widgets/plain_label.h"
#include "ui/widgets/snack_bar_host.h"
#include "ui/widgets/spatial_focus.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace velmora {

using namespace tokens;

namespace onboarding {


QLabel *problemLine(QWidget *parent)
{
    auto *line = plainLabel({}, parent);
    line->setObjectName(QStringLiteral("fieldProblem"));
    setTextRole(line, TextRole::Error);
    line->hide();
    return line;
}

void showProblem(QLabel *line, const std::optional<QString> &problem)
{
    line->setText(problem.value_or(QString()));
    line->setVisible(problem.has_value());
}

// The sheet picks a button's look by its flat property, read when the button is polished.
void setFlatLook(QPushButton *button, bool flat)
{
    if (button->isFlat() == flat)
        return;
    button->setFlat(flat);
    restyle(button);
}

}  // namespace onboarding

using namespace onboarding;

OnboardingScreen::OnboardingScreen(ProviderContainer &container, QWidget *parent)
    : QWidget(parent)
    , m_watch(container)
    , m_stack(new QStackedWidget(this))
{
    setObjectName(QStringLiteral("onboardingScreen"));
    auto *loading = new QProgressBar;
    loading->setObjectName(QStringLiteral("onboardingLoading"));
    loading->setRange(0, 0);
    loading->setTextVisible(false);
    auto *loadingPage = new QWidget;
    auto *loadingLayout = new QVBoxLayout(loadingPage);
    loadingLayout->addStretch();
    loadingLayout->addWidget(loading, 0, Qt::AlignCenter);
    loadingLayout->addStretch();
    m_stack->addWidget(loadingPage);

    QWidget *column = buildColumn();

    auto *centring = new QWidget;
    auto *centre = new QHBoxLayout(centring);
    centre->addStretch();
    centre->addWidget(column, 1);
    centre->addStretch();
    auto *outer = new QWidget;
    auto *outerColumn = new QVBoxLayout(outer);
    outerColumn->addStretch();
    outerColumn->addWidget(centring);
    outerColumn->addStretch();
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("onboardingScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(outer);
    m_stack->addWidget(scroll);
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->addWidget(m_stack);

    m_watch(rememberedSignInProvider, [this](const AsyncValue<RememberedSignIn> &remembered) {
        if (const auto *last = remembered.valueOrNull(); last && !m_loaded)
            hydrate(*last);
    });
    m_watch(serverUrlProvider, [this](const AsyncValue<QString> &url) {
        m_noServer = url.hasValue() && !isAccountServerSet(*url.valueOrNull());
    });
    // Off while it loads: the form is there from the start, as it is everywhere but on a television.
    m_watch(isTvModeProvider, [this](const AsyncValue<bool> &tv) {
        m_tvMode = tv.hasValue() && *tv.valueOrNull();
        applyLayout();
    });
    new SpatialFocus(column);
}

QWidget *OnboardingScreen::buildColumn()
{
    auto *column = new QWidget;
    column->setObjectName(QStringLiteral("onboardingColumn"));
    column->setMaximumWidth(formWidth);
    auto *layout = new QVBoxLayout(column);
    layout->setSpacing(space3);
    auto *logo = new QLabel(QStringLiteral("▶"), column);
    logo->setObjectName(QStringLiteral("onboardingLogo"));
    logo->setFixedSize(heroLogo, heroLogo);
    logo->setAlignment(Qt::AlignCenter);
    layout->addWidget(logo, 0, Qt::AlignHCenter);
    m_title = plainLabel({}, column);
    m_title->setObjectName(QStringLiteral("onboardingTitle"));
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setWordWrap(true);
    // The column is narrow enough for a last word to drop to a line of its own.
    m_subtitle = new BalancedLabel({}, column);
    m_subtitle->setObjectName(QStringLiteral("onboardingSubtitle"));
    m_subtitle->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_title);
    layout->addWidget(m_subtitle);
    layout->addSpacing(space3);
    buildFields(column, layout);
    buildErrorBox(column, layout);
    buildActions(column, layout);
    return column;
}

void OnboardingScreen::buildFields(QWidget *column, QVBoxLayout *layout)
{
    m_email = new QLineEdit(column);
    m_email->setObjectName(QStringLiteral("onboardingEmail"));
    m_email->setPlaceholderText(QStringLiteral("Email"));
    m_email->setAccessibleName(QStringLiteral("Email"));
    m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoPredictiveText);
    m_emailProblem = problemLine(column);
    m_password = new QLineEdit(column);
    m_password->setObjectName(QStringLiteral("onboardingPassword"));
    m_password->setPlaceholderText(QStringLiteral("Password"));
    m_password->setAccessibleName(QStringLiteral("Password"));
    m_password->setEchoMode(QLineEdit::Password);
    m_passwordProblem = problemLine(column);
    // What was said of the old text is stale once it changes.
    for (QLineEdit *field : {m_email, m_password})
        connect(field, &QLineEdit::textEdited, this, [this] {
            showProblem(m_emailProblem, std::nullopt);
            showProblem(m_passwordProblem, std::nullopt);
            if (!m_busy)
                showError({});
        });
    connect(m_email, &QLineEdit::returnPressed, m_password, qOverload<>(&QWidget::setFocus));
    connect(m_password, &QLineEdit::returnPressed, this, &OnboardingScreen::signIn);
    layout->addWidget(m_email);
    layout->addWidget(m_emailProblem);
    layout->addWidget(m_password);
    layout->addWidget(m_passwordProblem);
}

void OnboardingScreen::buildErrorBox(QWidget *column, QVBoxLayout *layout)
{
    m_errorBox = new QWidget(column);
    m_errorBox->setObjectName(QStringLiteral("onboardingErrorBox"));
    m_errorBox->setAttribute(Qt::WA_StyledBackground);
    auto *errorRow = new QHBoxLayout(m_errorBox);
    errorRow->setContentsMargins(space3, space2, space3, space2);
    QLabel *errorIcon = plainLabel(QStringLiteral("⚠"), m_errorBox);
    errorIcon->setObjectName(QStringLiteral("onboardingErrorIcon"));
    m_error = plainLabel({}, m_errorBox);
    m_error->setObjectName(QStringLiteral("onboardingError"));
    m_error->setWordWrap(true);
    errorRow->addWidget(errorIcon, 0, Qt::AlignTop);
    errorRow->addWidget(m_error, 1);
    m_errorBox->hide();
    layout->addWidget(m_errorBox);
}

void OnboardingScreen::buildActions(QWidget *column, QVBoxLayout *layout)
{
    m_signIn = new QPushButton(QStringLiteral("Sign in"), column);
    m_signIn->setObjectName(QStringLiteral("onboardingSignIn"));
    m_signIn->setProperty("variant", QStringLiteral("filled"));
    connect(m_signIn, &QPushButton::clicked, this, &OnboardingScreen::signIn);
    m_phone = new QPushButton(QStringLiteral("Sign in with phone"), column);
    m_phone->setObjectName(QStringLiteral("onboardingPhone"));
    m_phone->setFlat(true);
    connect(m_phone, &QPushButton::clicked, this, [this] {
        if (refusedWithoutServer())
            return;
        if (Router *router = Router::of(this))
            router->push(routes::pairTv);
    });
    m_forgot = new QPushButton(QStringLiteral("Forgot your password?"), column);
    m_forgot->setObjectName(QStringLiteral("onboardingForgot"));
    m_forgot->setFlat(true);
    connect(m_forgot, &QPushButton::clicked, this, &OnboardingScreen::forgotPassword);
    m_havePassword = new QPushButton(QStringLiteral("I have a password"), column);
    m_havePassword->setObjectName(QStringLiteral("onboardingHavePassword"));
    m_havePassword->setFlat(true);
    m_havePassword->hide();
    connect(m_havePassword, &QPushButton::clicked, this, &OnboardingScreen::revealPassword);
    m_other = new QPushButton(QStringLiteral("Use a different provider"), column);
    m_other->setObjectName(QStringLiteral("onboardingOther"));
    m_other->setFlat(true);
    connect(m_other, &QPushButton::clicked, this, [this] {
        if (Router *router = Router::of(this))
            router->push(routes::addProvider);
    });
    layout->addWidget(m_signIn);
    layout->addWidget(m_phone);
    layout->addWidget(m_forgot);
    layout->addWidget(m_havePassword);
    layout->addWidget(m_other);
    for (QPushButton *button : {m_signIn, m_phone, m_forgot, m_havePassword, m_other})
        button->setCursor(Qt::PointingHandCursor);
}

bool OnboardingScreen::refusedWithoutServer()
{
    if (!m_noServer)
        return false;
    showError(noAccountServerText());
    return true;
}

void OnboardingScreen::hydrate(const RememberedSignIn &remembered)
{
    m_loaded = true;
    m_rememberedName = remembered.name;
    m_email->setText(remembered.email);
    m_title->setText(welcomeTitle(remembered.name));
    m_stack->setCurrentIndex(1);
    applyLayout();
}

void OnboardingScreen::revealPassword()
{
    if (m_busy)
        return;
    m_passwordRevealed = true;
    applyLayout();
}

void OnboardingScreen::applyLayout()
{
    if (!m_loaded)
        return;
    const OnboardingLayout next = onboardingLayout(m_tvMode, m_passwordRevealed, m_rememberedName);
    const bool changed = next != m_layout;
    m_layout = next;
    m_subtitle->setText(next.subtitle);
    for (QWidget *part : {static_cast<QWidget *>(m_email), static_cast<QWidget *>(m_password),
                          static_cast<QWidget *>(m_signIn)})
        part->setVisible(next.showsForm);
    if (!next.showsForm) {
        showProblem(m_emailProblem, std::nullopt);
        showProblem(m_passwordProblem, std::nullopt);
    }
    setFlatLook(m_phone, !next.phoneIsPrimary);
    m_forgot->setVisible(!next.offersPassword);
    m_havePassword->setVisible(next.offersPassword);
    if (!changed)
        return;
    // The first focus goes where the user starts: the phone on a television, else the first empty field.
    if (next.phoneIsPrimary)
        m_phone->setFocus(Qt::OtherFocusReason);
    else if (m_tvMode)
        (m_email->text().isEmpty() ? m_email : m_password)->setFocus(Qt::OtherFocusReason);
}

void OnboardingScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Made behind another page (the live home's), the screen takes its first focus when it comes forward.
    QWidget *focus = QApplication::focusWidget();
    if (m_layout && m_layout->phoneIsPrimary && !(focus && isAncestorOf(focus)))
        m_phone->setFocus(Qt::OtherFocusReason);
}

QString OnboardingScreen::errorText() const
{
    return m_errorBox->isHidden() ? QString() : m_error->text();
}

void OnboardingScreen::setBusy(bool busy)
{
    m_busy = busy;
    m_signIn->setText(busy ? QStringLiteral("Signing in…") : QStringLiteral("Sign in"));
    for (QPushButton *button : {m_signIn, m_phone, m_forgot, m_havePassword, m_other})
        button->setEnabled(!busy);
}

void OnboardingScreen::showError(const QString &message)
{
    m_error->setText(redact(message));
    m_errorBox->setVisible(!message.isEmpty());
}

void OnboardingScreen::signIn()
{
    if (m_busy || !m_loaded || !m_layout || !m_layout->showsForm)
        return;
    // One message at a time: the last failure goes before the fields are checked, and only the first
    // field that fails says so.
    showError({});
    const std::optional<QString> emailWrong = emailProblem(m_email->text());
    const std::optional<QString> passwordWrong = emailWrong ? std::nullopt : passwordProblem(m_password->text());
    showProblem(m_emailProblem, emailWrong);
    showProblem(m_passwordProblem, passwordWrong);
    if (emailWrong || passwordWrong || refusedWithoutServer())
        return;
    setBusy(true);
    m_watch.runQuietly(signInFlow(this, m_watch.container(), m_email->text().trimmed(), m_password->text()));
}

QCoro::Task<> OnboardingScreen::signInFlow(QPointer<OnboardingScreen> self, ProviderContainer &container, QString email,
                                    QString password)
{
    const std::shared_ptr<SignOnStateNotifier> notifier = container.notifier(signOnStateProvider);
    const std::shared_ptr<RememberedSignInNotifier> remembered = container.notifier(rememberedSignInProvider);
    QString failure;
    try {
        const SignOnResult result = co_await notifier->signInWithPassword(email, password);
        co_await remembered->remember(result.user.email, result.user.name);
    } catch (...) {
        failure = signInFailureWords(std::current_exception());
    }
    if (!self)
        co_return;
    self->setBusy(false);
    if (!failure.isEmpty()) {
        self->showError(failure);
        co_return;
    }
    if (Router *router = Router::of(self))
        router->go(routes::root);
}

void OnboardingScreen::forgotPassword()
{
    // Without an account server there is no account whose password could be reset.
    if (refusedWithoutServer())
        return;
    const QUrl mail = passwordResetMail(kSupportMailbox, m_email->text());
    if (QDesktopServices::openUrl(mail))
        return;
    QGuiApplication::clipboard()->setText(kSupportMailbox);
    showSnackBar(this, QStringLiteral("Email %1 copied. Send us a note from that address and we'll reset your "
                                      "password.")
                           .arg(kSupportMailbox));
}

}  // namespace velmora
