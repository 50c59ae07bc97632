/*
 * Runs the linking in two coroutines. runPlexPinFlow() shows a spinner while it requests a code,
 * then opens the code dialog and hands the started request to awaitToken(), which polls for the
 * token, saves it and reports the result. Page, container and dialogs can vanish during an await,
 * so they are held in QPointers and checked again before use. Exceptions are kept in an
 * exception_ptr until the dialog in question has been closed, and then become a snack bar.
 */
#include "ui/screens/settings/plex_link_flow.h"

#include "data/servers/plex_account_notifier.h"
#include "data/servers/plex_client.h"
#include "data/servers/plex_pin_timing.h"
#include "platform/failure_text.h"
#include "platform/state/run_detached.h"
#include "ui/theme/text_role.h"
#include "ui/theme/theme_tokens.h"
#include "ui/widgets/busy_indicator.h"
#include "ui/widgets/dialog_scrim.h"
#include "ui/widgets/plain_label.h"
#include "ui/widgets/snack_bar_host.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

using namespace tokens;
using namespace std::chrono_literals;

namespace {

// Only the flow closes it: neither Escape nor a click beside it does.
class PlexWaitDialog : public QDialog
{
public:
    explicit PlexWaitDialog(QWidget *parent)
        : QDialog(parent)
    {
        setObjectName(QStringLiteral("plexWaitDialog"));
        setAttribute(Qt::WA_DeleteOnClose);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(space8, space8, space8, space8);
        column->addWidget(new Spinner(pageSpinner, this), 0, Qt::AlignCenter);
    }
    // Escape and the window's close button both end in reject(), so an empty body disarms them.
    // finish() calls done() directly and therefore still closes the dialog, which then deletes
    // itself.
    void reject() override {}
    void finish() { done(Rejected); }
};

// The parent for a dialog, or null once the page is gone.
QWidget *windowOf(const QPointer<QWidget> &page)
{
    return page ? page->window() : nullptr;
}

// The background half: outlives the dialog and the page, touches them only while they are there.
QCoro::Task<> awaitToken(PlexPinStart start, QPointer<ProviderContainer> container, QPointer<QWidget> page,
                         QPointer<PlexCodeDialog> dialog)
{
    // Quitting (or the container going) ends the wait; nothing else does.
    QObject quitWatch;
    // Copied out first, so that the handlers own their token and do not refer to start.
    const CancelToken cancel = start.cancel;
    // quitWatch is the context of both connections. It lives in this coroutine's frame, so they
    // are removed when the coroutine ends and a later quit does not call a stale handler.
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, &quitWatch, [cancel] { cancel.cancel(); });
    if (container)
        QObject::connect(container.data(), &QObject::destroyed, &quitWatch, [cancel] { cancel.cancel(); });
    QString token;
    std::exception_ptr failure;
    try {
        token = co_await start.poll();
    } catch (...) {
        failure = std::current_exception();
    }
    // The container may have been destroyed during the poll, and without it there is nowhere to
    // save the token. A failed save is reported in the same way as a failed poll.
    if (!failure && container) {
        try {
            co_await savePlexToken(*container, token);
        } catch (...) {
            failure = std::current_exception();
        }
    }
    // Comes after the save on purpose: a missing page costs the message, not the link.
    if (!page || !container)
        co_return;
    // Null if the user has already closed the dialog; the snack bar then reports the result by
    // itself.
    if (dialog)
        dialog->done(failure ? QDialog::Rejected : QDialog::Accepted);
    if (failure)
        showSnackBar(page, QStringLiteral("Plex PIN failed: ")
                                    + failureWords(failure, {.item = QStringLiteral("the link to your account"),
                                                             .server = PlexClient::services().accountServiceName}));
    else
        showSnackBar(page, PlexClient::services().accountServiceName + QStringLiteral(" linked."), 4s);
}

}  // namespace

