#pragma once

// A dialog that asks for one line of text: a title, a prefilled field with a hint, "Cancel" and a filled
// confirm button. The answer is the field's text, trimmed; none for "Cancel", Escape or a click outside.
//
//   const std::optional<QString> text = co_await TextPromptDialog::ask(this, {.title = "Describe your avatar"});

#include <QCoroTask>
#include <QDialog>
#include <QString>

#include <optional>

class QLineEdit;
class QPushButton;

namespace velmora {

struct TextPromptOptions
{
    QString title{};
    QString text{};
    QString hint{};
    QString confirmLabel = QStringLiteral("OK");
};

class TextPromptDialog : public QDialog
{
    Q_OBJECT
public:
    explicit TextPromptDialog(const TextPromptOptions &options, QWidget *parent = nullptr);

    [[nodiscard]] static QCoro::Task<std::optional<QString>> ask(QWidget *parent, TextPromptOptions options);

    [[nodiscard]] QLineEdit *field() const { return m_field; }
    [[nodiscard]] QPushButton *confirmButton() const { return m_confirm; }

private:
    QLineEdit *m_field;
    QPushButton *m_confirm;
};

}  // namespace velmora
