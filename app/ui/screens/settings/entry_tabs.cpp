/*
 * Builds two small settings tabs out of the shared list and tile widgets. ProfilesTab watches two
 * providers: the current profile fills the tile's title and avatar, while the list of profiles
 * fills its subtitle, so the row follows later changes without being rebuilt. ProvidersTab shows
 * fixed text and watches nothing. In both, a press on the tile goes through pushOnPress to a
 * route.
 */
#include "ui/screens/settings/entry_tabs.h"

#include "data/profiles/profiles_notifier.h"
#include "ui/router/router.h"
#include "ui/routes.h"
#include "ui/screens/settings/settings_texts.h"
#include "ui/screens/settings/settings_tile.h"
#include "ui/theme/sheet_text.h"
#include "ui/theme/text_role.h"
#include "ui/theme/theme_tokens.h"
#include "ui/widgets/plain_label.h"

#include <QLabel>
#include <QVBoxLayout>

namespace velmora {

using namespace tokens;

namespace {

// Gives the tab a list that reaches its edges. The layout's constructor installs the layout on the
// tab, and a widget takes just one, so call this once per tab.
SettingsList *listIn(QWidget *tab)
{
    auto *list = new SettingsList(tab);
    auto *column = new QVBoxLayout(tab);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(list);
    return list;
}


}  // namespace

ProfilesTab::ProfilesTab(ProviderContainer &container, QWidget *parent)
    : QWidget(parent)
    , m_watch(container)
{
    setObjectName(QStringLiteral("profilesTab"));
    SettingsList *list = listIn(this);
    m_tile = list->addTile({});
    m_tile->setObjectName(QStringLiteral("profileTile"));
    m_avatar = plainLabel();
    m_avatar->setObjectName(QStringLiteral("settingsAvatar"));
    m_avatar->setAlignment(Qt::AlignCenter);
    m_avatar->setFixedSize(rowAvatar, rowAvatar);
    m_tile->setLeading(m_avatar);
    pushOnPress(m_tile, routes::profiles);
    // The watches are set up after the tile and the avatar exist, because their callbacks write to
    // both. The tile was added with an empty title, which this callback fills.
    m_watch(currentProfileProvider, [this](const Profile &profile) {
        m_tile->setTitle(profile.name);
        m_avatar->setText(profile.emoji);
        // The profile's own colour, as the profile picker paints it.
        m_avatar->setStyleSheet(QStringLiteral("background: %1; border-radius: %2px;")
                                    .arg(css(withOpacity(profile.color(), 0.7)))
                                    .arg(roundRadius(rowAvatar)));
    });
    m_watch(profilesProvider,
            [this](const AsyncValue<QList<Profile>> &profiles) { m_tile->setSubtitle(settings_text::profilesSubtitle(profiles)); });
}

ProvidersTab::ProvidersTab(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("providersTab"));
    SettingsTile *tile = listIn(this)->addTile(QStringLiteral("Manage providers"), QStringLiteral("Rename, edit and remove your sources"));
    tile->setObjectName(QStringLiteral("manageProvidersTile"));
    pushOnPress(tile, routes::manageProviders);
}

}  // namespace velmora
