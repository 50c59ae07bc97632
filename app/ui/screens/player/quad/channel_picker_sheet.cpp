#include "ui/screens/player/quad/channel_picker_sheet.h"

#include "data/favorites/favorites_notifier.h"
#include "platform/net/redact.h"
#include "ui/models/channel_filters.h"
#include "ui/models/channel_list_model.h"
#include "ui/models/channel_row_delegate.h"
#include "ui/models/loader_image_source.h"
#include "ui/widgets/line_icons.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/text_role.h"
#include "ui/theme/theme_tokens.h"
#include "ui/widgets/bottom_sheet.h"
#include "ui/widgets/plain_label.h"
#include "ui/widgets/snack_bar_host.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QListView>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace velmora {

QCoro::Task<std::optional<Channel>> showChannelPicker(QWidget *anchor, LineUp channels,
                                                      std::shared_ptr<ImageLoader> images, ProviderContainer *favourites)
{
    auto *content = new ChannelPickerSheet(channels, std::move(images), favourites);
    BottomSheet *sheet = BottomSheet::open(anchor, content, {.heightFraction = ChannelPickerSheet::kHeightFraction,
                                                             .maxHeightFraction = ChannelPickerSheet::kHeightFraction});
    QObject::connect(content, &ChannelPickerSheet::picked, sheet,
                     [sheet](const Channel &channel) { sheet->close(channel.id); });
    content->searchField()->setFocus(Qt::PopupFocusReason);
    const QVariant result = co_await sheet->result();
    if (!result.isValid())
        co_return std::nullopt;
    co_return LineUpIds(channels).find(result.toString());
}

ChannelPickerSheet::ChannelPickerSheet(LineUp channels, std::shared_ptr<ImageLoader> images,
                                       ProviderContainer *favourites, QWidget *parent)
    : QWidget(parent)
    , m_images(images ? std::make_unique<LoaderImageSource>(std::move(images)) : nullptr)
    , m_model(new ChannelListModel(this))
    , m_filters(new ChannelFilters(m_model, this))
    , m_search(new QLineEdit)
    , m_body(new QStackedLayout)
    , m_message(plainLabel(QStringLiteral("No channels match.")))
    , m_list(new QListView)
    , m_delegate(new ChannelRowDelegate(m_images.get(), m_list))
{
    setObjectName(QStringLiteral("channelPickerSheet"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(tokens::space4, tokens::space3, tokens::space4, tokens::space3);
    column->setSpacing(tokens::space3);
    m_search->setObjectName(QStringLiteral("channelPickerSearch"));
    m_search->setPlaceholderText(QStringLiteral("Search channels"));
    m_search->setClearButtonEnabled(true);
    m_search->addAction(playerIcon(LineGlyph::search, AppColors::of(this).secondaryText), QLineEdit::LeadingPosition);
    column->addWidget(m_search);

    m_model->setItems(std::move(channels));
    m_list->setObjectName(QStringLiteral("channelPickerList"));
    m_list->setModel(m_filters->view());
    m_list->setItemDelegate(m_delegate);
    m_list->setUniformItemSizes(true);
    if (m_images)
        m_images->trackVisibleRows(m_list, ChannelListModel::LogoRole);
    const auto pick = [this](const QModelIndex &index) {
        if (const std::optional<Channel> channel = m_model->channelAt(m_filters->sourceRow(index.row())))
            Q_EMIT picked(*channel);
    };
    connect(m_list, &QListView::activated, this, pick);
    connect(m_list, &QListView::clicked, this, pick);
    m_message->setAlignment(Qt::AlignCenter);
    setTextRole(m_message, TextRole::Secondary);
    m_body->addWidget(m_list);
    m_body->addWidget(m_message);
    column->addLayout(m_body, 1);
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_filters->search().setQuery(text);
        m_body->setCurrentWidget(m_filters->view()->rowCount() > 0 ? static_cast<QWidget *>(m_list) : m_message);
    });
    m_body->setCurrentWidget(m_model->rowCount() > 0 ? static_cast<QWidget *>(m_list) : m_message);
    if (favourites)
        watchFavourites(*favourites);
}

void ChannelPickerSheet::watchFavourites(ProviderContainer &container)
{
    m_watch = std::make_unique<Watch>(container);
    (*m_watch)(favoritesProvider, [this](const AsyncValue<QStringList> &ids) {
        const QStringList list = ids.valueOr({});
        m_model->setFavourites(QSet<QString>(list.begin(), list.end()));
    });
    m_list->viewport()->installEventFilter(this);
}

bool ChannelPickerSheet::eventFilter(QObject *watched, QEvent *event)
{
    // A click on a row's star toggles the favourite and leaves the sheet open; the release is kept from the
    // list, so the click picks nothing.
    // The type comes first: the list's viewport sends events while the list is being destroyed, when asking the
    // list for its viewport is no longer safe.
    if (event->type() == QEvent::MouseButtonRelease && m_watch && watched == m_list->viewport()) {
        const QPoint at = static_cast<QMouseEvent *>(event)->position().toPoint();
        const QModelIndex index = m_list->indexAt(at);
        if (index.isValid() && m_delegate->starRect(m_list->visualRect(index)).contains(at)) {
            if (const std::optional<Channel> channel = m_model->channelAt(m_filters->sourceRow(index.row())))
                m_watch->run(m_watch->notifier(favoritesProvider)->toggle(channel->id),
                             [this](const QString &why) { showSnackBar(this, redact(why)); });
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

ChannelPickerSheet::~ChannelPickerSheet()
{
    // The list paints through the image source: it goes first.
    delete m_list;
}

QStringList ChannelPickerSheet::shownIds() const
{
    QStringList ids;
    for (int row = 0; row < m_filters->view()->rowCount(); ++row)
        if (const std::optional<Channel> channel = m_model->channelAt(m_filters->sourceRow(row)))
            ids.append(channel->id);
    return ids;
}

QString ChannelPickerSheet::emptyText() const
{
    return m_body->currentWidget() == m_message ? m_message->text() : QString();
}

}  // namespace velmora
