/*
 * Signs this device in through a phone: it fetches a code, shows it as a QR tile with a countdown,
 * polls until the phone has approved, then adopts the token and goes to the root route. The path
 * runs begin, fetchCode, poll, pollOnce, adopt, adoptToken, and a failure ends in fail, from where
 * begin starts over. render draws everything from the state fields, so they must be set before it
 * is called. m_attempt numbers the runs, which lets a late answer to an earlier code be recognised
 * and dropped.
 */
#include "ui/screens/account/pair_tv_screen.h"

#include "data/account/pairing/pair_link.h"
#include "data/account/pairing/pair_repo.h"
#include "data/account/provisioning/sign_on_state.h"
#include "platform/failure_text.h"
#include "platform/services.h"
#include "ui/router/router.h"
#include "ui/routes.h"
#include "ui/screens/account/account_texts.h"
#include "ui/screens/account/qr_tile.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/theme_tokens.h"
#include "ui/widgets/busy_indicator.h"
#include "ui/widgets/line_icons.h"
#include "ui/widgets/page_bar.h"
#include "ui/widgets/plain_label.h"
#include "ui/widgets/centred_scroll.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace velmora {

using namespace tokens;

namespace {

// Shared by the local clock check in poll and the server's answer in pollOnce, so both read the
// same to the user.
const QString kExpired = QStringLiteral("Code expired. Tap restart.");

}  // namespace

// m_clock is taken from m_watch, so the class has to declare m_watch first. The timers are only
// set up here; fetchCode starts them once there is a code to count down and ask about.
PairTvScreen::PairTvScreen(ProviderContainer &container, QWidget *parent)
    : QWidget(parent)
    , m_watch(container)
    , m_clock(m_watch.value(clockProvider))
{
    setObjectName(QStringLiteral("pairTvScreen"));
    m_pollTimer.setInterval(kPollMs);
    m_countdownTimer.setInterval(kCountdownMs);
    connect(&m_pollTimer, &QTimer::timeout, this, &PairTvScreen::poll);
    // Each tick works the remaining time out anew from the clock, so late or missed ticks don't
    // add up to an error.
    connect(&m_countdownTimer, &QTimer::timeout, this, &PairTvScreen::render);

    auto *bar = new PageBar(QStringLiteral("Sign in with phone"), this);
    QScrollArea *scroll = centredScroll(buildColumn());
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(space4, space4, space4, space4);
    page->addWidget(bar);
    page->addWidget(scroll, 1);
    // Hides the parts that have nothing to show yet, before the page first appears.
    render();
    // After the first frame, as the page shows.
    QMetaObject::invokeMethod(this, &PairTvScreen::begin, Qt::QueuedConnection);
}

PairTvScreen::~PairTvScreen()
{
    dispose();
}

QWidget *PairTvScreen::buildColumn()
{
    auto *column = new QWidget;
    column->setMaximumWidth(columnPairing);
    auto *layout = new QVBoxLayout(column);
    layout->setSpacing(space3);
    QLabel *title = plainLabel(QStringLiteral("Scan with your phone"), column);
    title->setObjectName(QStringLiteral("pairTitle"));
    title->setAlignment(Qt::AlignCenter);
    QLabel *intro = plainLabel(QStringLiteral("Open the camera on a phone where Velmorane is already signed in. "
                                              "Approve the request and this device will sign in automatically."),
                               column);
    intro->setObjectName(QStringLiteral("pairIntro"));
    intro->setAlignment(Qt::AlignCenter);
    intro->setWordWrap(true);
    m_spinner = new Spinner(pageSpinner, column);
    m_qr = new QrTile(column);
    m_countdown = plainLabel({}, column);
    m_countdown->setObjectName(QStringLiteral("pairCountdown"));
    m_countdown->setAlignment(Qt::AlignCenter);
    m_password = new QPushButton(QStringLiteral("Type a password instead"), column);
    m_password->setObjectName(QStringLiteral("pairPassword"));
    m_password->setFlat(true);
    connect(m_password, &QPushButton::clicked, this, &PairTvScreen::typePassword);
    layout->addWidget(title);
    layout->addWidget(intro);
    layout->addSpacing(space2);
    layout->addWidget(m_spinner, 0, Qt::AlignHCenter);
    layout->addWidget(m_qr, 0, Qt::AlignHCenter);
    layout->addWidget(m_countdown);
    // This call also creates m_restart, so it must come before the next line adds that button to
    // the layout.
    layout->addWidget(buildErrorBox(column));
    layout->addWidget(m_restart, 0, Qt::AlignHCenter);
    layout->addWidget(m_password, 0, Qt::AlignHCenter);
    layout->addStretch();
    return column;
}

