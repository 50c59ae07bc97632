#include "ui/root_screen.h"

#include "ui/screens/placeholder_screen.h"
#include "ui/theme/theme_mode_controller.h"

namespace velmora {

RootScreen::RootScreen(ProviderContainer &container, QWidget *parent)
    : QWidget(parent)
    , m_watch(container)
    , m_layout(new QStackedLayout(this))
{
    m_watch(isTvModeProvider, [this](const AsyncValue<bool> &tv) {
        if (tv.isLoading()) {
            auto *box = new QWidget;
            box->setObjectName(QStringLiteral("loadingBox"));
            box->setAttribute(Qt::WA_StyledBackground);  // the sheet's #loadingBox
            showPage(box);
        } else if (tv.hasValue() && *tv.valueOrNull()) {
            showPage(new PlaceholderScreen(QStringLiteral("TvHubScreen")));
        } else {
            showPage(new PlaceholderScreen(QStringLiteral("HubScreen")));
        }
    });
}

void RootScreen::showPage(QWidget *page)
{
    while (m_layout->count() > 0) {
        QWidget *old = m_layout->widget(0);
        m_layout->removeWidget(old);
        old->deleteLater();
    }
    m_layout->addWidget(page);
    m_layout->setCurrentWidget(page);
}

QString RootScreen::shownScreen() const
{
    QWidget *current = m_layout->currentWidget();
    return current ? current->objectName() : QString();
}

}  // namespace velmora
