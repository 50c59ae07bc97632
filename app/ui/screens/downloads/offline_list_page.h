#pragma once

// The frame the downloads and recordings pages share: their bar, a spinner while the list loads, a
// centred message for a failure, the page's own empty view, and the list, whose buttons go to act(). A
// delete goes there only once the user confirmed it in a dialog that names the entry.

#include "platform/state/watch.h"
#include "ui/router/route_page.h"
#include "ui/screens/downloads/offline_rows.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QStackedLayout;

namespace velmora {

class OfflineListModel;
class OfflineListView;

class OfflineListPage : public QWidget, public RoutePage
{
    Q_OBJECT
public:
    enum class Shown { loading, message, empty, list };

    [[nodiscard]] Shown shown() const;
    [[nodiscard]] QString messageText() const;
    [[nodiscard]] OfflineListModel *model() const { return m_model; }
    [[nodiscard]] OfflineListView *list() const { return m_list; }

protected:
    // The bar shows title; empty is what an empty list shows.
    OfflineListPage(ProviderContainer &container, QWidget *title, QWidget *parent);
    ~OfflineListPage() override;

    void setEmptyView(QWidget *empty);
    // What the delete confirmation says goes with the entry.
    void setRemoveMessage(const QString &message) { m_removeMessage = message; }
    void showLoading();
    void showMessage(const QString &text);
    void showRows(QList<OfflineRow> rows);
    virtual void act(const QString &id, OfflineAction action) = 0;
    void showEvent(QShowEvent *event) override;

    Watch m_watch;

private:
    // Arrow keys and Enter work at once; the focus is taken only from this page, never from elsewhere.
    void focusList();
    static QCoro::Task<> confirmRemove(QPointer<OfflineListPage> self, QString id, QString title);

    QStackedLayout *m_body = nullptr;
    QWidget *m_loading = nullptr;
    QLabel *m_message = nullptr;
    QWidget *m_empty = nullptr;
    OfflineListView *m_list = nullptr;
    OfflineListModel *m_model = nullptr;
    QString m_removeMessage;
};

}  // namespace velmora
