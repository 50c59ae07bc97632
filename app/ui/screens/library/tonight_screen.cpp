/*
 * Shows a provider's list of upcoming programmes as rows, or a line of text when the list is
 * empty. A state view wraps both and is bound to the provider, so a list that arrives goes through
 * show() into the model; refresh() only invalidates the provider and leaves the rest to that
 * binding. A chosen row comes back as a number, looked up in the model's items for its channel.
 */
#include "ui/screens/library/tonight_screen.h"

#include "ui/router/router.h"
#include "ui/routes.h"
#include "ui/screens/library/library_layout.h"
#include "ui/screens/library/list_page.h"
#include "ui/screens/library/tonight_list.h"
#include "ui/theme/theme_tokens.h"
#include "ui/widgets/section_title.h"
#include "ui/widgets/state_view.h"

#include <QStackedWidget>
#include <QVBoxLayout>

namespace velmora {

using namespace tokens;

TonightScreen::TonightScreen(ProviderContainer &container, QWidget *parent)
    : QWidget(parent)
    , m_watch(container)
{
    setObjectName(QStringLiteral("tonightScreen"));
    QVBoxLayout *layout = listPageColumn(this, new SectionTitle(QStringLiteral("Tonight")),
                                         QStringLiteral("tonightRefresh"), [this] { refresh(); });
    m_content = new QStackedWidget(this);
    m_list = new TonightList(m_content);
    m_model = new TonightListModel(m_list);
    m_list->setModel(m_model);
    // A view does not own its delegate, so the list is made its parent as well.
    m_list->setItemDelegate(new TonightRowDelegate(m_list));
    connect(m_list, &TonightList::rowChosen, this, &TonightScreen::play);
    m_empty = new LibraryEmptyState(QStringLiteral("Nothing scheduled in the next 4 hours."), m_content);
    m_content->addWidget(m_list);
    m_content->addWidget(m_empty);
    m_state = new StateView(m_content, StateView::Skeleton::Spinner, {}, this);
    m_state->setErrorPrefix(QStringLiteral("Error: "));
    m_state->setFailureSubject({.item = QStringLiteral("tonight's programmes"), .server = {}});
    layout->addWidget(m_state, 1);

    // Bound last, because show() needs the model, the list and the empty text to exist.
    m_state->bind(m_watch, tonightProvider, [this](const QList<TonightItem> &items) { show(items); });
}

TonightScreen::~TonightScreen()
{
    m_watch.clear();
}

void TonightScreen::show(const QList<TonightItem> &items)
{
    m_model->setItems(items);
    if (items.isEmpty()) {
        m_content->setCurrentWidget(m_empty);
        return;
    }
    m_content->setCurrentWidget(m_list);
    // A current row that is still valid is kept; otherwise the first one is taken, so the keys
    // have a row to act on once the list has focus.
    if (!m_list->currentIndex().isValid())
        m_list->setCurrentIndex(m_model->index(0, 0));
    m_list->setFocus(Qt::OtherFocusReason);
}

void TonightScreen::refresh()
{
    m_watch.container().invalidate(tonightProvider);
}

void TonightScreen::play(int row)
{
    const QList<TonightItem> &items = m_model->items();
    if (row < 0 || row >= items.size())
        return;
    if (Router *router = Router::of(this))
        router->push(routes::play, items[row].channel);
}

}  // namespace velmora
