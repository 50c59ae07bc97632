/*
 * Keeps the channel list, the search query, the card rows and a failure state in step on one
 * panel. The setters and the search field change the model, the filters or a flag, and those that
 * can alter what is visible end in updateShown, which picks the page and refreshes the count. Once
 * a query filters the list, its row numbers differ from the model's, so view rows pass through
 * sourceRow before the model is asked. User input leaves through the Actions callbacks, and an
 * empty callback is skipped.
 */
#include "ui/screens/live/channel_panel.h"

#include "ui/screens/live/home_cards.h"
#include "ui/screens/live/live_channel_list.h"
#include "ui/theme/text_role.h"
#include "ui/theme/theme_tokens.h"
#include "ui/widgets/plain_label.h"

#include <QCursor>
#include <QHBoxLayout>
#include <QLabel>
#include <QMoveEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>

namespace velmora {

using namespace tokens;

// m_filters is built on m_model and m_view comes from m_filters, so the declaration order of these
// members in the class must stay. The stack is created before buildList and buildFailure, which
// use it as parent. setChannels comes last because updateShown touches nearly all the widgets made
// here.
ChannelPanel::ChannelPanel(ImageSource *images, ChannelRowDelegate::GuideLookup guide, Actions actions, QWidget *parent)
    : QWidget(parent)
    , m_actions(std::move(actions))
    , m_filters(&m_model)
    , m_view(m_filters.view())
{
    setObjectName(QStringLiteral("channelPanel"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(buildSearchRow());
    m_rows = new HomeRows(images, m_actions.play, this);
    layout->addWidget(m_rows);
    m_body = new QStackedWidget(this);
    m_body->addWidget(buildList(images, std::move(guide)));
    m_empty = plainLabel({}, m_body);
    m_empty->setObjectName(QStringLiteral("channelEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setWordWrap(true);
    setTextRole(m_empty, TextRole::Secondary);
    m_body->addWidget(m_empty);
    m_body->addWidget(buildFailure());
    layout->addWidget(m_body, 1);
    m_body->installEventFilter(this);
    wire();
    setChannels({}, CategorySelection::all());
}

QHBoxLayout *ChannelPanel::buildSearchRow()
{
    auto *searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(space4, space3, space4, space2);
    searchRow->setSpacing(space2);
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("channelSearch"));
    m_search->setClearButtonEnabled(true);
    m_quad = new QPushButton(QStringLiteral("Quad view"), this);
    m_quad->setObjectName(QStringLiteral("quadViewButton"));
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("channelCount"));
    setTextRole(m_count, TextRole::Secondary);
    searchRow->addWidget(m_search, 1);
    searchRow->addWidget(m_quad);
    searchRow->addWidget(m_count);
    return searchRow;
}

LiveChannelList *ChannelPanel::buildList(ImageSource *images, ChannelRowDelegate::GuideLookup guide)
{
    m_list = new LiveChannelList(m_body);
    // The delegate is a child of the list, so the pointer captured by the two lambdas below stays
    // valid while the list can call them. Star clicks and tooltips thus use the delegate's own
    // geometry and guide data.
    auto *delegate = new ChannelRowDelegate(images, {.compact = false, .guide = std::move(guide)}, m_list);
    m_list->setItemDelegate(delegate);
    m_list->setModel(m_filters.view());
    m_list->setStarRect([delegate](const QRect &row) { return delegate->starRect(row); });
    m_list->setTooltipText([delegate](const QModelIndex &index) {
        const RowGuide guide = delegate->guideFor(index);
        return buildNowNextTip(guide.now, guide.next);
    });
    return m_list;
}

QWidget *ChannelPanel::buildFailure()
{
    m_failure = new QWidget(m_body);
    auto *failureColumn = new QVBoxLayout(m_failure);
    failureColumn->setContentsMargins(space6, space6, space6, space6);
    failureColumn->setSpacing(space3);
    m_failureText = plainLabel({}, m_failure);
    m_failureText->setObjectName(QStringLiteral("channelFailure"));
    m_failureText->setAlignment(Qt::AlignCenter);
    m_failureText->setWordWrap(true);
    setTextRole(m_failureText, TextRole::Error);
    m_retry = new QPushButton(QStringLiteral("Retry"), m_failure);
    m_retry->setObjectName(QStringLiteral("channelRetry"));
    failureColumn->addStretch();
    failureColumn->addWidget(m_failureText);
    failureColumn->addWidget(m_retry, 0, Qt::AlignCenter);
    failureColumn->addStretch();
    return m_failure;
}

void ChannelPanel::wire()
{
    connect(m_retry, &QPushButton::clicked, this, [this] {
        if (m_actions.retry)
            m_actions.retry();
    });
    // textEdited fires for typing but not for setText, so setQuery does not come back through here
    // and changeQuery hears only of the user's edits.
    connect(m_search, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_filters.search().setQuery(text);
        updateShown();
        if (m_actions.changeQuery)
            m_actions.changeQuery(text);
    });
    connect(m_quad, &QPushButton::clicked, this, [this] {
        QStringList ids;
        // Takes the first four rows as filtered, or fewer: with two channels shown, two ids are
        // passed on.
        for (int row = 0; row < std::min(shownCount(), 4); ++row)
            ids << m_model.idAt(m_filters.sourceRow(row));
        if (m_actions.quadView)
            m_actions.quadView(ids);
    });
    // Builds a slot that turns a view index into a channel and calls the action with it. The inner
    // lambda copies the action, and an index without a channel is dropped.
    const auto forChannel = [this](const std::function<void(const Channel &)> &action) {
        return [this, action](const QModelIndex &index) {
            if (const std::optional<Channel> channel = channelAt(index); channel && action)
                action(*channel);
        };
    };
    connect(m_list, &LiveChannelList::playRequested, this, forChannel(m_actions.play));
    connect(m_list, &LiveChannelList::longPressed, this, forChannel(m_actions.openMini));
    connect(m_list, &LiveChannelList::starClicked, this, forChannel(m_actions.toggleFavourite));
}

std::optional<Channel> ChannelPanel::channelAt(const QModelIndex &viewIndex) const
{
    return viewIndex.isValid() ? m_model.channelAt(m_filters.sourceRow(viewIndex.row())) : std::nullopt;
}

namespace {

// Whether both show the same rows; only what a row paints is compared.
bool sameRows(const LineUp &a, const LineUp &b)
{
    // With equal sizes the loop below can use one index for both lists.
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a.idUtf8(i) != b.idUtf8(i) || a.nameUtf8(i) != b.nameUtf8(i) || a.hasGroup(i) != b.hasGroup(i)
            || a.group(i) != b.group(i) || a.logo(i) != b.logo(i))
            return false;
    }
    return true;
}

}  // namespace

