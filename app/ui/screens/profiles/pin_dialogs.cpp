/*
 * Asks for a profile's PIN, or for a new one, in dialogs that a coroutine can await.
 * passProfilePin is the whole gate: it reads the profile's PIN controller, lets a profile without
 * a PIN through and otherwise awaits PinPromptDialog::ask. That dialog leaves judging an entry to
 * PinTries and accepts when its submit() returns true. NewPinDialog checks form and repetition
 * itself and hands the text back through its own ask, without storing it.
 */
#include "ui/screens/profiles/pin_dialogs.h"

#include "data/profiles/pin_controller.h"
#include "data/profiles/profile.h"
#include "platform/state/provider_container.h"
#include "ui/theme/text_role.h"
#include "ui/theme/theme_tokens.h"
#include "ui/widgets/dialog_frame.h"
#include "ui/widgets/dialog_wait.h"
#include "ui/screens/profiles/pin_tries.h"
#include "ui/widgets/form_state.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace velmora {

namespace {

// An obscured field of at most eight characters with its "n/8" counter under it.
QLineEdit *pinEntry(QDialog *dialog, QLabel **counter)
{
    auto *field = new QLineEdit(dialog);
    field->setObjectName(QStringLiteral("profilePinField"));
    field->setEchoMode(QLineEdit::Password);
    field->setMaxLength(kPinMaxLength);
    field->setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhSensitiveData);
    *counter = new QLabel(QStringLiteral("0/%1").arg(kPinMaxLength), dialog);
    (*counter)->setObjectName(QStringLiteral("pinCounter"));
    (*counter)->setAlignment(Qt::AlignRight);
    setTextRole(*counter, TextRole::Secondary);
    // The lambda holds its own copy of the label pointer, since counter points at the caller's
    // variable; with the label as context, the connection ends when the label goes.
    QObject::connect(field, &QLineEdit::textChanged, *counter, [label = *counter](const QString &text) {
        label->setText(QStringLiteral("%1/%2").arg(text.size()).arg(kPinMaxLength));
    });
    return field;
}

// A new PIN's field: digits only, at most eight.
QLineEdit *newPinField(QDialog *dialog, const QString &name)
{
    auto *field = new QLineEdit(dialog);
    field->setObjectName(name);
    field->setEchoMode(QLineEdit::Password);
    field->setAlignment(Qt::AlignCenter);
    field->setMaxLength(kPinMaxLength);
    field->setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhSensitiveData);
    // Limits only what may be typed; isValidNewPin holds the minimum of four. A short entry
    // therefore counts as acceptable here, and Enter still emits returnPressed.
    field->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,8}")), field));
    return field;
}

bool isValidNewPin(const QString &pin)
{
    // Anchored, so the whole text must match: "1234" passes, while "123", "12a45" and a run of
    // nine digits fail.
    static const QRegularExpression digits(QRegularExpression::anchoredPattern(QStringLiteral("[0-9]{4,8}")));
    return digits.match(pin).hasMatch();
}

}  // namespace

QLabel *pinRuleLabel(QWidget *parent)
{
    auto *label = new QLabel(kPinRuleText, parent);
    label->setObjectName(QStringLiteral("pinRule"));
    setTextRole(label, TextRole::Secondary);
    return label;
}

PinPromptDialog::PinPromptDialog(const QString &profileName, std::shared_ptr<PinGate> pins, const QString &reason,
                                 QWidget *parent)
    : QDialog(parent)
    , m_error(FormState::makeErrorLine(this))
    , m_cancel(new QPushButton(QStringLiteral("Cancel"), this))
    , m_unlock(new QPushButton(QStringLiteral("Unlock"), this))
{
    QVBoxLayout *layout = frameDialog(this, QStringLiteral("Enter PIN for ") + profileName, tokens::columnNarrow);
    setObjectName(QStringLiteral("pinPromptDialog"));
    m_unlock->setObjectName(QStringLiteral("pinUnlock"));
    // PINs set before the rule was digits only still open: the field takes any character.
    m_field = pinEntry(this, &m_counter);
    if (!reason.isEmpty()) {
        auto *why = new QLabel(reason, this);
        why->setObjectName(QStringLiteral("pinReason"));
        why->setWordWrap(true);
        why->setTextFormat(Qt::PlainText);
        layout->addWidget(why);
    }
    layout->addWidget(pinRuleLabel(this));
    layout->addWidget(m_field);
    layout->addWidget(m_counter);
    layout->addWidget(m_error);
    layout->addLayout(dialogButtons(m_cancel, m_unlock));
    m_tries = new PinTries(m_field, m_unlock, m_error, this);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_unlock, &QPushButton::clicked, this, &PinPromptDialog::submit);
    connect(m_field, &QLineEdit::returnPressed, this, &PinPromptDialog::submit);
    m_field->setFocus();
    m_tries->setLock(std::move(pins));
}

