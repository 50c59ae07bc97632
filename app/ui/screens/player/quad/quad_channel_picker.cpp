#include "ui/screens/player/quad/quad_channel_picker.h"

#include "ui/models/channel_filters.h"
#include "ui/models/channel_list_model.h"
#include "ui/models/channel_row_delegate.h"
#include "ui/models/loader_image_source.h"
#include "ui/widgets/line_icons.h"
#include "ui/screens/player/quad/quad_slot_selector.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/text_role.h"
#include "ui/theme/quad_tokens.h"
#include "ui/theme/theme_tokens.h"
#include "ui/widgets/bottom_sheet.h"
#include "ui/widgets/button_text.h"
#include "ui/widgets/plain_label.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora {

QCoro::Task<std::optional<QStringList>> showQuadChannelPicker(QWidget *anchor, LineUp channels, QStringList ids,
                                                              std::shared_ptr<ImageLoader> images)
{
    auto *content = new QuadChannelPickerSheet(std::move(channels), ids, std::move(images));
    BottomSheet *sheet = BottomSheet::open(anchor, content, {.heightFraction = QuadChannelPickerSheet::kHeightFraction,
                                                             .maxHeightFraction = QuadChannelPickerSheet::kHeightFraction,
                                                             .maxWidth = tokens::quadPickerWidth});
    QObject::connect(content, &QuadChannelPickerSheet::started, sheet,
                     [sheet](const QStringList &chosen) { sheet->close(chosen); });
    QObject::connect(content, &QuadChannelPickerSheet::closeRequested, sheet, &BottomSheet::dismiss);
    content->searchField()->setFocus(Qt::PopupFocusReason);
    const QVariant result = co_await sheet->result();
    if (!result.isValid())
        co_return std::nullopt;
    co_return result.toStringList();
}

QuadChannelPickerSheet::QuadChannelPickerSheet(LineUp channels, const QStringList &ids,
                                               std::shared_ptr<ImageLoader> images, QWidget *parent)
    : QWidget(parent)
    , m_channels(std::move(channels))
    , m_picks(ids)
    , m_images(images ? std::make_unique<LoaderImageSource>(std::move(images)) : nullptr)
    , m_model(new ChannelListModel(this))
    , m_filters(new ChannelFilters(m_model, this))
    , m_slots(new QuadSlotSelector)
    , m_search(new QLineEdit)
    , m_languages(new QComboBox)
    , m_groupBox(new QComboBox)
    , m_body(new QStackedLayout)
    , m_message(plainLabel(QStringLiteral("No channels match.")))
    , m_list(new QListView)
    , m_footer(plainLabel())
    , m_start(new QPushButton(QStringLiteral("Start Quad View")))
{
    setObjectName(QStringLiteral("quadPickerSheet"));
    m_byId = LineUpIds(m_channels, LineUpIds::Repeated::last);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(tokens::space4, tokens::space3, tokens::space4, tokens::space3);
    column->setSpacing(tokens::space3);
    buildHeader();
    column->addWidget(m_slots);
    buildFilters();

    m_list->setObjectName(QStringLiteral("quadPickerList"));
    m_list->setModel(m_filters->view());
    ChannelRowDelegate::Options rows;
    rows.mark = [this](const QModelIndex &index) {
        const int slot = m_picks.slotOf(index.data(ChannelListModel::IdRole).toString());
        if (slot >= 0)
            return RowMark{QStringLiteral("\u2713 ") + QString::number(slot + 1), true};
        return RowMark{QStringLiteral("Slot ") + QString::number(m_picks.current() + 1), false};
    };
    m_list->setItemDelegate(new ChannelRowDelegate(m_images.get(), std::move(rows), m_list));
    m_list->setUniformItemSizes(true);
    if (m_images)
        m_images->trackVisibleRows(m_list, ChannelListModel::LogoRole);
    const auto pickRow = [this](const QModelIndex &index) {
        if (const std::optional<Channel> channel = m_model->channelAt(m_filters->sourceRow(index.row())))
            pick(*channel);
    };
    connect(m_list, &QListView::activated, this, pickRow);
    connect(m_list, &QListView::clicked, this, pickRow);
    m_message->setObjectName(QStringLiteral("quadPickerEmpty"));
    m_message->setAlignment(Qt::AlignCenter);
    setTextRole(m_message, TextRole::Secondary);
    m_body->addWidget(m_list);
    m_body->addWidget(m_message);
    column->addLayout(m_body, 1);

    auto *footer = new QHBoxLayout;
    m_footer->setObjectName(QStringLiteral("quadPickerCount"));
    footer->addWidget(m_footer, 1);
    m_start->setObjectName(QStringLiteral("quadPickerStart"));
    m_start->setIcon(playerIcon(LineGlyph::play, activeTheme().scheme.onPrimary));
    connect(m_start, &QPushButton::clicked, this, [this] { Q_EMIT started(m_picks.ids()); });
    footer->addWidget(m_start);
    column->addLayout(footer);

    connect(m_slots, &QuadSlotSelector::slotChosen, this, [this](int slot) {
        m_picks.setCurrent(slot);
        showPicks();
    });
    connect(m_slots, &QuadSlotSelector::removeRequested, this, &QuadChannelPickerSheet::removeAt);
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_filters->search().setQuery(text);
        showRows();
    });
    setLanguage(QString());
    showPicks();
}

