/*
 * Builds a dialog with one two-line row per server and hands the picked entry back to a waiting
 * coroutine. A click or an activated row runs choose, which stores the row and accepts the dialog;
 * ask listens for that and copies the entry out while the dialog still exists. Rows are added in
 * list order and not sorted, so a row number is also the index of its server.
 */
#include "ui/screens/sources/plex_server_picker.h"

#include "ui/theme/text_role.h"
#include "ui/theme/theme_tokens.h"
#include "ui/widgets/dialog_wait.h"
#include "ui/widgets/plain_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

using namespace tokens;

PlexServerPicker::PlexServerPicker(QList<PlexServerEntry> servers, QWidget *parent)
    : QDialog(parent)
    , m_servers(std::move(servers))
    , m_list(new QListWidget(this))
{
    setObjectName(QStringLiteral("plexServerPicker"));
    setWindowTitle(QStringLiteral("Pick a Plex server"));
    QLabel *title = plainLabel(QStringLiteral("Pick a Plex server"), this);
    setTextRole(title, TextRole::Title);
    m_list->setObjectName(QStringLiteral("plexServerList"));
    for (const PlexServerEntry &server : std::as_const(m_servers)) {
        auto *row = new QWidget;
        auto *texts = new QVBoxLayout(row);
        texts->setContentsMargins(space3, space2, space3, space2);
        texts->setSpacing(0);
        QLabel *name = plainLabel(server.name, row);
        setTextRole(name, TextRole::Strong);
        QLabel *url = plainLabel(server.baseUrl, row);
        setTextRole(url, TextRole::Secondary);
        texts->addWidget(name);
        texts->addWidget(url);
        auto *item = new QListWidgetItem(m_list);
        // The item has no text of its own to give it a height, so it takes the row widget's; both
        // labels must be in the layout by now.
        item->setSizeHint(row->sizeHint());
        m_list->setItemWidget(item, row);
    }
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) { choose(m_list->row(item)); });
    // Keyboard selection arrives as an activation, not a click. Where one click raises both
    // signals, choose stores the same row again.
    connect(m_list, &QListWidget::itemActivated, this, [this](QListWidgetItem *item) { choose(m_list->row(item)); });
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    auto *column = new QVBoxLayout(this);
    column->addWidget(title);
    column->addWidget(m_list);
    column->addLayout(buttons);
}

void PlexServerPicker::choose(int row)
{
    if (row < 0 || row >= m_servers.size())
        return;
    // Must be set before accept, which emits accepted at once: the handler in ask reads it there.
    m_chosen = row;
    accept();
}

QCoro::Task<std::optional<PlexServerEntry>> PlexServerPicker::ask(QWidget *parent, QList<PlexServerEntry> servers)
{
    QPointer<PlexServerPicker> dialog = new PlexServerPicker(std::move(servers), parent ? parent->window() : nullptr);
    PlexServerPicker *shown = dialog.data();
    // Read before the deferred delete takes the dialog.
    std::optional<PlexServerEntry> chosen;
    QObject::connect(shown, &QDialog::accepted, shown, [shown, &chosen] {
        if (shown->m_chosen >= 0)
            chosen = shown->m_servers.at(shown->m_chosen);
    });
    co_await openAndWait(shown);
    co_return chosen;
}

}  // namespace velmora
