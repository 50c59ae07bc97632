#include "ui/shell/launch_picker.h"

#include "data/profiles/profiles_notifier.h"
#include "ui/widgets/snack_bar_host.h"
#include "ui/models/model_feed.h"
#include "ui/models/tile_delegate.h"
#include "ui/models/tile_grid_view.h"
#include "ui/models/tile_list_model.h"
#include "ui/router/router.h"
#include "ui/theme/text_role.h"
#include "ui/theme/theme_tokens.h"

#include <QLabel>
#include <QVBoxLayout>

namespace velmora {

namespace {

QList<Tile> profileTiles(const QList<Profile> &profiles)
{
    QList<Tile> tiles;
    for (const Profile &profile : profiles)
        tiles.append(Tile{.id = profile.id, .title = profile.name, .glyph = profile.emoji, .tint = profile.color()});
    return tiles;
}

}  // namespace

LaunchPicker::LaunchPicker(ProviderContainer &container, std::function<void()> onPicked, QWidget *parent)
    : QWidget(parent)
    , m_watch(container)
    , m_tiles(new TileListModel(this))
    , m_grid(new TileGridView(this))
    , m_onPicked(onPicked)
{
    setObjectName(QStringLiteral("LaunchPicker"));
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("Who's watching?"), this);
    title->setAlignment(Qt::AlignCenter);
    setTextRole(title, TextRole::Display);
    layout->addStretch();
    layout->addWidget(title);
    layout->addSpacing(tokens::space6);
    m_grid->setObjectName(QStringLiteral("profileTiles"));
    m_grid->setItemDelegate(new TileDelegate(QSize(tokens::profileTile, tokens::profileTile), nullptr, m_grid));
    m_grid->setModel(m_tiles);
    m_grid->setFitsContent(true);
    m_grid->setSpacing(tokens::space2);
    layout->addWidget(m_grid, 0, Qt::AlignHCenter);
    layout->addStretch();
    connect(m_grid, &TileGridView::tileActivated, this, [this](const QModelIndex &index) {
        choose(index.data(TileListModel::IdRole).toString());
    });
    connect(m_tiles, &QAbstractItemModel::modelReset, m_grid, &QWidget::updateGeometry);
    feedModel(m_watch, profilesProvider, m_tiles, &profileTiles);
    m_currentId = container.listen(currentProfileIdProvider, [onPicked](const QString *previous, const QString &next) {
        if (previous && *previous != next && onPicked)
            onPicked();
    });
}

void LaunchPicker::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    focusIfTopRoute(m_grid);
}

void LaunchPicker::choose(const QString &profileId)
{
    if (profileId.isEmpty())
        return;
    // A failed write leaves the picker up, nothing more to undo here.
    m_watch.run(pick(this, m_watch.container(), profileId), [this](const QString &message) { showSnackBar(this, message); });
}

QCoro::Task<> LaunchPicker::pick(QPointer<LaunchPicker> self, ProviderContainer &container, QString profileId)
{
    const auto notifier = container.notifier(currentProfileIdProvider);
    co_await notifier->set(profileId);
    // Choosing the profile that is already current changes no id, so the pick itself lets the gate pass.
    if (self && self->m_onPicked)
        self->m_onPicked();
}

}  // namespace velmora
