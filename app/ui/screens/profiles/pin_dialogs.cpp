#include "ui/screens/profiles/pin_dialogs.h"

#include "data/profiles/pin_controller.h"
#include "data/profiles/profile.h"
#include "platform/state/provider_container.h"
#include "ui/theme/text_role.h"
#include "ui/theme/theme_tokens.h"
#include "ui/widgets/dialog_frame.h"
#include "ui/widgets/dialog_wait.h"
#include "ui/widgets/form_state.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

namespace {

// An obscured field of at most six characters with its "n/6" counter under it.
QLineEdit *pinEntry(QDialog *dialog, const QString &hint, QLabel **counter)
{
    auto *field = new QLineEdit(dialog);
    field->setObjectName(QStringLiteral("profilePinField"));
    field->setEchoMode(QLineEdit::Password);
    field->setPlaceholderText(hint);
    field->setMaxLength(kProfilePinMaxLength);
    field->setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhSensitiveData);
    *counter = new QLabel(QStringLiteral("0/%1").arg(kProfilePinMaxLength), dialog);
    (*counter)->setObjectName(QStringLiteral("pinCounter"));
    (*counter)->setAlignment(Qt::AlignRight);
    setTextRole(*counter, TextRole::Secondary);
    QObject::connect(field, &QLineEdit::textChanged, *counter, [label = *counter](const QString &text) {
        label->setText(QStringLiteral("%1/%2").arg(text.size()).arg(kProfilePinMaxLength));
    });
    return field;
}

}  // namespace

PinPromptDialog::PinPromptDialog(const QString &profileName, Verify verify, QWidget *parent)
    : QDialog(parent)
    , m_verify(std::move(verify))
    , m_error(FormState::makeErrorLine(this))
    , m_cancel(new QPushButton(QStringLiteral("Cancel"), this))
    , m_unlock(new QPushButton(QStringLiteral("Unlock"), this))
{
    QVBoxLayout *layout = frameDialog(this, QStringLiteral("Enter PIN for ") + profileName, tokens::columnNarrow);
    m_field = pinEntry(this, QStringLiteral("••••"), &m_counter);
    layout->addWidget(m_field);
    layout->addWidget(m_counter);
    layout->addWidget(m_error);
    layout->addLayout(dialogButtons(m_cancel, m_unlock));
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_unlock, &QPushButton::clicked, this, &PinPromptDialog::submit);
    connect(m_field, &QLineEdit::returnPressed, this, &PinPromptDialog::submit);
    m_field->setFocus();
}

QString PinPromptDialog::errorText() const
{
    return m_error->text();
}

void PinPromptDialog::submit()
{
    if (m_verify && m_verify(m_field->text())) {
        accept();
        return;
    }
    m_error->setText(QStringLiteral("Incorrect PIN"));
    m_error->show();
    m_field->clear();
    m_field->setFocus();
}

QCoro::Task<bool> PinPromptDialog::ask(QWidget *parent, QString profileName, Verify verify)
{
    auto *dialog = new PinPromptDialog(profileName, std::move(verify), parent ? parent->window() : nullptr);
    const int code = co_await openAndWait(dialog);
    co_return code == QDialog::Accepted;
}

NewPinDialog::NewPinDialog(const QString &profileName, QWidget *parent)
    : QDialog(parent)
    , m_save(new QPushButton(QStringLiteral("Save"), this))
{
    QVBoxLayout *layout = frameDialog(this, QStringLiteral("New PIN for ") + profileName, tokens::columnNarrow);
    m_field = pinEntry(this, QStringLiteral("4–6 digits"), &m_counter);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    layout->addWidget(m_field);
    layout->addWidget(m_counter);
    layout->addLayout(dialogButtons(cancel, m_save));
    // A PIN too short to be stored never looks saved.
    m_save->setEnabled(false);
    connect(m_field, &QLineEdit::textChanged, m_save, [this](const QString &text) {
        m_save->setEnabled(text.size() >= kProfilePinMinLength);
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_field, &QLineEdit::returnPressed, this, [this] {
        if (m_save->isEnabled())
            accept();
    });
    m_field->setFocus();
}

QCoro::Task<std::optional<QString>> NewPinDialog::ask(QWidget *parent, QString profileName)
{
    auto *dialog = new NewPinDialog(profileName, parent ? parent->window() : nullptr);
    std::optional<QString> pin;
    connect(dialog, &QDialog::finished, dialog, [dialog, &pin](int code) {
        if (code == QDialog::Accepted)
            pin = dialog->field()->text();
    });
    co_await openAndWait(dialog);
    if (pin && pin->size() < kProfilePinMinLength)
        co_return std::nullopt;
    co_return pin;
}

QCoro::Task<bool> passProfilePin(QWidget *parent, ProviderContainer &container, Profile profile)
{
    QPointer<QWidget> guard(parent);
    // Named values: GCC 12 mis-builds temporaries inside a co_await.
    const auto key = profilePinProvider(profile.id);
    const std::shared_ptr<ProfilePinController> pins = co_await container.readAsync(key);
    if (!pins->isSet())
        co_return true;
    if (!guard)
        co_return false;
    const PinPromptDialog::Verify verify = [pins](const QString &pin) { return pins->verify(pin); };
    const bool entered = co_await PinPromptDialog::ask(guard.data(), profile.name, verify);
    co_return entered;
}

}  // namespace velmora
