#include "ui/shell/launch_picker.h"

#include "data/profiles/profiles_notifier.h"
#include "ui/screens/profiles/profiles_screen.h"

#include <QVBoxLayout>

namespace velmora {

LaunchPicker::LaunchPicker(ProviderContainer &container, std::function<void()> onPicked, QWidget *parent)
    : QWidget(parent)
    , m_screen(new ProfilesScreen(container, false, onPicked, this))
{
    setObjectName(QStringLiteral("LaunchPicker"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_screen);
    m_currentId = container.listen(currentProfileIdProvider, [onPicked](const QString *previous, const QString &next) {
        if (previous && *previous != next && onPicked)
            onPicked();
    });
}

TileGridView *LaunchPicker::grid() const
{
    return m_screen->grid();
}

TileListModel *LaunchPicker::tiles() const
{
    return m_screen->tiles();
}

}  // namespace velmora