// Replaces the model's items only when the rows differ, which is what keeps the scroll place. The
// texts and the failure flag are renewed either way, since the category may change while the rows
// stay the same, for example from one empty category to another.
void ChannelPanel::setChannels(const LineUp &channels, const CategorySelection &category)
{
    m_failed = false;
    m_category = category;
    m_search->setPlaceholderText(searchHint(category));
    m_empty->setText(emptyListText(category));
    // The list given last time again (the line-up's, kept between displays) needs no look at its channels.
    const bool same = channels.isSharedWith(m_given) || sameRows(m_model.channels(), channels);
    // Stored even when the rows matched, so the same list given again passes the cheap shared
    // test.
    m_given = channels;
    if (!same) {
        m_model.setItems(channels);
        // Gives the keyboard a starting row when none is current. The index comes from the list's
        // own model, so it is the first row after filtering.
        if (m_list->model()->rowCount() > 0 && !m_list->currentIndex().isValid())
            m_list->setCurrentIndex(m_list->model()->index(0, 0));
    }
    updateShown();
}

void ChannelPanel::setFavourites(const QStringList &ids)
{
    m_model.setFavourites(QSet<QString>(ids.begin(), ids.end()));
}

void ChannelPanel::setRows(const HomeRowsData &rows)
{
    // HomeRows::setRows shows or hides itself by its data alone; updateShown must run afterwards
    // to apply the category and query conditions.
    m_rows->setRows(rows);
    m_rowsWanted = !rows.isEmpty();
    updateShown();
}

