/*
 * Asks for one line of text and hands the result to a coroutine: ask opens the dialog, waits for
 * it to finish and returns the trimmed text, or nothing if it was not accepted.
 */
#include "ui/widgets/text_prompt_dialog.h"

#include "ui/theme/theme_tokens.h"
#include "ui/widgets/dialog_frame.h"
#include "ui/widgets/dialog_wait.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

TextPromptDialog::TextPromptDialog(const TextPromptOptions &options, QWidget *parent)
    : QDialog(parent)
    , m_field(new QLineEdit(options.text, this))
    , m_confirm(new QPushButton(options.confirmLabel, this))
{
    QVBoxLayout *layout = frameDialog(this, options.title, tokens::dialogWidth);
    m_field->setObjectName(QStringLiteral("textPromptField"));
    m_field->setPlaceholderText(options.hint);
    layout->addWidget(m_field);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    layout->addLayout(dialogButtons(cancel, m_confirm));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_confirm, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_field, &QLineEdit::returnPressed, this, &QDialog::accept);
    m_field->setFocus();
}

QCoro::Task<std::optional<QString>> TextPromptDialog::ask(QWidget *parent, TextPromptOptions options)
{
    auto *dialog = new TextPromptDialog(options, parent ? parent->window() : nullptr);
    std::optional<QString> answer;
    // Writes through a reference into the coroutine's frame, which must therefore still exist when
    // finished fires.
    connect(dialog, &QDialog::finished, dialog, [dialog, &answer](int code) {
        // Accepting a blank field gives an empty string, not an empty optional: "  " becomes "",
        // so callers must tell that from a cancelled prompt.
        if (code == QDialog::Accepted)
            answer = dialog->field()->text().trimmed();
    });
    co_await openAndWait(dialog);
    co_return answer;
}

}  // namespace velmora
