#include "ui/widgets/confirm_dialog.h"

#include "ui/theme/theme_tokens.h"
#include "platform/callback_awaiter.h"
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
    setObjectName(QStringLiteral("confirmDialog"));
    setWindowTitle(options.title);
    setMinimumWidth(tokens::dialogWidth);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(tokens::space6, tokens::space6, tokens::space6, tokens::space6);
    layout->setSpacing(tokens::space3);
    if (!options.title.isEmpty()) {
        QLabel *title = plainLabel(options.title, this);
        title->setObjectName(QStringLiteral("dialogTitle"));
        title->setWordWrap(true);
        layout->addWidget(title);
    }
    if (!options.message.isEmpty()) {
        QLabel *message = plainLabel(options.message, this);
        message->setObjectName(QStringLiteral("dialogMessage"));
        message->setWordWrap(true);
        layout->addWidget(message);
    }
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_confirm);
    layout->addLayout(buttons);
    m_cancel->setFlat(true);
    m_confirm->setProperty("tone", options.destructive ? QStringLiteral("error") : QStringLiteral("filled"));
    // In a dialog every push button is an auto-default that Enter would press; only the caller's choice is.
    m_cancel->setAutoDefault(false);
    m_confirm->setAutoDefault(false);
    m_confirm->setDefault(options.enterConfirms);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_confirm, &QPushButton::clicked, this, &QDialog::accept);
    m_cancel->setFocus();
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
    dialog->open();
    ConfirmDialog *shown = dialog.data();
    CallbackAwaiter<int> answered([shown](std::function<void(int)> done) {
        QObject::connect(shown, &QDialog::finished, shown, [done](int code) { done(code); }, Qt::SingleShotConnection);
    });
    const int code = co_await answered;
    co_return code == QDialog::Accepted;
}

}  // namespace velmora
