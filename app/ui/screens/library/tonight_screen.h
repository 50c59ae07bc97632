#pragma once

// "/tonight": the programmes starting within the next four hours on the channels with a guide, by start
// time; choosing one plays its channel.

#include "data/guide/tonight_provider.h"
#include "platform/state/watch.h"
#include "ui/router/route_page.h"

#include <QWidget>

class QStackedWidget;

namespace velmora {

class LibraryEmptyState;
class StateView;
class TonightList;
class TonightListModel;

class TonightScreen : public QWidget, public RoutePage
{
    Q_OBJECT
public:
    explicit TonightScreen(ProviderContainer &container, QWidget *parent = nullptr);
    ~TonightScreen() override;

    [[nodiscard]] StateView *state() const { return m_state; }
    [[nodiscard]] TonightList *list() const { return m_list; }
    [[nodiscard]] TonightListModel *model() const { return m_model; }
    [[nodiscard]] LibraryEmptyState *emptyText() const { return m_empty; }

    void refresh();
    void play(int row);

private:
    void show(const QList<TonightItem> &items);

    Watch m_watch;
    StateView *m_state = nullptr;
    QStackedWidget *m_content = nullptr;
    TonightList *m_list = nullptr;
    TonightListModel *m_model = nullptr;
    LibraryEmptyState *m_empty = nullptr;
};

}  // namespace velmora
