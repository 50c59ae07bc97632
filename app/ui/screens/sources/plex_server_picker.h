#pragma once

// "Pick a Plex server": the account's servers in the service's order; a choice closes it with that server.

#include "data/servers/plex_resources.h"

#include <QCoroTask>
#include <QDialog>
#include <QList>

#include <optional>

class QListWidget;

namespace velmora {

class PlexServerPicker : public QDialog
{
    Q_OBJECT
public:
    PlexServerPicker(QList<PlexServerEntry> servers, QWidget *parent = nullptr);

    [[nodiscard]] QListWidget *list() const { return m_list; }
    void choose(int row);

    // None when the dialog was dismissed without a choice.
    [[nodiscard]] static QCoro::Task<std::optional<PlexServerEntry>> ask(QWidget *parent, QList<PlexServerEntry> servers);

private:
    QList<PlexServerEntry> m_servers;
    QListWidget *m_list;
    int m_chosen = -1;
};

}  // namespace velmora
