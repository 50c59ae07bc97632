/*
 * Shows one page at a time and swaps it when the TV-mode value changes. The watch callback picks
 * the page, showPage disposes of the old one and puts the new one in, and setCovered and dispose
 * are passed on to whatever is shown.
 */
#include "ui/root_screen.h"

#include "ui/screens/library/hub_screen.h"
#include "ui/screens/tv/tv_hub_screen.h"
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
            // A value that arrives again for the same mode keeps the hub that is already there,
            // with its state.
            if (!qobject_cast<TvHubScreen *>(m_layout->currentWidget()))
                showPage(new TvHubScreen(m_watch.container()));
        } else if (!qobject_cast<HubScreen *>(m_layout->currentWidget())) {
            // A result without a value lands here too, so the home hub is the fallback.
            showPage(new HubScreen(m_watch.container()));
        }
    });
}

void RootScreen::showPage(QWidget *page)
{
    while (m_layout->count() > 0) {
        QWidget *old = m_layout->widget(0);
        if (auto *page = dynamic_cast<RoutePage *>(old))
            page->dispose();
        m_layout->removeWidget(old);
        old->deleteLater();
    }
    m_layout->addWidget(page);
    m_layout->setCurrentWidget(page);
    // A hub swapped in while another page lies above would otherwise not learn that it is covered.
    if (auto *routed = dynamic_cast<RoutePage *>(page); routed && m_covered)
        routed->setCovered(true);
}

QWidget *RootScreen::shownPage() const
{
    return m_layout->currentWidget();
}

void RootScreen::setCovered(bool covered)
{
    m_covered = covered;
    if (auto *page = dynamic_cast<RoutePage *>(m_layout->currentWidget()))
        page->setCovered(covered);
}

void RootScreen::dispose()
{
    if (auto *page = dynamic_cast<RoutePage *>(m_layout->currentWidget()))
        page->dispose();
}

QString RootScreen::shownScreen() const
{
    QWidget *current = m_layout->currentWidget();
    return current ? current->objectName() : QString();
}

}  // namespace velmora
