#pragma once

// The continue-watching rows the current profile has hidden, by row key, in the order they were hidden
// ("continue_watching_hidden.<profile id>", a JSON array of texts; stays on this machine). Rebuilt on a
// profile switch. Nothing un-hides a key.

#include "platform/store/pref_store.h"
#include "platform/store/store_notifier.h"

#include <QStringList>

#include <memory>
#include <optional>

namespace velmora {

class HiddenContinueNotifier : public StoreNotifier<QStringList>
{
public:
    QCoro::Task<QStringList> build(Ref ref);

    // Stores the key, then publishes it; a failed write reaches the caller and the published keys stay.
    QCoro::Task<> hide(QString rowKey);

    // The keys of a stored entry; anything but an array of texts (or no entry) gives none.
    [[nodiscard]] static QStringList decode(const std::optional<QString> &stored);

private:
    QCoro::Task<> persist(QStringList keys) override;
    [[nodiscard]] PrefStore *storage() const override { return m_prefs.get(); }
    [[nodiscard]] QString key() const;

    std::shared_ptr<PrefStore> m_prefs;
    QString m_pid;
};

extern const AsyncNotifierProvider<HiddenContinueNotifier> hiddenContinueProvider;
VELMORA_DECLARE_ELEMENTS(FUTURE, QStringList);
VELMORA_DECLARE_ELEMENTS(ASYNC_NOTIFIER, HiddenContinueNotifier);

}  // namespace velmora