QuadChannelPickerSheet::~QuadChannelPickerSheet()
{
    // The list paints through the image source: it goes first.
    delete m_list;
}

void QuadChannelPickerSheet::buildHeader()
{
    auto *header = new QHBoxLayout;
    QLabel *glyph = plainLabel(QStringLiteral("\u229E"));
    setTextRole(glyph, TextRole::Icon);
    header->addWidget(glyph);
    QLabel *title = plainLabel(QStringLiteral("Choose Quad View channels"));
    setTextRole(title, TextRole::Title);
    header->addWidget(title, 1);
    m_clear = new QPushButton(QStringLiteral("Clear"));
    m_clear->setObjectName(QStringLiteral("quadPickerClear"));
    connect(m_clear, &QPushButton::clicked, this, &QuadChannelPickerSheet::clear);
    header->addWidget(m_clear);
    auto *close = new QToolButton;
    close->setObjectName(QStringLiteral("quadPickerClose"));
    close->setText(QStringLiteral("\u2715"));
    close->setToolTip(QStringLiteral("Close"));
    close->setAccessibleName(QStringLiteral("Close"));
    connect(close, &QToolButton::clicked, this, &QuadChannelPickerSheet::closeRequested);
    header->addWidget(close);
    static_cast<QVBoxLayout *>(layout())->addLayout(header);
}

void QuadChannelPickerSheet::buildFilters()
{
    auto *column = static_cast<QVBoxLayout *>(layout());
    m_search->setObjectName(QStringLiteral("quadPickerSearch"));
    m_search->setPlaceholderText(QStringLiteral("Search channels"));
    m_search->setClearButtonEnabled(true);
    m_search->addAction(playerIcon(LineGlyph::search, AppColors::of(this).secondaryText), QLineEdit::LeadingPosition);
    column->addWidget(m_search);

    auto *filters = new QHBoxLayout;
    m_languages->setObjectName(QStringLiteral("quadPickerLanguage"));
    m_languages->addItem(QStringLiteral("All languages"), QString());
    for (const LanguageCount &entry : quadLanguageCounts(m_channels))
        m_languages->addItem(QStringLiteral("%1 (%2)").arg(entry.lang.name, QString::number(entry.count)), entry.lang.code);
    m_groupBox->setObjectName(QStringLiteral("quadPickerGroup"));
    filters->addWidget(m_languages, 1);
    filters->addWidget(m_groupBox, 1);
    column->addLayout(filters);
    connect(m_languages, &QComboBox::activated, this,
            [this](int index) { setLanguage(m_languages->itemData(index).toString()); });
    connect(m_groupBox, &QComboBox::activated, this,
            [this](int index) { setGroup(m_groupBox->itemData(index).toString()); });
}

void QuadChannelPickerSheet::pick(const Channel &channel)
{
    m_picks.pick(channel.id);
    showPicks();
}

void QuadChannelPickerSheet::removeAt(int slot)
{
    m_picks.removeAt(slot);
    showPicks();
}

void QuadChannelPickerSheet::clear()
{
    m_picks.clear();
    showPicks();
}

void QuadChannelPickerSheet::setLanguage(const QString &code)
{
    m_language = code;
    m_groups = quadGroups(m_channels, m_language);
    if (!m_group.isEmpty() && !m_groups.contains(m_group))
        m_group.clear();
    fillGroups();
    m_languages->setCurrentIndex(std::max(0, m_languages->findData(m_language)));
    refilter();
}

void QuadChannelPickerSheet::setGroup(const QString &group)
{
    m_group = group;
    refilter();
}

void QuadChannelPickerSheet::fillGroups()
{
    m_groupBox->clear();
    m_groupBox->addItem(QStringLiteral("All groups"), QString());
    for (const QString &group : m_groups)
        m_groupBox->addItem(group, group);
    m_groupBox->setCurrentIndex(std::max(0, m_groupBox->findData(m_group)));
}

void QuadChannelPickerSheet::refilter()
{
    m_model->setItems(quadLanguageAndGroup(m_channels, m_language, m_group));
    showRows();
}

void QuadChannelPickerSheet::showRows()
{
    m_body->setCurrentWidget(m_filters->view()->rowCount() > 0 ? static_cast<QWidget *>(m_list) : m_message);
}

void QuadChannelPickerSheet::showPicks()
{
    QStringList names;
    for (const QString &id : m_picks.ids()) {
        const qsizetype row = id.isEmpty() ? -1 : m_byId.indexOf(id);
        names << (row >= 0 ? m_channels.name(row) : QString());
    }
    m_slots->show(names, m_picks.current());
    const int chosen = m_picks.chosenCount();
    m_footer->setText(QStringLiteral("%1 of 4 selected").arg(chosen));
    m_start->setEnabled(chosen >= 1);
    m_list->viewport()->update();
}

QStringList QuadChannelPickerSheet::shownIds() const
{
    QStringList ids;
    for (int row = 0; row < m_filters->view()->rowCount(); ++row)
        if (const std::optional<Channel> channel = m_model->channelAt(m_filters->sourceRow(row)))
            ids.append(channel->id);
    return ids;
}

QString QuadChannelPickerSheet::footerText() const
{
    return m_footer->text();
}

QString QuadChannelPickerSheet::emptyText() const
{
    return m_body->currentWidget() == m_message ? m_message->text() : QString();
}

}  // namespace velmora
