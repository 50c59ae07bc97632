#pragma once

// The page of "/" outside television mode: the first-run onboarding while no source exists, the library
// hub when a media server is configured or the account has the library, else the live-TV home, switching
// in place as that changes. It also makes sure provisioning ran once and repairs a missing live-TV source
// once per lifetime.

#include "data/sources/provider_store.h"
#include "platform/state/watch.h"
#include "ui/router/route_page.h"

#include <QPointer>
#include <QWidget>

class QStackedLayout;

namespace velmora {

class HubScreen : public QWidget, public RoutePage
{
    Q_OBJECT
public:
    enum class Shown { loading, error, onboarding, hub, live };

    explicit HubScreen(ProviderContainer &container, QWidget *parent = nullptr);

    [[nodiscard]] Shown shown() const { return m_shown; }
    [[nodiscard]] QWidget *page() const { return m_page; }
    [[nodiscard]] QString errorText() const;

    void setCovered(bool covered) override;
    void dispose() override;

private:
    void rebuild();
    void maybeKickProvision();
    void maybeHealLiveTv(const SourceList &sources);
    void present(Shown shown, const QString &error = {});

    Watch m_watch;
    QStackedLayout *m_layout;
    QPointer<QWidget> m_page;
    Shown m_shown = Shown::loading;
    std::optional<SourceList> m_sources;   // the last list that loaded
    QString m_error;
    bool m_kickScheduled = false;
    bool m_repairScheduled = false;
    bool m_covered = false;
};

}  // namespace velmora
