#include "ui/screens/settings/settings_screen.h"

#include "data/profiles/pin_controller.h"
#include "ui/router/opening_focus.h"
#include "ui/screens/settings/about_tab.h"
#include "ui/screens/settings/ai_section.h"
#include "ui/screens/settings/cloud_tab.h"
#include "ui/screens/settings/entry_tabs.h"
#include "ui/screens/settings/playback_tab.h"
#include "ui/screens/settings/plex_tab.h"
#include "ui/screens/settings/security_tab.h"
#include "ui/screens/settings/settings_texts.h"
#include "ui/theme/theme_tokens.h"
#include "ui/widgets/busy_indicator.h"
#include "ui/widgets/page_bar.h"
#include "ui/widgets/plain_label.h"

#include <QLabel>
#include <QStackedLayout>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace velmora {

using namespace tokens;

SettingsScreen::SettingsScreen(ProviderContainer &container, QWidget *parent)
    : QWidget(parent)
    , m_watch(container)
    , m_body(new QStackedLayout)
    , m_loading(new QWidget)
    , m_error(plainLabel())
    , m_tabs(new QTabWidget)
{
    setObjectName(QStringLiteral("settingsScreen"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(space4, space4, space4, 0);
    column->setSpacing(space2);
    column->addWidget(new PageBar(QStringLiteral("Settings"), this));
    auto *spinnerBox = new QVBoxLayout(m_loading);
    spinnerBox->addWidget(new Spinner(pageSpinner, m_loading), 0, Qt::AlignCenter);
    m_error->setObjectName(QStringLiteral("settingsError"));
    m_error->setAlignment(Qt::AlignCenter);
    m_error->setWordWrap(true);
    m_tabs->setObjectName(QStringLiteral("settingsTabs"));
    m_tabs->setProperty("pageTabs", true);
    m_tabs->setDocumentMode(true);
    m_tabs->setUsesScrollButtons(true);
    m_tabs->tabBar()->setExpanding(false);
    m_tabs->tabBar()->setDrawBase(false);
    // The states go in once the layout is in the page: the first one put in a layout without a widget shows
    // as a window of its own for a moment, which takes the main window's activation and the keyboard.
    column->addLayout(m_body, 1);
    m_body->addWidget(m_loading);
    m_body->addWidget(m_error);
    m_body->addWidget(m_tabs);
    m_openingFocus = new OpeningFocus(this, [this]() -> QWidget * {
        return m_body->currentWidget() == m_tabs ? firstTabStop(m_tabs->currentWidget()) : nullptr;
    });
    m_watch(pinControllerProvider,
            [this](const AsyncValue<std::shared_ptr<PinController>> &pins) { showPins(pins); });
}

void SettingsScreen::showPins(const AsyncValue<std::shared_ptr<PinController>> &pins)
{
    if (pins.isLoading()) {
        m_body->setCurrentWidget(m_loading);
        return;
    }
    if (pins.hasError()) {
        m_error->setText(QStringLiteral("Error: ") + pins.errorWords());
        m_body->setCurrentWidget(m_error);
        return;
    }
    if (m_tabs->count() == 0)
        buildTabs();
    m_security->showPins(*pins.valueOrNull());
    m_body->setCurrentWidget(m_tabs);
    m_openingFocus->settle();
}

void SettingsScreen::buildTabs()
{
    ProviderContainer &container = m_watch.container();
    m_security = new SecurityTab(container);
    m_aiPage = new QWidget;
    m_aiPage->setObjectName(QStringLiteral("aiPage"));
    new QVBoxLayout(m_aiPage);
    m_aiPage->layout()->setContentsMargins(0, 0, 0, 0);
    QWidget *const pages[] = {new ProfilesTab(container), new ProvidersTab, new CloudTab(container),
                              new PlexTab(container),    new PlaybackTab(container), m_aiPage,
                              m_security,                new AboutTab(container)};
    for (int i = 0; i < 8; ++i)
        m_tabs->addTab(pages[i], settings_text::kTabs[i]);
    m_aiIndex = m_tabs->indexOf(m_aiPage);
    m_tabs->setCurrentIndex(0);
    // The AI section's state lives only while its tab is shown: a key typed and not saved is gone on return.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == m_aiIndex)
            renewAiSection();
    });
}

void SettingsScreen::renewAiSection()
{
    if (auto *old = m_aiPage->findChild<AiSection *>())
        delete old;
    m_aiPage->layout()->addWidget(new AiSection(m_watch.container(), m_aiPage));
}

}  // namespace velmora