// Lays out the instructions, the code and the buttons. The dialog knows nothing of the polling:
// its buttons copy text or close it, and awaitToken() closes it from outside with done().
PlexCodeDialog::PlexCodeDialog(const QString &code, const QString &linkPage, const QString &serviceName,
                               QWidget *parent)
    : QDialog(parent)
    , m_code(plainLabel(code, this))
    , m_copyCode(new QPushButton(QStringLiteral("Copy code"), this))
    , m_copyUrl(new QPushButton(QStringLiteral("Copy URL"), this))
    , m_cancel(new QPushButton(QStringLiteral("Cancel"), this))
{
    setObjectName(QStringLiteral("plexCodeDialog"));
    setWindowTitle(QStringLiteral("Link ") + serviceName);
    setMinimumWidth(dialogWidth);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(space6, space6, space6, space6);
    column->setSpacing(space3);
    QLabel *title = plainLabel(QStringLiteral("Link ") + serviceName, this);
    title->setObjectName(QStringLiteral("dialogTitle"));
    QLabel *steps = plainLabel(QStringLiteral("1. Open ") + linkPage + QStringLiteral(" in any browser.\n2. Enter this code:"), this);
    steps->setObjectName(QStringLiteral("dialogMessage"));
    steps->setWordWrap(true);
    steps->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_code->setObjectName(QStringLiteral("plexCode"));
    m_code->setAlignment(Qt::AlignCenter);
    m_code->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    auto *copies = new QHBoxLayout;
    copies->addStretch();
    copies->addWidget(m_copyCode);
    copies->addWidget(m_copyUrl);
    copies->addStretch();
    QLabel *waiting = plainLabel(QStringLiteral("Waiting for authorization…"), this);
    waiting->setObjectName(QStringLiteral("plexWaiting"));
    waiting->setAlignment(Qt::AlignCenter);
    setTextRole(waiting, TextRole::Secondary);
    auto *actions = new QHBoxLayout;
    actions->addStretch();
    actions->addWidget(m_cancel);
    column->addWidget(title);
    column->addWidget(steps);
    column->addWidget(m_code);
    column->addLayout(copies);
    column->addWidget(waiting);
    column->addLayout(actions);
    for (QPushButton *button : {m_copyCode, m_copyUrl, m_cancel}) {
        // Push buttons in a QDialog are auto-default, and Enter could press one by accident.
        button->setAutoDefault(false);
        button->setFlat(true);
    }
    // The dialog is a window of its own: the snack bars show in the window below it.
    connect(m_copyCode, &QPushButton::clicked, this, [this, code] {
        QGuiApplication::clipboard()->setText(code);
        showSnackBar(parentWidget(), QStringLiteral("Code copied"), 1s);
    });
    connect(m_copyUrl, &QPushButton::clicked, this, [this, linkPage] {
        QGuiApplication::clipboard()->setText(linkPage);
        showSnackBar(parentWidget(), QStringLiteral("URL copied"), 1s);
    });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The space bar then copies the code without a trip to the mouse.
    m_copyCode->setFocus();
}

// Read from the label, as no member keeps the code a second time.
QString PlexCodeDialog::code() const
{
    return m_code->text();
}

// Finishes once the code dialog is open, not when the account is linked; the remaining wait runs
// detached from the caller.
QCoro::Task<> runPlexPinFlow(QPointer<QWidget> page, QPointer<ProviderContainer> container)
{
    if (!page || !container)
        co_return;
    QPointer<PlexWaitDialog> wait = new PlexWaitDialog(page->window());
    // A dialog of the page goes when the page does.
    QObject::connect(page, &QObject::destroyed, wait, &PlexWaitDialog::finish);
    openDimmed(wait);
    // Read before the first await, while the container is known to exist from the check above.
    const PlexPinTiming timing = container->read(plexPinTimingProvider);
    std::optional<PlexPinStart> start;
    std::exception_ptr failure;
    try {
        start = co_await PlexClient::startPinAuth(timing);
    } catch (...) {
        failure = std::current_exception();
    }
    // Closed before success or failure is looked at, so the spinner goes in both cases. It is null
    // if the page's end has already removed it.
    if (wait)
        wait->finish();
    if (!page || !container)
        co_return;
    if (failure) {
        showSnackBar(page, QStringLiteral("Plex PIN error: ")
                                    + failureWords(failure, {.item = QStringLiteral("a sign-in code"),
                                                             .server = PlexClient::services().accountServiceName}));
        co_return;
    }
    const PlexServices services = PlexClient::services();
    // Takes the code out of start, which is moved away below, so this order must stay. No await
    // lies between here and the hand-over, hence a plain pointer is enough.
    auto *dialog = new PlexCodeDialog(start->code, services.linkPageUrl, services.accountServiceName, windowOf(page));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(page, &QObject::destroyed, dialog, &QDialog::reject);
    openDimmed(dialog);
    // Detached, so the polling does not depend on the task that ran this flow. The dialog becomes
    // a QPointer in the call and may be closed at any time.
    runDetached(awaitToken(std::move(*start), container, page, dialog), {});
}

}  // namespace velmora
