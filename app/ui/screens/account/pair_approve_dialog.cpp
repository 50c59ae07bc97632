/*
 * Asks the user to approve another device's sign-in, sends the approval with this account's token,
 * and then turns to a second page that confirms it. approve starts the coroutine approveWith,
 * which reports back through finishApproval; lookupDevice may meanwhile replace the generic
 * wording with the device's name. Both coroutines are static and hold the dialog by QPointer, so
 * they can outlast it and simply drop their result. m_closing separates a wanted end from a close
 * request, which closeEvent refuses.
 */
#include "ui/screens/account/pair_approve_dialog.h"

#include "data/account/auth/app_user_auth.h"
#include "data/account/auth/auth_store.h"
#include "data/account/pairing/pair_repo.h"
#include "data/account/records/record_api_client.h"
#include "platform/errors.h"
#include "platform/failure_text.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/theme_tokens.h"
#include "ui/widgets/busy_indicator.h"
#include "ui/widgets/dialog_wait.h"
#include "ui/widgets/line_icons.h"
#include "ui/widgets/plain_label.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace velmora {

using namespace tokens;

namespace {

const QString kApprove = QStringLiteral("Approve");
const QString kApproving = QStringLiteral("Approving…");

// Gives a function instead of a fixed colour, so the colour is taken from the theme of the widget
// passed to it.
LineIconLabel::Colour primaryColour()
{
    return [](const QWidget *w) { return themeAt(w).scheme.primary; };
}

LineIconLabel::Colour textColour()
{
    return [](const QWidget *w) { return AppColors::of(w).primaryText; };
}

}  // namespace

// m_code is set in the initialiser list because buildAsking already puts it on a label. showLabel
// has to wait until buildAsking has made the title and the message it writes to.
PairApproveDialog::PairApproveDialog(ProviderContainer &container, QString code, QWidget *parent,
                                     std::optional<QString> knownLabel)
    : QDialog(parent)
    , m_watch(container)
    , m_code(std::move(code))
{
    setObjectName(QStringLiteral("pairApproveDialog"));
    setWindowTitle(QStringLiteral("Approve sign-in"));
    // No close button in the frame: the dialog ends through its own actions only.
    setWindowFlags((windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint) & ~Qt::WindowCloseButtonHint);
    setMinimumWidth(dialogWidth);
    m_pages = new QStackedWidget(this);
    // finishApproval turns to the second page by its index, 1, so the asking page must be added
    // first.
    m_pages->addWidget(buildAsking());
    m_pages->addWidget(buildDone());
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(space6, space6, space6, space6);
    layout->addWidget(m_pages);
    // Without a known label the generic wording shows at once and stays unless the lookup brings a
    // name.
    showLabel(knownLabel.value_or(QString()));
    // Records an end by any route through done(), so the destructor doesn't emit finished a second
    // time.
    connect(this, &QDialog::finished, this, [this] { m_closing = true; });
    // What counts is whether a label was passed, not its text: an empty one also skips the lookup
    // and keeps the generic wording.
    if (knownLabel)
        return;
    // After the first frame, as the dialog shows.
    QMetaObject::invokeMethod(this, [this] {
        // The queued call is bound to the dialog, so it is dropped if the dialog is destroyed
        // before the event loop gets to it.
        m_watch.runQuietly(lookupDevice(this, m_watch.container(), m_code));
    }, Qt::QueuedConnection);
}

// Covers a dialog deleted while still open, for example together with its parent window: it then
// reports Rejected. After a normal end m_closing is already true and nothing more is emitted.
PairApproveDialog::~PairApproveDialog()
{
    // A dialog that goes with its window still answers whoever awaits it.
    if (!m_closing)
        Q_EMIT finished(QDialog::Rejected);
    m_watch.clear();
}

