#pragma once

// The element code of a provider's state type, compiled once for the whole library. A provider's header
// declares it next to the provider,
//     extern const FutureProvider<QList<TonightItem>> tonightProvider;
//     VELMORA_DECLARE_ELEMENTS(FUTURE, QList<TonightItem>);
// and one .cpp of the layer instantiates it with VELMORA_INSTANTIATE_ELEMENTS and the same arguments; every
// other file that watches the provider then calls that code instead of compiling it again. The member bodies
// are outside their classes on purpose: GCC compiles in-class bodies for inlining even under `extern template`.
//
// Kinds: VALUE (Provider, ProviderFamily, and the state of a NotifierProvider), FUTURE (FutureProvider,
// FutureProviderFamily, and the state of an AsyncNotifierProvider), NOTIFIER and ASYNC_NOTIFIER (the
// notifier class itself). A state type is instantiated once per library, however many providers share it.

#include "platform/state/elements.h"

#define VELMORA_DECLARE_ELEMENTS(kind, ...) VELMORA_STATE_##kind##_ELEMENTS(extern, __VA_ARGS__)
#define VELMORA_INSTANTIATE_ELEMENTS(kind, ...) VELMORA_STATE_##kind##_ELEMENTS(, __VA_ARGS__)

#define VELMORA_STATE_VALUE_ELEMENTS(mode, ...)                                                                 \
    mode template class ::velmora::TypedElement<__VA_ARGS__>;                                                   \
    mode template class ::velmora::SyncElement<__VA_ARGS__>;                                                    \
    mode template class ::velmora::Notifier<__VA_ARGS__>

#define VELMORA_STATE_FUTURE_ELEMENTS(mode, ...)                                                                \
    mode template class ::velmora::TypedElement<::velmora::AsyncValue<__VA_ARGS__>>;                           \
    mode template class ::velmora::AsyncElement<__VA_ARGS__>;                                                   \
    mode template class ::velmora::AsyncNotifier<__VA_ARGS__>

#define VELMORA_STATE_NOTIFIER_ELEMENTS(mode, N) mode template class ::velmora::NotifierElement<N>
#define VELMORA_STATE_ASYNC_NOTIFIER_ELEMENTS(mode, N) mode template class ::velmora::AsyncNotifierElement<N>
