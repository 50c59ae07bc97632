#pragma once

// "/history": the watching events of the signed-in account for the current profile: a seven-day chart,
// then the newest 200 events. Signed out, or with a server that cannot be reached, the empty state.

#include "platform/state/watch.h"
#include "ui/router/route_page.h"

#include <QJsonObject>
#include <QList>
#include <QWidget>

class QLabel;
class QListView;
class QStackedLayout;

namespace velmora {

class HistoryChartView;
class HistoryListModel;
class OpeningFocus;

class HistoryScreen : public QWidget, public RoutePage
{
    Q_OBJECT
public:
    explicit HistoryScreen(ProviderContainer &container, QWidget *parent = nullptr);
    ~HistoryScreen() override;

    enum class Shown { loading, error, empty, list };
    [[nodiscard]] Shown shown() const;
    [[nodiscard]] QString errorText() const;
    [[nodiscard]] HistoryChartView *chart() const { return m_chart; }
    [[nodiscard]] HistoryListModel *model() const { return m_model; }
    [[nodiscard]] QListView *list() const { return m_list; }

    // Loads the events again.
    void refresh();

private:
    void show(const AsyncValue<QList<QJsonObject>> &records);
    [[nodiscard]] QWidget *buildList();

    Watch m_watch;
    QStackedLayout *m_body = nullptr;
    QWidget *m_loading = nullptr;
    QLabel *m_error = nullptr;
    QWidget *m_empty = nullptr;
    QWidget *m_content = nullptr;
    HistoryChartView *m_chart = nullptr;
    QListView *m_list = nullptr;
    HistoryListModel *m_model = nullptr;
    OpeningFocus *m_openingFocus = nullptr;
};

}  // namespace velmora
