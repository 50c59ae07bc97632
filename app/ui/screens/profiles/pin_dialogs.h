#pragma once

// The two profile-PIN dialogs. PinPromptDialog asks a profile's PIN until it is right or the user gives
// up; a click outside closes neither. NewPinDialog takes a new PIN of 4 to 6 characters.
//
//   if (!co_await PinPromptDialog::ask(this, profile.name, [pins](const QString &pin) { return pins->verify(pin); }))
//       co_return;

#include <QCoroTask>
#include <QDialog>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace velmora {

class ProviderContainer;
struct Profile;

inline constexpr int kProfilePinMaxLength = 6;
inline constexpr int kProfilePinMinLength = 4;

class PinPromptDialog : public QDialog
{
    Q_OBJECT
public:
    using Verify = std::function<bool(const QString &pin)>;

    PinPromptDialog(const QString &profileName, Verify verify, QWidget *parent = nullptr);

    // True only once the right PIN was entered; "Cancel", Escape or a dialog that went give false.
    [[nodiscard]] static QCoro::Task<bool> ask(QWidget *parent, QString profileName, Verify verify);

    [[nodiscard]] QLineEdit *field() const { return m_field; }
    [[nodiscard]] QString errorText() const;
    [[nodiscard]] QPushButton *unlockButton() const { return m_unlock; }
    [[nodiscard]] QPushButton *cancelButton() const { return m_cancel; }
    void submit();

private:
    Verify m_verify;
    QLineEdit *m_field;
    QLabel *m_counter;
    QLabel *m_error;
    QPushButton *m_cancel;
    QPushButton *m_unlock;
};

class NewPinDialog : public QDialog
{
    Q_OBJECT
public:
    explicit NewPinDialog(const QString &profileName, QWidget *parent = nullptr);

    // The PIN typed when "Save" was pressed; none for "Cancel".
    [[nodiscard]] static QCoro::Task<std::optional<QString>> ask(QWidget *parent, QString profileName);

    [[nodiscard]] QLineEdit *field() const { return m_field; }
    [[nodiscard]] QPushButton *saveButton() const { return m_save; }

private:
    QLineEdit *m_field;
    QLabel *m_counter;
    QPushButton *m_save;
};

// Asks the profile's PIN when it has one: true when it has none or it was entered right.
[[nodiscard]] QCoro::Task<bool> passProfilePin(QWidget *parent, ProviderContainer &container, Profile profile);

}  // namespace velmora
