/*
 * Runs a one-field form as a coroutine that ends with the typed key or nothing. The constructor
 * only builds the form and ties its buttons to accept and reject. The static ask opens it,
 * suspends until finished fires, and decides from the result code and the text saved on
 * acceptance.
 */
#include "ui/screens/player/api_key_dialog.h"

#include "ui/theme/text_role.h"
#include "platform/callback_awaiter.h"
#include "ui/widgets/dialog_scrim.h"
#include "ui/widgets/plain_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

ApiKeyDialog::ApiKeyDialog(QWidget *parent)
    : QDialog(parent)
    , m_field(new QLineEdit)
{
    setObjectName(QStringLiteral("apiKeyDialog"));
    setWindowTitle(QStringLiteral("OpenSubtitles API key"));
    QLabel *title = plainLabel(QStringLiteral("OpenSubtitles API key"));
    setTextRole(title, TextRole::Title);
    m_field->setObjectName(QStringLiteral("apiKeyField"));
    m_field->setPlaceholderText(QStringLiteral("Paste API key"));
    m_field->setEchoMode(QLineEdit::Password);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"));
    auto *save = new QPushButton(QStringLiteral("Save"));
    save->setObjectName(QStringLiteral("apiKeySave"));
    // As the dialog's default button, Save also answers Enter typed in the field.
    save->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(save, &QPushButton::clicked, this, &QDialog::accept);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(save);
    auto *column = new QVBoxLayout(this);
    column->addWidget(title);
    column->addWidget(m_field);
    column->addLayout(buttons);
}

QCoro::Task<std::optional<QString>> ApiKeyDialog::ask(QWidget *parent)
{
    QPointer<ApiKeyDialog> dialog = new ApiKeyDialog(parent ? parent->window() : nullptr);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    openDimmed(dialog);
    ApiKeyDialog *shown = dialog.data();
    CallbackAwaiter<int> answered([shown](std::function<void(int)> done) {
        QObject::connect(shown, &QDialog::finished, shown, [done](int code) { done(code); }, Qt::SingleShotConnection);
    });
    // The text is read before the dialog goes: finished fires before the deferred delete.
    QString key;
    // The handler writes into a local of the suspended coroutine. It has to run before finished
    // resumes that coroutine, or key would still be empty below.
    QObject::connect(shown, &QDialog::accepted, shown, [shown, &key] { key = shown->m_field->text().trimmed(); });
    const int code = co_await answered;
    // Text of three spaces trims to an empty key, so saving it gives the same result as
    // cancelling.
    if (code != QDialog::Accepted || key.isEmpty())
        co_return std::nullopt;
    co_return key;
}

}  // namespace velmora
