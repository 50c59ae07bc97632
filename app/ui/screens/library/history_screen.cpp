#include "ui/screens/library/history_screen.h"

#include "data/account/sync/watch_history.h"
#include "data/profiles/profiles_notifier.h"
#include "platform/services.h"
#include "ui/router/opening_focus.h"
#include "ui/screens/library/history_chart_view.h"
#include "ui/screens/library/history_list.h"
#include "ui/theme/text_role.h"
#include "ui/theme/theme_tokens.h"
#include "ui/widgets/busy_indicator.h"
#include "ui/widgets/line_icons.h"
#include "ui/widgets/page_bar.h"
#include "ui/widgets/plain_label.h"
#include "ui/widgets/section_title.h"

#include <QLabel>
#include <QListView>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace velmora {

using namespace tokens;

namespace {

// The page's own: rebuilt after a sign-in or sign-out, a server change and a profile switch; gone with the page.
const FutureProvider<QList<QJsonObject>> historyProvider(
    [](Ref ref) -> QCoro::Task<QList<QJsonObject>> {
        std::shared_ptr<SyncRepo> sync = co_await ref.watchAsync(syncRepoProvider);
        QString profile = ref.watch(currentProfileIdProvider);
        co_return co_await loadWatchHistory(std::move(sync), std::move(profile));
    },
    {.autoDispose = true, .name = "historyProvider"});

}  // namespace

HistoryScreen::HistoryScreen(ProviderContainer &container, QWidget *parent)
    : QWidget(parent)
    , m_watch(container)
{
    setObjectName(QStringLiteral("HistoryScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *bar = new PageBar(new SectionTitle(QStringLiteral("History")), this);
    bar->setContentsMargins(space4, space2, space4, space2);
    auto *reload = new IconButton(LineGlyph::refresh, QStringLiteral("Refresh"), bar);
    reload->setObjectName(QStringLiteral("historyRefresh"));
    connect(reload, &IconButton::clicked, this, &HistoryScreen::refresh);
    bar->addAction(reload);
    layout->addWidget(bar);

    auto *body = new QWidget(this);
    m_body = new QStackedLayout(body);
    m_loading = new QWidget(body);
    auto *loadingLayout = new QVBoxLayout(m_loading);
    loadingLayout->addWidget(new Spinner(pageSpinner, m_loading), 0, Qt::AlignCenter);
    m_error = plainLabel({}, body);
    m_error->setObjectName(QStringLiteral("historyError"));
    m_error->setAlignment(Qt::AlignCenter);
    m_error->setWordWrap(true);
    m_empty = new EmptyState(QStringLiteral(":/assets/empty_states/empty-history.png"), QStringLiteral("No history yet"),
                             QStringLiteral("Play something — events sync to your account when signed in."),
                             body);
    m_empty->setObjectName(QStringLiteral("historyEmpty"));
    m_body->addWidget(m_loading);
    m_body->addWidget(m_error);
    m_body->addWidget(m_empty);
    m_body->addWidget(buildList());
    layout->addWidget(body, 1);
    m_openingFocus = new OpeningFocus(this, [this]() -> QWidget * {
        if (m_body->currentWidget() != m_content || m_model->rowCount() == 0)
            return nullptr;
        m_list->setCurrentIndex(m_model->index(0, 0));
        return m_list;
    });

    m_watch(historyProvider, [this](const AsyncValue<QList<QJsonObject>> &records) { show(records); });
}

HistoryScreen::~HistoryScreen()
{
    m_watch.clear();
}

QWidget *HistoryScreen::buildList()
{
    m_content = new QWidget(this);
    m_content->setObjectName(QStringLiteral("historyContent"));
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_chart = new HistoryChartView(m_content);
    column->addWidget(m_chart);
    m_list = new QListView(m_content);
    m_list->setObjectName(QStringLiteral("historyList"));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setUniformItemSizes(true);
    m_model = new HistoryListModel(m_list);
    m_list->setModel(m_model);
    m_list->setItemDelegate(new HistoryRowDelegate(m_list));
    column->addWidget(m_list, 1);
    return m_content;
}

void HistoryScreen::refresh()
{
    m_watch.container().invalidate(historyProvider);
}

void HistoryScreen::show(const AsyncValue<QList<QJsonObject>> &records)
{
    if (records.isLoading()) {
        m_body->setCurrentWidget(m_loading);
        return;
    }
    if (records.hasError()) {
        m_error->setText(QStringLiteral("Error: ")
                         + records.errorWords({.item = QStringLiteral("your watching history"), .server = {}}));
        m_body->setCurrentWidget(m_error);
        return;
    }
    const QList<QJsonObject> list = records.valueOr({});
    if (list.isEmpty()) {
        m_body->setCurrentWidget(m_empty);
        return;
    }
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(m_watch.value(clockProvider)->nowMs());
    m_chart->setChart(historyChart(list, now), now.date());
    m_model->setRecords(list, now);
    m_body->setCurrentWidget(m_content);
    m_openingFocus->settle();
}

HistoryScreen::Shown HistoryScreen::shown() const
{
    QWidget *current = m_body->currentWidget();
    if (current == m_loading)
        return Shown::loading;
    if (current == m_error)
        return Shown::error;
    if (current == m_empty)
        return Shown::empty;
    return Shown::list;
}

QString HistoryScreen::errorText() const
{
    return m_error->text();
}

}  // namespace velmora
