/*
 * Narrows a provider's line-up to the rows of one tab, group and search, and reports the id of the
 * row that is picked. The setters store what they are given and pass through rebuild(), which
 * works out the tab's channels and puts them in m_model; m_filters lays the search over that model
 * and the list shows the result. A row number from the list is therefore a view row and must go
 * through sourceRow() before it is used on m_model. The body shows either the list or one message
 * label, which serves for loading, failure and no match alike.
 */
#include "ui/screens/player/live_guide_sheet.h"

#include "ui/models/channel_filters.h"
#include "ui/models/channel_list_model.h"
#include "ui/models/channel_row_delegate.h"
#include "ui/models/loader_image_source.h"
#include "ui/theme/text_role.h"
#include "ui/theme/theme_tokens.h"
#include "ui/widgets/button_text.h"
#include "ui/widgets/plain_label.h"

#include <QComboBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSet>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace velmora {

namespace {

constexpr LiveGuideTab kTabs[] = {LiveGuideTab::all, LiveGuideTab::favorites, LiveGuideTab::recent,
                                  LiveGuideTab::group};

// Order counts as well as content: a, b against b, a is a difference, because the list shows rows
// in line-up order. Only ids are compared, not names or logos.
bool sameIds(const LineUp &a, const LineUp &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a.idUtf8(i) != b.idUtf8(i))
            return false;
    }
    return true;
}

}  // namespace

LiveGuideSheet::LiveGuideSheet(QString providerName, QString playingId, std::shared_ptr<ImageLoader> images,
                               QWidget *parent)
    : QWidget(parent)
    , m_providerName(std::move(providerName))
    , m_playingId(std::move(playingId))
    , m_images(images ? std::make_unique<LoaderImageSource>(std::move(images)) : nullptr)
    , m_model(new ChannelListModel(this))
    , m_filters(new ChannelFilters(m_model, this))
    , m_subtitle(plainLabel())
    , m_search(new QLineEdit)
    , m_tabs(new QComboBox)
    , m_chips(new QWidget)
    , m_chipRow(new QHBoxLayout(m_chips))
    , m_body(new QStackedLayout)
    , m_message(plainLabel())
    , m_list(new QListView)
{
    setObjectName(QStringLiteral("liveGuideSheet"));
    auto *column = new QVBoxLayout(this);
    column->setSpacing(tokens::space2);

    auto *header = new QHBoxLayout;
    auto *close = new QToolButton;
    close->setText(QStringLiteral("\u2715"));
    close->setToolTip(QStringLiteral("Close"));
    close->setAccessibleName(QStringLiteral("Close"));
    connect(close, &QToolButton::clicked, this, &LiveGuideSheet::closeRequested);
    header->addWidget(close);
    auto *titles = new QVBoxLayout;
    QLabel *title = plainLabel(QStringLiteral("Live Guide"));
    setTextRole(title, TextRole::Title);
    titles->addWidget(title);
    setTextRole(m_subtitle, TextRole::Secondary);
    titles->addWidget(m_subtitle);
    header->addLayout(titles, 1);
    column->addLayout(header);

    auto *controls = new QHBoxLayout;
    m_search->setObjectName(QStringLiteral("liveGuideSearch"));
    m_search->setPlaceholderText(QStringLiteral("Search channels"));
    m_search->setClearButtonEnabled(true);
    controls->addWidget(m_search, 1);
    for (const LiveGuideTab tab : kTabs)
        m_tabs->addItem(liveGuideTabLabel(tab));
    controls->addWidget(m_tabs);
    column->addLayout(controls);
    m_chipRow->setContentsMargins(0, 0, 0, 0);
    m_chipRow->setSpacing(tokens::space2);
    column->addWidget(m_chips);
    // Hidden until setTab() is called with the group tab, the one tab where the chips have an
    // effect.
    m_chips->hide();

    m_list->setObjectName(QStringLiteral("liveGuideList"));
    // The list gets the filtered view, not m_model, so the index.row() values reaching the
    // callbacks below are view rows.
    m_list->setModel(m_filters->view());
    ChannelRowDelegate::Options rows;
    // Looks the programmes up on each call with the current time, so a repaint is enough to move
    // from one programme to the next. Without a guide, or for a channel with no EPG id, the row
    // gets an empty RowGuide.
    rows.guide = [this](const QModelIndex &index) {
        RowGuide guide;
        const std::optional<QString> epgChannelId = m_model->channels().epgChannelId(m_filters->sourceRow(index.row()));
        if (!m_guide || !epgChannelId)
            return guide;
        const QDateTime now = QDateTime::currentDateTime();
        guide.now = m_guide->nowFor(epgChannelId, now);
        guide.next = m_guide->nextFor(epgChannelId, now);
        return guide;
    };
    rows.playing = [this](const QModelIndex &index) {
        return index.data(ChannelListModel::IdRole).toString() == m_playingId;
    };
    m_list->setItemDelegate(new ChannelRowDelegate(m_images.get(), std::move(rows), m_list));
    // Lets the view measure one row and reuse its size, which holds only while the delegate gives
    // each row the same height.
    m_list->setUniformItemSizes(true);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    if (m_images)
        m_images->trackVisibleRows(m_list, ChannelListModel::LogoRole);
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    // The first widget added becomes the current page, so the message is what shows before there
    // is a line-up.
    m_body->addWidget(m_message);
    m_body->addWidget(m_list);
    column->addLayout(m_body, 1);

    connect(m_search, &QLineEdit::textChanged, this, &LiveGuideSheet::setSearch);
    // Connected after the items were added, so filling the menu does not call setTab() on a
    // half-built sheet. The menu index is a position in kTabs; the range test drops the -1 that a
    // combo box reports when nothing is selected.
    connect(m_tabs, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0 && index < int(std::size(kTabs)))
            setTab(kTabs[index]);
    });
    const auto pick = [this](const QModelIndex &index) {
        if (const std::optional<Channel> channel = m_model->channelAt(m_filters->sourceRow(index.row())))
            Q_EMIT picked(channel->id);
    };
    connect(m_list, &QListView::activated, this, pick);
    connect(m_list, &QListView::clicked, this, pick);
    // Starts in the loading state, with the provider's name alone as subtitle.
    setChannels(std::nullopt);
    m_search->installEventFilter(this);
    // The sheet opens on the search field, so typing filters at once.
    setFocusProxy(m_search);
}

