#pragma once

// "/providers/manage": the user's own sources with their health, rename / limit edits and removal, the
// capacity of the household's shared live sources and how the Xtream limits add up per server.

#include "data/sources/providers_notifier.h"
#include "platform/state/watch.h"

#include <QWidget>

class QVBoxLayout;

namespace velmora {

class StateView;

class ManageProvidersScreen : public QWidget
{
    Q_OBJECT
public:
    explicit ManageProvidersScreen(ProviderContainer &container, QWidget *parent = nullptr);

    void edit(const QString &id);
    void remove(const QString &id);

    [[nodiscard]] StateView *state() const { return m_state; }

private:
    void show(const SourceList &sources);
    [[nodiscard]] QWidget *tile(const IptvProviderPtr &source);
    [[nodiscard]] QWidget *poolPanel(const SourceList &personal);
    [[nodiscard]] IptvProviderPtr find(const QString &id) const;

    Watch m_watch;
    Watch m_health;  // one subscription per listed source, renewed with the list
    SourceList m_sources;
    StateView *m_state;
    QWidget *m_body;
    QVBoxLayout *m_column;
};

}  // namespace velmora