// Returns only the framed message. The restart button gets the same parent as the box, not the box
// itself, so it sits below the frame.
QWidget *PairTvScreen::buildErrorBox(QWidget *parent)
{
    m_errorBox = new QWidget(parent);
    m_errorBox->setObjectName(QStringLiteral("pairErrorBox"));
    // Lets a style sheet paint the background of this plain QWidget.
    m_errorBox->setAttribute(Qt::WA_StyledBackground);
    auto *row = new QHBoxLayout(m_errorBox);
    row->setContentsMargins(space3, space3, space3, space3);
    auto *icon = new LineIconLabel(LineGlyph::errorCircle, iconSmall,
                                   [](const QWidget *w) { return themeAt(w).scheme.error; }, m_errorBox);
    m_errorText = plainLabel({}, m_errorBox);
    m_errorText->setObjectName(QStringLiteral("pairErrorText"));
    m_errorText->setWordWrap(true);
    row->addWidget(icon, 0, Qt::AlignTop);
    row->addWidget(m_errorText, 1);
    m_restart = new QPushButton(QStringLiteral("Get a new code"), parent);
    m_restart->setObjectName(QStringLiteral("pairRestart"));
    m_restart->setIcon(lineIcon(LineGlyph::refresh, themeAt(this).scheme.onPrimaryContainer));
    connect(m_restart, &QPushButton::clicked, this, &PairTvScreen::begin);
    return m_errorBox;
}

QDateTime PairTvScreen::now() const
{
    return m_clock->now();
}

// Empty before a code has arrived, once an error shows, and when no time is left; render then
// hides the label altogether.
QString PairTvScreen::countdownText() const
{
    if (!m_expiry || m_error)
        return {};
    const qint64 left = remainingSeconds(*m_expiry, now());
    return left > 0 ? QStringLiteral("Code expires in ") + formatRemaining(left) : QString();
}

void PairTvScreen::render()
{
    // While a token is adopted m_busy is also true, but the code is still there, so the tile stays
    // and the spinner doesn't return.
    m_spinner->setVisible(m_busy && !m_code);
    m_qr->setVisible(m_code.has_value());
    const QString countdown = countdownText();
    m_countdown->setText(countdown);
    m_countdown->setVisible(!countdown.isEmpty());
    m_errorText->setText(m_error.value_or(QString()));
    m_errorBox->setVisible(m_error.has_value());
    m_restart->setVisible(m_error.has_value());
    m_restart->setEnabled(!m_busy);
}

// Serves the first start and each restart. It does nothing while a code is being fetched or a
// token adopted, so two runs can't overlap; otherwise it clears all traces of the previous run
// before asking again.
void PairTvScreen::begin()
{
    if (m_busy)
        return;
    // If a poll of run 1 is still waiting when the user restarts, the counter goes to 2, and the
    // late answer, carrying 1, is ignored.
    ++m_attempt;
    // A failed adoption leaves this set, and poll would then return at once for the new code too.
    m_adopting = false;
    m_busy = true;
    m_error.reset();
    m_code.reset();
    m_pollKey.reset();
    m_expiry.reset();
    m_pollTimer.stop();
    m_countdownTimer.stop();
    render();
    m_watch.runQuietly(fetchCode(this, m_watch.container(), m_attempt));
}