QString PinPromptDialog::errorText() const
{
    return m_error->text();
}

void PinPromptDialog::submit()
{
    // A refused entry leaves the dialog open, so the user can try again or cancel.
    if (m_tries->submit())
        accept();
}

QCoro::Task<bool> PinPromptDialog::ask(QWidget *parent, QString profileName, std::shared_ptr<PinGate> pins,
                                       QString reason)
{
    // The parent is widened to its window, so the dialog belongs to the whole window; without a
    // parent it stands alone.
    auto *dialog = new PinPromptDialog(profileName, std::move(pins), reason, parent ? parent->window() : nullptr);
    const int code = co_await openAndWait(dialog);
    co_return code == QDialog::Accepted;
}

NewPinDialog::NewPinDialog(const QString &title, QWidget *parent)
    : QDialog(parent)
    , m_field(newPinField(this, QStringLiteral("pinField")))
    , m_confirm(newPinField(this, QStringLiteral("pinConfirmField")))
    , m_error(FormState::makeErrorLine(this))
    , m_save(new QPushButton(QStringLiteral("Save"), this))
{
    m_save->setObjectName(QStringLiteral("pinSave"));
    QVBoxLayout *layout = frameDialog(this, title, tokens::columnNarrow);
    setObjectName(QStringLiteral("pinDialog"));
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    layout->addWidget(pinRuleLabel(this));
    layout->addWidget(m_field);
    auto *again = new QLabel(QStringLiteral("Enter it again"), this);
    setTextRole(again, TextRole::Secondary);
    layout->addWidget(again);
    layout->addWidget(m_confirm);
    layout->addWidget(m_error);
    layout->addLayout(dialogButtons(cancel, m_save));
    // Both fields trigger the check, since editing the first can break a match already made in the
    // second.
    connect(m_field, &QLineEdit::textChanged, this, &NewPinDialog::update);
    connect(m_confirm, &QLineEdit::textChanged, this, &NewPinDialog::update);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, &NewPinDialog::save);
    // Enter moves on only from a PIN that could be saved; with "123" the focus stays.
    connect(m_field, &QLineEdit::returnPressed, this, [this] {
        if (isValidNewPin(m_field->text()))
            m_confirm->setFocus();
    });
    connect(m_confirm, &QLineEdit::returnPressed, this, &NewPinDialog::save);
    // Sets the starting state: both fields are empty, so Save is off and the error line hidden.
    update();
    m_field->setFocus();
}

QString NewPinDialog::errorText() const
{
    return m_error->text();
}

void NewPinDialog::update()
{
    const QString pin = m_field->text(), again = m_confirm->text();
    // A PIN too short to be stored, or one typed differently twice, never looks saved.
    m_save->setEnabled(isValidNewPin(pin) && pin == again);
    // Waits until the repetition is at least as long as the PIN: with "1234" above, "12" shows
    // nothing yet and "1235" shows the error.
    const bool mismatch = !again.isEmpty() && again.size() >= pin.size() && again != pin;
    m_error->setText(mismatch ? QStringLiteral("The two PINs differ.") : QString());
    m_error->setVisible(mismatch);
}

void NewPinDialog::save()
{
    // Enter in the second field lands here without the button, so the button's state is checked
    // for both ways in.
    if (m_save->isEnabled())
        accept();
}

QCoro::Task<std::optional<QString>> NewPinDialog::ask(QWidget *parent, QString title)
{
    auto *dialog = new NewPinDialog(title, parent ? parent->window() : nullptr);
    std::optional<QString> pin;
    // Copies the text while finished is being emitted, so dialog is not touched after the wait.
    // pin can be captured by reference because it lives in the coroutine's frame across the
    // suspension.
    connect(dialog, &QDialog::finished, dialog, [dialog, &pin](int code) {
        if (code == QDialog::Accepted)
            pin = dialog->field()->text();
    });
    co_await openAndWait(dialog);
    if (pin && !isValidNewPin(*pin))
        co_return std::nullopt;
    co_return pin;
}

// profile is taken by value because its name is read after the first suspension; container is a
// reference and must last until the read is done.
QCoro::Task<bool> passProfilePin(QWidget *parent, ProviderContainer &container, Profile profile)
{
    QPointer<QWidget> guard(parent);
    // Named values: GCC 12 mis-builds temporaries inside a co_await.
    const auto key = profilePinProvider(profile.id);
    const std::shared_ptr<ProfilePinController> pins = co_await container.readAsync(key);
    if (!pins->isSet())
        co_return true;
    // The parent may be destroyed during the read; then, as with a null parent, the answer is
    // false and no dialog opens.
    if (!guard)
        co_return false;
    const bool entered = co_await PinPromptDialog::ask(guard.data(), profile.name, pins);
    co_return entered;
}

}  // namespace velmora
