#pragma once

// The settings page's small text dialogs: the account server's address and a preferred language. No button
// is a default one: Return in the address saves it, the language field acts only through its buttons. Each
// dialog deletes itself, its field with it, when it closes.

#include <QCoroTask>
#include <QDialog>
#include <QString>

#include <functional>
#include <optional>

class QHBoxLayout;
class QLineEdit;
class QPushButton;

namespace velmora {

enum class LanguageKind { Audio, Subtitle };

class SettingsTextDialog : public QDialog
{
    Q_OBJECT
public:
    SettingsTextDialog(const QString &title, QWidget *parent);

    [[nodiscard]] QLineEdit *field() const { return m_field; }
    // The dialog's buttons in their order; a click closes the dialog with that button's answer.
    QPushButton *addButton(const QString &label, std::function<std::optional<QString>()> answer);
    [[nodiscard]] const std::optional<QString> &answer() const { return m_answer; }
    // An explanation above the field.
    void addText(const QString &text);

private:
    QLineEdit *m_field;
    QHBoxLayout *m_buttons;
    std::optional<QString> m_answer;
};

// The trimmed address on "Save" or Return when it is not blank; nothing otherwise.
[[nodiscard]] QCoro::Task<std::optional<QString>> askServerUrl(QWidget *parent, QString current);
// "off" (subtitles only), the empty text, the field trimmed in lower case, or nothing for "Cancel".
[[nodiscard]] QCoro::Task<std::optional<QString>> askLanguage(QWidget *parent, LanguageKind kind, QString current);

}  // namespace velmora