QCoro::Task<> PairTvScreen::fetchCode(QPointer<PairTvScreen> self, ProviderContainer &container, int attempt)
{
    try {
        const std::shared_ptr<PairRepo> repo = co_await container.readAsync(pairRepoProvider);
        const PairStart start = co_await repo->start();
        // Checked after the waits and before any member is touched: the page may be gone by now,
        // or on another run.
        if (!self || attempt != self->m_attempt)
            co_return;
        self->m_code = start.code;
        self->m_pollKey = start.pollKey;
        // The lifetime counts from this device's own clock at the moment of the answer, so the
        // server's clock needn't agree. An answer at 12:00:00 with 300 seconds expires at
        // 12:05:00.
        self->m_expiry = self->now().addSecs(start.expiresInSec);
        self->m_busy = false;
        self->m_qr->show(pairDeepLink(start.code), start.code);
        self->m_countdownTimer.start();
        self->m_pollTimer.start();
        self->render();
    } catch (...) {
        if (self && attempt == self->m_attempt) {
            // Cleared before fail, whose render enables the restart button only when nothing is
            // busy.
            self->m_busy = false;
            self->fail(failureWords(std::current_exception(), QStringLiteral("a sign-in code")));
        }
    }
}

// Expiry is checked here on each tick, so a code runs out even when the server can't be reached.
void PairTvScreen::poll()
{
    if (!m_code || !m_pollKey || m_adopting)
        return;
    if (m_expiry && now() > *m_expiry) {
        m_pollTimer.stop();
        fail(kExpired);
        return;
    }
    // Code and key go along as copies, since begin may clear the members while the request is
    // under way.
    m_watch.runQuietly(pollOnce(this, m_watch.container(), m_attempt, *m_code, *m_pollKey));
}

// Asks once and acts on the answer only if it still belongs to the current run. Nothing stops a
// slow answer from overlapping the next tick's request, so several of these can be waiting
// together.
QCoro::Task<> PairTvScreen::pollOnce(QPointer<PairTvScreen> self, ProviderContainer &container, int attempt,
                                     QString code, QString pollKey)
{
    PairPoll answer;
    try {
        const std::shared_ptr<PairRepo> repo = co_await container.readAsync(pairRepoProvider);
        answer = co_await repo->poll(std::move(code), std::move(pollKey));
    } catch (...) {
        // A failing poll is tried again on the next tick, until the code expires.
        co_return;
    }
    // Two overlapping polls may both come back approved; the first sets m_adopting, and the second
    // stops here instead of adopting again.
    if (!self || attempt != self->m_attempt || self->m_adopting)
        co_return;
    // Any other answer, including an approval without a token, changes nothing, and the timer asks
    // again.
    if (answer.status == PairPoll::kExpired) {
        self->m_pollTimer.stop();
        self->fail(kExpired);
    } else if (answer.status == PairPoll::kApproved && answer.token && !answer.token->isEmpty()) {
        self->adopt(*answer.token);
    }
}

// Sets m_adopting before anything else so that polls already under way are dropped. m_busy keeps
// begin from starting a new run until the adoption has failed.
void PairTvScreen::adopt(const QString &token)
{
    m_adopting = true;
    m_pollTimer.stop();
    m_countdownTimer.stop();
    m_busy = true;
    render();
    m_watch.runQuietly(adoptToken(this, m_watch.container(), token));
}

// Leaving the page doesn't call off the adoption; only the error message or the move to the root
// route is skipped. On success m_busy stays set, since the page is about to be left.
QCoro::Task<> PairTvScreen::adoptToken(QPointer<PairTvScreen> self, ProviderContainer &container, QString token)
{
    try {
        co_await container.notifier(signOnStateProvider)->adoptPairingToken(std::move(token));
    } catch (...) {
        if (self) {
            self->m_busy = false;
            self->fail(QStringLiteral("Couldn't finish sign-in: ")
                       + failureWords(std::current_exception(), QStringLiteral("your account")));
        }
        co_return;
    }
    if (!self)
        co_return;
    if (Router *router = Router::of(self))
        router->go(routes::root);
}

// Stops no timer and leaves m_busy alone: callers settle both beforehand, because render reads
// m_busy.
void PairTvScreen::fail(const QString &message)
{
    m_error = message;
    render();
}

// Goes back if a page lies beneath this one; if this is the lowest page there is nothing to return
// to, so it opens the login route instead.
void PairTvScreen::typePassword()
{
    Router *router = Router::of(this);
    if (!router)
        return;
    if (router->hasPageBelow(this))
        router->popPage(this);
    else
        router->go(routes::login);
}

// Requests already under way aren't cancelled here; their QPointer tells them that the page is
// gone. Stopping a stopped timer does nothing, so a repeated call is harmless.
void PairTvScreen::dispose()
{
    m_pollTimer.stop();
    m_countdownTimer.stop();
}

}  // namespace velmora
