#pragma once

// "/settings": eight tabs over the stores (profiles, providers, the cloud account, Plex, playback, AI, the
// app PIN, about). The page keeps no data of its own: every tile shows a provider and every control calls
// its notifier or opens another page. The body waits for the PIN controller.

#include "platform/state/watch.h"

#include <QWidget>

#include <memory>

class QLabel;
class QStackedLayout;
class QTabWidget;

namespace velmora {

class AiSection;
class OpeningFocus;
class PinController;
class SecurityTab;

class SettingsScreen : public QWidget
{
    Q_OBJECT
public:
    explicit SettingsScreen(ProviderContainer &container, QWidget *parent = nullptr);

    [[nodiscard]] QTabWidget *tabs() const { return m_tabs; }
    // The tab's page once the body shows; nullptr before.
    template<typename Tab>
    [[nodiscard]] Tab *tab() const
    {
        return findChild<Tab *>();
    }
    [[nodiscard]] QLabel *errorText() const { return m_error; }

private:
    void showPins(const AsyncValue<std::shared_ptr<PinController>> &pins);
    void buildTabs();
    void renewAiSection();

    Watch m_watch;
    QStackedLayout *m_body;
    QWidget *m_loading;
    QLabel *m_error;
    QTabWidget *m_tabs;
    OpeningFocus *m_openingFocus = nullptr;
    QWidget *m_aiPage = nullptr;
    SecurityTab *m_security = nullptr;
    int m_aiIndex = -1;
};

}  // namespace velmora