bool ChannelPanel::eventFilter(QObject *watched, QEvent *event)
{
    // A strip of cards appearing over the list (the first favourite, the first recent) pushes the list
    // down; under a pointer in use the rows stay where they were, so the next click lands on the same
    // channel. A pointer that only rests where the page opened sees the list from its top.
    if (watched == m_body && event->type() == QEvent::Move && m_list->isVisible()) {
        const auto *move = static_cast<QMoveEvent *>(event);
        QWidget *viewport = m_list->viewport();
        // If the body moves from y 60 to y 200, moved is 140 and the scroll value grows by 140, so
        // the rows stay put on the screen. When the strip goes away, moved is negative and the
        // list scrolls back, as far as its range allows.
        if (const int moved = move->pos().y() - move->oldPos().y(); moved != 0 && pointerMovedSinceShown()
            && viewport->rect().contains(viewport->mapFromGlobal(QCursor::pos())))
            m_list->verticalScrollBar()->setValue(m_list->verticalScrollBar()->value() + moved);
    }
    return QWidget::eventFilter(watched, event);
}

void ChannelPanel::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Taken anew at each show, so a pointer used during an earlier visit counts as resting again.
    m_pointerAtShow = QCursor::pos();
    m_pointerMoved = false;
}

// The answer latches: once the pointer has been seen elsewhere it stays true until the next show,
// even if the pointer returns to its first place.
bool ChannelPanel::pointerMovedSinceShown()
{
    if (!m_pointerMoved && m_pointerAtShow && QCursor::pos() != *m_pointerAtShow)
        m_pointerMoved = true;
    return m_pointerMoved;
}

void ChannelPanel::setQuery(const QString &query)
{
    m_search->setText(query);
    // setText does not emit textEdited, so the filter has to be told here.
    m_filters.search().setQuery(query);
    updateShown();
}

void ChannelPanel::refreshGuide()
{
    // A repaint alone leaves the model, the scroll place and the current row untouched.
    m_list->viewport()->update();
}

void ChannelPanel::showFailure(const QString &text)
{
    m_failureText->setText(text);
    // The model is emptied below, so the remembered list must go too. Otherwise a retry that hands
    // over the same shared list would count as unchanged and the panel would stay empty.
    m_given.clear();
    m_model.setItems({});
    m_rowsWanted = false;
    m_failed = true;
    updateShown();
}

QString ChannelPanel::failureText() const
{
    return m_failed ? m_failureText->text() : QString();
}

int ChannelPanel::shownCount() const
{
    return m_view->rowCount();
}

std::optional<Channel> ChannelPanel::shownChannel(int row) const
{
    return channelAt(m_view->index(row, 0));
}

void ChannelPanel::updateShown()
{
    const int shown = shownCount();
    m_count->setText(QString::number(shown));
    m_quad->setEnabled(shown > 0);
    // A failure wins over the rows, and rows win over the empty text. The cast is needed because
    // the list and the label pointers have no common type for the conditional.
    m_body->setCurrentWidget(m_failed ? m_failure : shown > 0 ? static_cast<QWidget *>(m_list) : m_empty);
    // The cards need rows to show, the category for all channels and a query that is blank after
    // trimming; spaces alone do not hide them.
    m_rows->setVisible(m_rowsWanted && m_category.kind == CategoryKind::all && m_search->text().trimmed().isEmpty());
}

}  // namespace velmora