// Leaves the title and message empty for showLabel and the error hidden for finishApproval. Both
// actions are made here too, since setApproving switches them together with the spinner.
QWidget *PairApproveDialog::buildAsking()
{
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(space3);
    column->addWidget(new LineIconLabel(LineGlyph::television, dialogIcon, textColour(), page), 0, Qt::AlignLeft);
    m_title = plainLabel({}, page);
    m_title->setObjectName(QStringLiteral("dialogTitle"));
    m_title->setWordWrap(true);
    m_message = plainLabel({}, page);
    m_message->setObjectName(QStringLiteral("pairApproveMessage"));
    m_message->setWordWrap(true);
    QLabel *code = plainLabel(m_code, page);
    code->setObjectName(QStringLiteral("pairApproveCode"));
    code->setAlignment(Qt::AlignCenter);
    code->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QLabel *hint = plainLabel(QStringLiteral("Make sure this code matches what is on the screen."), page);
    hint->setObjectName(QStringLiteral("pairApproveHint"));
    hint->setWordWrap(true);
    m_error = plainLabel({}, page);
    m_error->setObjectName(QStringLiteral("pairApproveError"));
    m_error->setWordWrap(true);
    // errorText takes a hidden label to mean there is no failure, so it has to start hidden.
    m_error->hide();
    for (QWidget *w : {static_cast<QWidget *>(m_title), static_cast<QWidget *>(m_message), static_cast<QWidget *>(code),
                       static_cast<QWidget *>(hint), static_cast<QWidget *>(m_error)})
        column->addWidget(w);
    column->addStretch();

    m_cancel = new QPushButton(QStringLiteral("Cancel"), page);
    m_cancel->setObjectName(QStringLiteral("pairApproveCancel"));
    m_cancel->setFlat(true);
    m_approve = new QPushButton(kApprove, page);
    m_approve->setObjectName(QStringLiteral("pairApproveButton"));
    m_approve->setIcon(lineIcon(LineGlyph::check, themeAt(this).scheme.onPrimary));
    m_spinner = new Spinner(buttonSpinner, page);
    m_spinner->hide();
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter could then press
    // Approve without the user having chosen it.
    for (QPushButton *button : {m_cancel, m_approve})
        button->setAutoDefault(false);
    connect(m_cancel, &QPushButton::clicked, this, &PairApproveDialog::closeForGood);
    connect(m_approve, &QPushButton::clicked, this, &PairApproveDialog::approve);
    auto *actions = new QHBoxLayout;
    actions->addStretch();
    actions->addWidget(m_cancel);
    actions->addWidget(m_spinner);
    actions->addWidget(m_approve);
    column->addLayout(actions);
    // A key pressed as the dialog appears must not hand this account to another device.
    m_cancel->setFocus();
    return page;
}

// Built along with the asking page but out of sight in the stack, so success only has to switch
// pages. Nothing here depends on the device's name.
QWidget *PairApproveDialog::buildDone()
{
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(space3);
    column->addWidget(new LineIconLabel(LineGlyph::checkCircle, sheetLogo, primaryColour(), page), 0,
                      Qt::AlignHCenter);
    QLabel *title = plainLabel(QStringLiteral("Signed in"), page);
    title->setObjectName(QStringLiteral("dialogTitle"));
    title->setAlignment(Qt::AlignCenter);
    QLabel *text = plainLabel(QStringLiteral("The other device should pick this up in a moment."), page);
    text->setObjectName(QStringLiteral("pairApproveMessage"));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    column->addWidget(title);
    column->addWidget(text);
    column->addStretch();
    m_doneButton = new QPushButton(QStringLiteral("Done"), page);
    m_doneButton->setObjectName(QStringLiteral("pairApproveDone"));
    m_doneButton->setAutoDefault(false);
    connect(m_doneButton, &QPushButton::clicked, this, &PairApproveDialog::closeForGood);
    column->addWidget(m_doneButton, 0, Qt::AlignRight);
    return page;
}

// Sets title and message together so that they always name the same device. For "Office TV" the
// title becomes "Sign in on Office TV?" and the message starts with "Office TV is asking"; an
// empty label gives the generic pair.
void PairApproveDialog::showLabel(const QString &label)
{
    m_deviceLabel = label;
    // The server's label is shown as plain text: plainLabel never reads markup.
    m_title->setText(label.isEmpty() ? QStringLiteral("Sign in another device?")
                                     : QStringLiteral("Sign in on ") + label + QLatin1Char('?'));
    m_message->setText(label.isEmpty() ? QStringLiteral("A device is asking to sign in to your Velmorane account.")
                                       : label + QStringLiteral(" is asking to sign in to your Velmorane account."));
}

// The confirming page's title isn't kept in a member, so its wording is repeated here.
QString PairApproveDialog::titleText() const
{
    return m_done ? QStringLiteral("Signed in") : m_title->text();
}

QString PairApproveDialog::messageText() const
{
    return m_message->text();
}

QString PairApproveDialog::errorText() const
{
    return m_error->isHidden() ? QString() : m_error->text();
}