// Acts only on Down in the search field, and only while the list is the page shown and has rows.
// The key is then consumed, so the field does not see it. A row that is already current, such as
// the playing channel set by rebuild(), is kept; otherwise the first row becomes current.
bool LiveGuideSheet::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_search && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Down && m_list->isVisible()
        && m_list->model()->rowCount() > 0) {
        if (!m_list->currentIndex().isValid())
            m_list->setCurrentIndex(m_list->model()->index(0, 0));
        m_list->setFocus(Qt::TabFocusReason);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Defined here because m_images is a unique_ptr to a type the header only declares, and deleting
// it needs the full type.
LiveGuideSheet::~LiveGuideSheet() = default;

// Without a line-up only the message and subtitle change; with one, the groups are worked out anew
// and both the chips and the rows follow.
void LiveGuideSheet::setChannels(const std::optional<LineUp> &channels, const QString &error)
{
    if (!channels) {
        m_message->setText(error.isEmpty() ? QStringLiteral("Loading channels\u2026")
                                           : QStringLiteral("Could not load channels: ") + error);
        m_body->setCurrentWidget(m_message);
        m_subtitle->setText(m_providerName);
        return;
    }
    m_visible = *channels;
    m_groups = liveGuideGroups(m_visible);
    rebuildChips();
    rebuild();
}

void LiveGuideSheet::setLists(const QStringList &favorites, const QStringList &recents)
{
    m_favorites = favorites;
    m_recents = recents;
    // The model gets a set, while the lists kept above hold their order and go to
    // liveGuideChannels() for the Favorites and Recent tabs.
    m_model->setFavourites(QSet<QString>(favorites.cbegin(), favorites.cend()));
    rebuild();
}

void LiveGuideSheet::setGuide(const std::optional<EpgIndex> &guide)
{
    m_guide = guide;
    // The row callback reads m_guide when it is called, so a repaint suffices and the rows and the
    // current row stay as they are.
    m_list->viewport()->update();
}

void LiveGuideSheet::setTab(LiveGuideTab tab)
{
    m_tab = tab;
    const int index = int(std::find(std::begin(kTabs), std::end(kTabs), tab) - std::begin(kTabs));
    // Changing the menu emits currentIndexChanged, which calls this method again with the same
    // tab. That inner call finds the index already equal, so it goes no deeper.
    if (m_tabs->currentIndex() != index)
        m_tabs->setCurrentIndex(index);
    m_chips->setVisible(tab == LiveGuideTab::group);
    rebuild();
}

void LiveGuideSheet::chooseGroup(const QString &group)
{
    // Stored first, since rebuildChips() reads it for the checked chip and rebuild() for the rows.
    m_group = group;
    rebuildChips();
    rebuild();
}

void LiveGuideSheet::setSearch(const QString &text)
{
    // A call from code fills the field, whose textChanged comes back here with equal text and
    // stops at this test. Typed text arrives already equal.
    if (m_search->text() != text)
        m_search->setText(text);
    // The query goes in before rebuild(), which counts the rows left in the view.
    m_filters->search().setQuery(text);
    rebuild();
}

void LiveGuideSheet::rebuildChips()
{
    // takeAt() hands over the layout item, but the item does not own its widget, so both are
    // deleted. The trailing stretch has no widget, and deleting null does nothing.
    while (QLayoutItem *item = m_chipRow->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const QString &group : m_groups) {
        auto *chip = new QPushButton(buttonText(group));
        chip->setObjectName(QStringLiteral("liveGuideChip"));
        chip->setCheckable(true);
        // An empty m_group equals no name, so no chip is checked until a group has been chosen.
        chip->setChecked(m_group == group);
        connect(chip, &QPushButton::clicked, this, [this, group] { chooseGroup(group); });
        m_chipRow->addWidget(chip);
    }
    m_chipRow->addStretch();
}

void LiveGuideSheet::rebuild()
{
    // The chosen group is passed on only for the group tab. It stays in m_group while another tab
    // is open and applies again on return.
    const std::optional<QString> group = m_tab == LiveGuideTab::group ? m_group : std::nullopt;
    const LineUp channels = liveGuideChannels(m_tab, m_visible, m_favorites, m_recents, group);
    // The cheap test for shared data comes first, then the id by id comparison. If either finds
    // the same line-up, the model is left untouched.
    if (!channels.isSharedWith(m_model->channels()) && !sameIds(m_model->channels(), channels))
        m_model->setItems(channels);
    // Counted after the search: with 40 channels in the tab and 3 matches, the subtitle ends in "3
    // channels".
    const int shown = m_filters->view()->rowCount();
    m_subtitle->setText(m_providerName + QStringLiteral(" \u00B7 ") + QString::number(shown) + QStringLiteral(" channels"));
    if (shown == 0) {
        m_message->setText(QStringLiteral("No channels match."));
        m_body->setCurrentWidget(m_message);
        return;
    }
    m_body->setCurrentWidget(m_list);
    // Converted once, so the loop compares bytes and needs no QString for each row.
    const QByteArray playing = m_playingId.toUtf8();
    const LineUp &rows = m_model->channels();
    // Makes the playing channel's row current, the first one if the id occurs twice. When the tab
    // or search leaves it out, the current row is not set here.
    for (int row = 0; row < shown; ++row) {
        if (rows.idUtf8(m_filters->sourceRow(row)) == QByteArrayView(playing)) {
            m_list->setCurrentIndex(m_filters->view()->index(row, 0));
            break;
        }
    }
}

QString LiveGuideSheet::subtitleText() const
{
    return m_subtitle->text();
}

// Returns whichever message is showing, so the loading and failure texts come back here too; empty
// while the list is shown.
QString LiveGuideSheet::emptyText() const
{
    return m_body->currentWidget() == m_message ? m_message->text() : QString();
}

// Ids in the order of the view, after tab, group and search.
QStringList LiveGuideSheet::shownIds() const
{
    QStringList ids;
    for (int row = 0; row < m_filters->view()->rowCount(); ++row)
        ids.append(m_model->idAt(m_filters->sourceRow(row)));
    return ids;
}

QStringList LiveGuideSheet::groupChips() const
{
    return m_groups;
}

}  // namespace velmora
