#pragma once

// Keeps a list model in step with a watched provider: every value is mapped to the model's items and handed
// to model->setItems. While an asynchronous provider loads or has failed the model keeps the rows it has;
// onStatus hears the state, for a state view that shows loading or an error with Retry.
//
//   feedModel(m_watch, profilesProvider, m_tiles, [](const QList<Profile> &p) { return profileTiles(p); });

#include "platform/state/watch.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <type_traits>

namespace velmora {

struct FeedStatus
{
    AsyncStatus status = AsyncStatus::Loading;
    QString error;  // the failure's message in the error state
};

namespace detail {
template<typename T>
struct IsAsyncValue : std::false_type
{
};
template<typename T>
struct IsAsyncValue<AsyncValue<T>> : std::true_type
{
};
}  // namespace detail

template<typename H, typename Model, typename Map>
void feedModel(Watch &watch, const H &provider, Model *model, Map map,
               std::function<void(const FeedStatus &)> onStatus = {})
{
    watch(provider, [guard = QPointer<Model>(model), map = std::move(map), onStatus](const auto &state) {
        if (!guard)
            return;
        using State = std::decay_t<decltype(state)>;
        if constexpr (detail::IsAsyncValue<State>::value) {
            if (const auto *value = state.valueOrNull())
                guard->setItems(map(*value));
            if (onStatus)
                onStatus(FeedStatus{state.status(), state.errorMessage()});
        } else {
            guard->setItems(map(state));
            if (onStatus)
                onStatus(FeedStatus{AsyncStatus::Data, {}});
        }
    });
}

}  // namespace velmora
