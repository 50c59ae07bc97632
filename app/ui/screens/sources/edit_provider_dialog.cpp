#include "ui/screens/sources/edit_provider_dialog.h"

#include "data/sources/playlist_address.h"
#include "platform/net/redact.h"
#include "ui/screens/sources/source_forms.h"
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
    m_nameProblem = fieldProblemLine(this);
    m_nameProblem->setObjectName(QStringLiteral("editProviderNameProblem"));
    column->addWidget(m_nameProblem);
    if (source.kind == ProviderKind::xtream) {
        m_connections = new QLineEdit(QString::number(source.connectionLimit), this);
        m_connections->setObjectName(QStringLiteral("editProviderConnections"));
        m_connections->setInputMethodHints(Qt::ImhDigitsOnly);
        column->addWidget(plainLabel(QStringLiteral("Connections"), this));
        column->addWidget(m_connections);
        m_connectionsProblem = fieldProblemLine(this);
        m_connectionsProblem->setObjectName(QStringLiteral("editProviderConnectionsProblem"));
        column->addWidget(m_connectionsProblem);
    }
    if (playlistAddressMasked(source)) {
        // The masked address cannot sign in: it is never shown back as a value to keep.
        setMinimumWidth(tokens::dialogWidth);
        m_address = new QLineEdit(this);
        m_address->setObjectName(QStringLiteral("editProviderAddress"));
        m_address->setPlaceholderText(redact(source.m3uUrl.value_or(QString())));
        column->addWidget(plainLabel(QStringLiteral("M3U URL"), this));
        column->addWidget(m_address);
        m_addressProblem = fieldProblemLine(this);
        m_addressProblem->setObjectName(QStringLiteral("editProviderAddressProblem"));
        m_addressProblem->setText(playlistAddressLostText());
        m_addressProblem->show();
        column->addWidget(m_addressProblem);
    }
    // A field's complaint is about what it held: a change takes it away.
    for (QLineEdit *field : {m_name, m_connections, m_address})
        if (field)
            connect(field, &QLineEdit::textEdited, this, [this] { showProblems(false); });
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    auto *save = new QPushButton(QStringLiteral("Save"), this);
    save->setObjectName(QStringLiteral("editProviderSave"));
    // Only the buttons act: Enter in a field must not save.
    cancel->setAutoDefault(false);
    save->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(save, &QPushButton::clicked, this, [this] {
        if (showProblems(true))
            accept();
    });
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(save);
    column->addLayout(buttons);
    m_name->setFocus();
}

QLabel *EditProviderDialog::fieldProblemLine(QWidget *parent)
{
    QLabel *line = plainLabel({}, parent);
    setTextRole(line, TextRole::Error);
    line->setWordWrap(true);
    line->hide();
    return line;
}

bool EditProviderDialog::showProblems(bool check)
{
    const auto show = [](QLabel *line, const std::optional<QString> &problem) {
        if (!line)
            return;
        line->setText(problem.value_or(QString()));
        line->setVisible(problem.has_value());
    };
    const std::optional<QString> name = check ? editNameProblem(m_name->text()) : std::nullopt;
    const std::optional<QString> connections =
        check && m_connections ? editConnectionsProblem(m_connections->text()) : std::nullopt;
    const std::optional<QString> address = check && m_address ? editPlaylistAddressProblem(m_address->text()) : std::nullopt;
    show(m_nameProblem, name);
    show(m_connectionsProblem, connections);
    show(m_addressProblem, address);
    return !name && !connections && !address;
}

QCoro::Task<std::optional<IptvProvider>> EditProviderDialog::ask(QWidget *parent, IptvProvider source)
{
    QPointer<EditProviderDialog> dialog = new EditProviderDialog(source, parent ? parent->window() : nullptr);
    EditProviderDialog *shown = dialog.data();
    std::optional<IptvProvider> edited;
    QObject::connect(shown, &QDialog::accepted, shown, [shown, &edited, &source] {
        const QString name = shown->m_name->text().trimmed();
        // Other kinds have no field: their stored limit goes through the same rule.
        const QString limit = shown->m_connections ? shown->m_connections->text()
                                                   : QString::number(source.connectionLimit);
        edited = source.copyWith(name, parseConnectionsText(limit));
        if (shown->m_address)
            edited->m3uUrl = withDefaultScheme(shown->m_address->text());
    });
    co_await openAndWait(shown);
    co_return edited;
}

}  // namespace velmora
