#include "ui/shell/launch_picker.h"

#include "data/profiles/profiles_notifier.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

LaunchPicker::LaunchPicker(ProviderContainer &container, std::function<void()> onPicked, QWidget *parent)
    : QWidget(parent)
    , m_watch(container)
{
    setObjectName(QStringLiteral("LaunchPicker"));
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("Who's watching?"), this);
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("font-size: 24px; font-weight: 600;"));
    layout->addStretch();
    layout->addWidget(title);
    auto *grid = new QWidget(this);
    auto *row = new QHBoxLayout(grid);
    layout->addWidget(grid, 0, Qt::AlignHCenter);
    layout->addStretch();
    m_watch(profilesProvider, [this, row, grid](const AsyncValue<QList<Profile>> &profiles) {
        while (QLayoutItem *item = row->takeAt(0)) {
            if (item->widget())
                item->widget()->deleteLater();
            delete item;
        }
        for (const Profile &profile : profiles.valueOr({})) {
            auto *button = new QPushButton(profile.emoji + QStringLiteral("\n") + profile.name, grid);
            button->setObjectName(QStringLiteral("profile:") + profile.id);
            button->setMinimumSize(120, 120);
            const QString id = profile.id;
            connect(button, &QPushButton::clicked, this, [this, id] {
                m_watch.run(m_watch.notifier(currentProfileIdProvider)->set(id), [](const QString &message) {
                    qWarning("The profile could not be chosen: %s", qPrintable(message));
                });
            });
            row->addWidget(button);
        }
    });
    m_currentId = container.listen(currentProfileIdProvider, [onPicked](const QString *previous, const QString &next) {
        if (previous && *previous != next && onPicked)
            onPicked();
    });
}

}  // namespace velmora
