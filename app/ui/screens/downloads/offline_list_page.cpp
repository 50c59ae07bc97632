/*
 * Stacks a spinner, a message, an empty view and a list under one bar, and keeps one of them
 * current. Subclasses switch between them with showLoading(), showMessage() and showRows(), and
 * receive button presses through act(). Focus follows the view: the page's focus proxy is the list
 * while rows are shown and is cleared otherwise. A subclass has to call setEmptyView() before its
 * first empty showRows().
 */
#include "ui/screens/downloads/offline_list_page.h"

#include "ui/screens/downloads/offline_list_model.h"
#include "ui/screens/downloads/offline_list_view.h"
#include "ui/theme/theme_tokens.h"
#include "ui/widgets/busy_indicator.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/page_bar.h"
#include "ui/widgets/plain_label.h"

#include <QApplication>
#include <QLabel>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace velmora {

using namespace tokens;

OfflineListPage::OfflineListPage(ProviderContainer &container, QWidget *title, QWidget *parent)
    : QWidget(parent)
    , m_watch(container)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *bar = new PageBar(title, this);
    bar->setContentsMargins(space4, space2, space4, space2);
    layout->addWidget(bar);

    auto *body = new QWidget(this);
    m_body = new QStackedLayout(body);
    m_loading = new QWidget(body);
    (new QVBoxLayout(m_loading))->addWidget(new Spinner(pageSpinner, m_loading), 0, Qt::AlignCenter);
    m_message = plainLabel({}, body);
    m_message->setObjectName(QStringLiteral("offlineMessage"));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    m_message->setContentsMargins(space6, space6, space6, space6);
    m_list = new OfflineListView(body);
    m_list->setObjectName(QStringLiteral("offlineList"));
    m_model = new OfflineListModel(m_list);
    m_list->setOfflineModel(m_model);
    // The first widget added to a stacked layout becomes current, so the page starts on the
    // spinner.
    m_body->addWidget(m_loading);
    m_body->addWidget(m_message);
    m_body->addWidget(m_list);
    layout->addWidget(body, 1);
    connect(m_list, &OfflineListView::actionTriggered, this, [this](const QString &id, OfflineAction action) {
        if (action != OfflineAction::remove) {
            act(id, action);
            return;
        }
        // The signal carries only the id, so the title for the question is looked up here; it
        // stays empty if the row has gone.
        QString title;
        for (int row = 0; row < m_model->rowCount(); ++row)
            if (const OfflineRow *found = m_model->rowAt(row); found && found->id == id)
                title = found->title;
        m_watch.runQuietly(confirmRemove(this, id, title));
    });
}

// Static, with its arguments taken by value, because it outlives the signal that started it: the
// coroutine keeps its own copies while the dialog is open, where references would dangle.
QCoro::Task<> OfflineListPage::confirmRemove(QPointer<OfflineListPage> self, QString id, QString title)
{
    // Named values: GCC 12 mis-builds temporaries inside a co_await.
    const ConfirmOptions question{.title = QStringLiteral("Delete “") + title + QStringLiteral("”?"),
                                  .message = self->m_removeMessage,
                                  .confirmLabel = QStringLiteral("Delete"),
                                  .destructive = true};
    const bool confirmed = co_await ConfirmDialog::ask(self.data(), question);
    // The page may have been destroyed while the dialog was open; the QPointer is null then and
    // nothing is deleted.
    if (confirmed && self)
        self->act(id, OfflineAction::remove);
}

OfflineListPage::~OfflineListPage()
{
    // Runs before the QWidget base deletes the child widgets that the watch callbacks write to.
    m_watch.clear();
}

void OfflineListPage::setEmptyView(QWidget *empty)
{
    m_empty = empty;
    m_body->addWidget(empty);
}

void OfflineListPage::showLoading()
{
    // The list is about to be hidden, so focus given to the page must no longer be passed on to
    // it.
    setFocusProxy(nullptr);
    m_body->setCurrentWidget(m_loading);
}

void OfflineListPage::showMessage(const QString &text)
{
    setFocusProxy(nullptr);
    m_message->setText(text);
    m_body->setCurrentWidget(m_message);
}

void OfflineListPage::showRows(QList<OfflineRow> rows)
{
    if (rows.isEmpty()) {
        setFocusProxy(nullptr);
        // Emptying the model as well drops the old current index and lets the view stop its moving
        // bars.
        m_model->setItems({});
        m_body->setCurrentWidget(m_empty);
        return;
    }
    // Has to be read before the switch below, which would make it true every time.
    const bool wasShown = m_body->currentWidget() == m_list;
    m_model->setItems(std::move(rows));
    m_body->setCurrentWidget(m_list);
    // After a model reset no row is current, and the arrow keys and Enter need one to start from.
    // A progress update keeps the index, so the user's row stays.
    if (!m_list->currentIndex().isValid())
        m_list->setCurrentIndex(m_model->index(0));
    if (wasShown)
        return;
    // Later publishes leave the focus where the user put it.
    setFocusProxy(m_list);
    focusList();
}

// Takes the focus if nobody has it, or if this page or one of its descendants does. Called while
// another view is current, it does nothing, so the delayed call from showEvent() does no harm
// during loading.
void OfflineListPage::focusList()
{
    const QWidget *focus = QApplication::focusWidget();
    if (m_body->currentWidget() == m_list && (!focus || focus == this || isAncestorOf(focus)))
        m_list->setFocus(Qt::OtherFocusReason);
}

void OfflineListPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The page shown before hands its focus on (to this page's first control) when it hides, after this.
    QTimer::singleShot(0, this, &OfflineListPage::focusList);
}

OfflineListPage::Shown OfflineListPage::shown() const
{
    QWidget *current = m_body->currentWidget();
    if (current == m_loading)
        return Shown::loading;
    if (current == m_message)
        return Shown::message;
    if (current == m_empty)
        return Shown::empty;
    return Shown::list;
}

// The label keeps its last text when another view takes over, so the text counts only while the
// message is current.
QString OfflineListPage::messageText() const
{
    return m_body->currentWidget() == m_message ? m_message->text() : QString();
}

}  // namespace velmora
