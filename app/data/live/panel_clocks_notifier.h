#pragma once

// The clock of each Xtream panel ("panel_clocks.v1"), by source id, as its account reply last stated it.
// Kept on this device apart from the source's record: every user of the account reply passes it here, and
// a source whose panel's zone is not known yet is asked once a run, in the background, so nothing waits
// for it. A source without a known clock writes its catch-up starts on this computer's clock.

#include "data/live/panel_clock.h"
#include "data/sources/iptv_provider.h"
#include "data/store/store_deps.h"
#include "platform/net/cancel_token.h"
#include "platform/store/store_notifier.h"

#include <QHash>
#include <QJsonObject>
#include <QSet>

namespace velmora {

using PanelClocks = QHash<QString, PanelClock>;

class PanelClocksNotifier : public StoreNotifier<PanelClocks>
{
public:
    // Unreadable entries are dropped: a clock is learnt again from the next reply.
    QCoro::Task<PanelClocks> build(Ref ref);

    // Keeps what an account reply of that source states of its panel's clock; a reply that states
    // nothing leaves the known clock. Never fails: a clock not kept is only learnt again later.
    QCoro::Task<> learn(QString sourceId, QJsonObject accountInfo);
    // Reads the account reply of an Xtream source whose panel's zone is not known, once a run (again after
    // a failure); does nothing for any other source. Never fails.
    QCoro::Task<> askPanel(IptvProvider source);

private:
    QCoro::Task<> persist(PanelClocks clocks) override;
    [[nodiscard]] PrefStore *storage() const override { return m_deps.prefs.get(); }

    StoreDeps m_deps;
    QSet<QString> m_asked;  // sources asked this run, or being asked
    CancelToken m_leaving;
};

extern const AsyncNotifierProvider<PanelClocksNotifier> panelClocksProvider;
VELMORA_DECLARE_ELEMENTS(FUTURE, PanelClocksNotifier::State);
VELMORA_DECLARE_ELEMENTS(ASYNC_NOTIFIER, PanelClocksNotifier);

}  // namespace velmora
