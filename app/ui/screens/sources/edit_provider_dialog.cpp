#include "ui/screens/sources/edit_provider_dialog.h"

#include "ui/screens/sources/source_forms.h"
#include "ui/theme/text_role.h"
#include "ui/widgets/dialog_wait.h"
#include "ui/widgets/plain_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

EditProviderDialog::EditProviderDialog(const IptvProvider &source, QWidget *parent)
    : QDialog(parent)
    , m_name(new QLineEdit(source.name, this))
{
    setObjectName(QStringLiteral("editProviderDialog"));
    setWindowTitle(QStringLiteral("Edit provider"));
    QLabel *title = plainLabel(QStringLiteral("Edit provider"), this);
    setTextRole(title, TextRole::Title);
    auto *column = new QVBoxLayout(this);
    column->addWidget(title);
    column->addWidget(plainLabel(QStringLiteral("Display name"), this));
    m_name->setObjectName(QStringLiteral("editProviderName"));
    column->addWidget(m_name);
    if (source.kind == ProviderKind::xtream) {
        m_connections = new QLineEdit(QString::number(source.connectionLimit), this);
        m_connections->setObjectName(QStringLiteral("editProviderConnections"));
        m_connections->setInputMethodHints(Qt::ImhDigitsOnly);
        column->addWidget(plainLabel(QStringLiteral("Connections"), this));
        column->addWidget(m_connections);
    }
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    auto *save = new QPushButton(QStringLiteral("Save"), this);
    save->setObjectName(QStringLiteral("editProviderSave"));
    // Only the buttons act: Enter in a field must not save.
    cancel->setAutoDefault(false);
    save->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(save, &QPushButton::clicked, this, &QDialog::accept);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(save);
    column->addLayout(buttons);
    m_name->setFocus();
}

QCoro::Task<std::optional<IptvProvider>> EditProviderDialog::ask(QWidget *parent, IptvProvider source)
{
    QPointer<EditProviderDialog> dialog = new EditProviderDialog(source, parent ? parent->window() : nullptr);
    EditProviderDialog *shown = dialog.data();
    std::optional<IptvProvider> edited;
    QObject::connect(shown, &QDialog::accepted, shown, [shown, &edited, &source] {
        const QString name = shown->m_name->text().trimmed();
        if (name.isEmpty())
            return;
        // Other kinds have no field: their stored limit goes through the same rule.
        const QString limit = shown->m_connections ? shown->m_connections->text()
                                                   : QString::number(source.connectionLimit);
        edited = source.copyWith(name, parseConnectionsText(limit));
    });
    co_await openAndWait(shown);
    co_return edited;
}

}  // namespace velmora
