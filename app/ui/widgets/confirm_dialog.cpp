/*
 * Builds a two-button question and turns its answer into a bool that a coroutine can await. ask
 * opens the dialog, suspends until finished fires and compares the code with Accepted; the
 * destructor emits finished itself if nothing has before, so both ways out meet in one signal.
 */
#include "ui/widgets/confirm_dialog.h"

#include "ui/theme/theme_tokens.h"
#include "platform/callback_awaiter.h"
#include "ui/widgets/dialog_frame.h"
#include "ui/widgets/dialog_scrim.h"
#include "ui/widgets/plain_label.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

ConfirmDialog::ConfirmDialog(const ConfirmOptions &options, QWidget *parent)
    : QDialog(parent)
    , m_confirm(new QPushButton(options.confirmLabel, this))
    , m_cancel(new QPushButton(options.cancelLabel, this))
{
    QVBoxLayout *layout = frameDialog(this, options.title, tokens::dialogWidth);
    if (!options.message.isEmpty()) {
        QLabel *message = plainLabel(options.message, this);
        message->setObjectName(QStringLiteral("dialogMessage"));
        message->setWordWrap(true);
        layout->addWidget(message);
    }
    layout->addLayout(dialogButtons(m_cancel, m_confirm));
    m_confirm->setProperty("tone", options.destructive ? QStringLiteral("error") : QStringLiteral("filled"));
    // Only the caller's choice is a default button.
    m_confirm->setDefault(options.enterConfirms);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_confirm, &QPushButton::clicked, this, &QDialog::accept);
    // Space pressed right after opening then lands on Cancel, not on the action.
    m_cancel->setFocus();
    // Tells the destructor that an answer has gone out, so it does not send a second one.
    connect(this, &QDialog::finished, this, [this] { m_done = true; });
}

ConfirmDialog::~ConfirmDialog()
{
    // A dialog that goes with its window still answers whoever awaits it.
    if (!m_done)
        Q_EMIT finished(QDialog::Rejected);
}

QCoro::Task<bool> ConfirmDialog::ask(QWidget *parent, ConfirmOptions options)
{
    QPointer<ConfirmDialog> dialog = new ConfirmDialog(options, parent ? parent->window() : nullptr);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // This returns without a nested event loop, so finished can still be connected below before
    // the user is able to answer.
    openDimmed(dialog);
    ConfirmDialog *shown = dialog.data();
    CallbackAwaiter<int> answered([shown](std::function<void(int)> done) {
        QObject::connect(shown, &QDialog::finished, shown, [done](int code) { done(code); }, Qt::SingleShotConnection);
    });
    // The code arrives by value and the dialog is not touched again: by now it may be closing or
    // inside its destructor.
    const int code = co_await answered;
    co_return code == QDialog::Accepted;
}

}  // namespace velmora
