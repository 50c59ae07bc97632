#pragma once

// The PIN dialogs. PinPromptDialog asks a PIN (a profile's, the app's, or any of several) until it is right
// or the user gives up, with the lock's waits after repeated wrong entries; a click outside closes neither. NewPinDialog takes a new
// PIN, app or profile, of 4 to 8 digits, typed twice.
//
//   if (!co_await PinPromptDialog::ask(this, profile.name, pins))
//       co_return;

#include <QCoroTask>
#include <QDialog>

#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace velmora {

class ProviderContainer;
struct Profile;

class PinGate;
class PinTries;

// The one rule for a new PIN, app or profile, and the words that show it where a PIN is asked.
inline constexpr int kPinMinLength = 4;
inline constexpr int kPinMaxLength = 8;
inline const QString kPinRuleText = QStringLiteral("4–8 digits");
// A line of secondary text that states the rule (a placeholder would hide in a focused field).
[[nodiscard]] QLabel *pinRuleLabel(QWidget *parent);

class PinPromptDialog : public QDialog
{
    Q_OBJECT
public:
    // reason: a line under the title that says why the PIN is asked; none when empty.
    PinPromptDialog(const QString &profileName, std::shared_ptr<PinGate> pins, const QString &reason = {},
                    QWidget *parent = nullptr);

    // True only once the right PIN was entered; "Cancel", Escape or a dialog that went give false.
    [[nodiscard]] static QCoro::Task<bool> ask(QWidget *parent, QString profileName, std::shared_ptr<PinGate> pins,
                                               QString reason = {});

    [[nodiscard]] QLineEdit *field() const { return m_field; }
    [[nodiscard]] QString errorText() const;
    [[nodiscard]] QPushButton *unlockButton() const { return m_unlock; }
    [[nodiscard]] QPushButton *cancelButton() const { return m_cancel; }
    [[nodiscard]] PinTries *tries() const { return m_tries; }
    void submit();

private:
    QLineEdit *m_field;
    QLabel *m_counter;
    QLabel *m_error;
    QPushButton *m_cancel;
    QPushButton *m_unlock;
    PinTries *m_tries;
};

class NewPinDialog : public QDialog
{
    Q_OBJECT
public:
    explicit NewPinDialog(const QString &title, QWidget *parent = nullptr);

    // The PIN typed twice alike when "Save" was pressed; none for "Cancel".
    [[nodiscard]] static QCoro::Task<std::optional<QString>> ask(QWidget *parent, QString title);

    [[nodiscard]] QLineEdit *field() const { return m_field; }
    [[nodiscard]] QLineEdit *confirmField() const { return m_confirm; }
    [[nodiscard]] QPushButton *saveButton() const { return m_save; }
    [[nodiscard]] QString errorText() const;
    // As "Save": closes with the PIN only when both fields hold the same valid PIN.
    void save();

private:
    void update();

    QLineEdit *m_field;
    QLineEdit *m_confirm;
    QLabel *m_error;
    QPushButton *m_save;
};

// Asks the profile's PIN when it has one: true when it has none or it was entered right.
[[nodiscard]] QCoro::Task<bool> passProfilePin(QWidget *parent, ProviderContainer &container, Profile profile);

}  // namespace velmora
