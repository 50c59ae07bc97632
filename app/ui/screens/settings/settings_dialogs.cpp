#include "ui/screens/settings/settings_dialogs.h"

#include "ui/screens/settings/settings_texts.h"
#include "ui/theme/text_role.h"
#include "ui/theme/theme_tokens.h"
#include "ui/widgets/dialog_wait.h"
#include "ui/widgets/plain_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

using namespace tokens;

namespace {

QCoro::Task<std::optional<QString>> answerOf(SettingsTextDialog *dialog)
{
    // The answer is read before the dialog's deferred delete.
    std::optional<QString> answer;
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, &answer] { answer = dialog->answer(); });
    dialog->field()->setFocus();
    co_await openAndWait(dialog);
    co_return answer;
}

}  // namespace

SettingsTextDialog::SettingsTextDialog(const QString &title, QWidget *parent)
    : QDialog(parent)
    , m_field(new QLineEdit(this))
    , m_buttons(new QHBoxLayout)
{
    setObjectName(QStringLiteral("settingsDialog"));
    setWindowTitle(title);
    setMinimumWidth(dialogWidth);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(space6, space6, space6, space6);
    column->setSpacing(space3);
    QLabel *heading = plainLabel(title, this);
    heading->setObjectName(QStringLiteral("dialogTitle"));
    column->addWidget(heading);
    m_field->setObjectName(QStringLiteral("settingsDialogField"));
    column->addWidget(m_field);
    m_buttons->addStretch();
    column->addLayout(m_buttons);
}

void SettingsTextDialog::addText(const QString &text)
{
    QLabel *label = plainLabel(text, this);
    label->setObjectName(QStringLiteral("dialogMessage"));
    label->setWordWrap(true);
    auto *column = static_cast<QVBoxLayout *>(layout());
    column->insertWidget(column->indexOf(m_field), label);
}

QPushButton *SettingsTextDialog::addButton(const QString &label, std::function<std::optional<QString>()> answer)
{
    auto *button = new QPushButton(label, this);
    // In a dialog every push button is an auto-default that Enter in the field would press.
    button->setAutoDefault(false);
    button->setDefault(false);
    button->setFlat(label != QLatin1String("Save"));
    connect(button, &QPushButton::clicked, this, [this, answer = std::move(answer)] {
        m_answer = answer();
        if (m_answer)
            accept();
        else
            reject();
    });
    m_buttons->addWidget(button);
    return button;
}

QCoro::Task<std::optional<QString>> askServerUrl(QWidget *parent, QString current)
{
    auto *dialog = new SettingsTextDialog(QStringLiteral("Server URL"), parent ? parent->window() : nullptr);
    QLineEdit *field = dialog->field();
    field->setText(current);
    field->setPlaceholderText(QStringLiteral("https://sync.example.com"));
    field->setInputMethodHints(Qt::ImhUrlCharactersOnly | Qt::ImhNoAutoUppercase);
    dialog->addButton(QStringLiteral("Cancel"), [] { return std::nullopt; });
    QPushButton *save = dialog->addButton(QStringLiteral("Save"), [field]() -> std::optional<QString> {
        const QString url = field->text().trimmed();
        if (url.isEmpty())
            return std::nullopt;
        return url;
    });
    // An address is typed and confirmed at once, as in a browser's address bar.
    QObject::connect(field, &QLineEdit::returnPressed, save, &QPushButton::click);
    co_return co_await answerOf(dialog);
}

QCoro::Task<std::optional<QString>> askLanguage(QWidget *parent, LanguageKind kind, QString current)
{
    const bool subtitles = kind == LanguageKind::Subtitle;
    auto *dialog = new SettingsTextDialog(subtitles ? QStringLiteral("Preferred subtitle language")
                                                    : QStringLiteral("Preferred audio language"),
                                          parent ? parent->window() : nullptr);
    dialog->setObjectName(QStringLiteral("languageDialog"));
    QLineEdit *field = dialog->field();
    field->setText(current);
    field->setPlaceholderText(QStringLiteral("e.g. eng"));
    dialog->addText(QStringLiteral("Enter a 2- or 3-letter language tag like \"eng\", \"fra\", \"spa\". Leave blank for "
                                   "no preference."));
    if (subtitles)
        dialog->addButton(QStringLiteral("Subtitles off"), [] { return QStringLiteral("off"); });
    dialog->addButton(QStringLiteral("No preference"), [] { return QString(); });
    dialog->addButton(QStringLiteral("Cancel"), [] { return std::nullopt; });
    dialog->addButton(QStringLiteral("Save"), [field] { return settings_text::savedLanguage(field->text()); });
    co_return co_await answerOf(dialog);
}

}  // namespace velmora