// Callers can reach this without the button, so disabling the button isn't enough: a call during a
// request or after success is ignored here.
void PairApproveDialog::approve()
{
    if (m_approving || m_done)
        return;
    // Has to come before the coroutine starts. If that one finishes without waiting,
    // finishApproval has already reset the buttons, and a later call would lock them again.
    setApproving(true);
    m_error->hide();
    m_watch.runQuietly(approveWith(this, m_watch.container(), m_code));
}

// Cancel is disabled as well as Approve, so the dialog stays open until the outcome of the request
// is known.
void PairApproveDialog::setApproving(bool approving)
{
    m_approving = approving;
    m_approve->setText(approving ? kApproving : kApprove);
    m_approve->setIcon(approving ? QIcon() : lineIcon(LineGlyph::check, themeAt(this).scheme.onPrimary));
    m_spinner->setVisible(approving);
    m_approve->setEnabled(!approving);
    m_cancel->setEnabled(!approving);
}

// An empty failure means success. Any other text is shown on the asking page, where the buttons
// work again and the user can retry.
void PairApproveDialog::finishApproval(const QString &failure)
{
    setApproving(false);
    if (!failure.isEmpty()) {
        m_error->setText(failure);
        m_error->show();
        return;
    }
    m_done = true;
    m_pages->setCurrentIndex(1);
    // The focus was on the page that has just been hidden, so the keyboard needs a new place.
    m_doneButton->setFocus();
}

// As this does nothing, closeForGood has to end the dialog through done(); a call to reject()
// would leave it open.
void PairApproveDialog::reject()
{
    // Escape, and a window manager's close: the dialog stays.
}

// A close event counts as accepted unless it is ignored, so nothing needs doing once m_closing is
// set.
void PairApproveDialog::closeEvent(QCloseEvent *event)
{
    if (!m_closing)
        event->ignore();
}

// The flag is set before done() so that neither closeEvent nor the destructor treats this as an
// unwanted end. The result is Accepted only after an approval.
void PairApproveDialog::closeForGood()
{
    m_closing = true;
    done(m_done ? QDialog::Accepted : QDialog::Rejected);
}

// The code is copied into the coroutine, but the container is a reference and must outlive it.
QCoro::Task<> PairApproveDialog::lookupDevice(QPointer<PairApproveDialog> self, ProviderContainer &container,
                                              QString code)
{
    try {
        const std::shared_ptr<PairRepo> repo = co_await container.readAsync(pairRepoProvider);
        const std::optional<PairInfo> info = co_await repo->info(code);
        // The dialog may have gone during either wait, so self is tested only now. No info, or an
        // empty device name, leaves the wording as it is.
        if (self && info && !info->device.isEmpty())
            self->showLabel(info->device);
    } catch (...) {
        // Without a name the dialog keeps its generic wording.
    }
}

QCoro::Task<> PairApproveDialog::approveWith(QPointer<PairApproveDialog> self, ProviderContainer &container,
                                             QString code)
{
    QString failure;
    try {
        const std::shared_ptr<AppUserAuth> auth = co_await container.readAsync(appUserAuthProvider);
        // Thrown inside the try, so a missing sign-in takes the same route to the error label as a
        // failed request.
        if (!auth->currentUser() || !auth->client())
            throw Exception(QStringLiteral("Sign in on this phone first."));
        const QString token = auth->client()->authStore().token();
        const std::shared_ptr<PairRepo> repo = co_await container.readAsync(pairRepoProvider);
        co_await repo->approve(code, token);
    } catch (...) {
        failure = failureWords(std::current_exception(), QStringLiteral("this sign-in request"));
        // finishApproval reads an empty text as success, so a failure without words must be given
        // some here.
        if (failure.isEmpty())
            failure = QStringLiteral("Approve failed");
    }
    // Closing the dialog doesn't call off the request; only the report is skipped.
    if (self)
        self->finishApproval(failure);
}

// Parents the dialog to the whole window rather than to context, so it doesn't go when that widget
// alone is deleted. Without a context it has no parent.
QCoro::Task<> showPairApproveDialog(QWidget *context, ProviderContainer &container, QString code,
                                    std::optional<QString> knownLabel)
{
    auto *dialog = new PairApproveDialog(container, std::move(code), context ? context->window() : nullptr,
                                         std::move(knownLabel));
    co_await openAndWait(dialog);
}

}  // namespace velmora
