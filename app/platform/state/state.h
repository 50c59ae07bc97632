#pragma once

// The state container: lazily created providers owned by one ProviderContainer.
//
// One provider of each kind, declared `extern const` in the header of what they provide and defined in its
// .cpp (platform/state/instantiate.h keeps the element code of their state in one place too):
//
//   // A computed value.
//   const Provider<bool> isTvModeProvider([](Ref ref) { return ref.watch(screenSizeProvider).width() >= 1920; });
//
//   // A computed asynchronous value (a family keyed by the source record's identity).
//   const FutureProviderFamily<std::shared_ptr<const IptvProvider>, QList<Channel>> channelsProvider(
//       [](Ref ref, std::shared_ptr<const IptvProvider> source) -> QCoro::Task<QList<Channel>> {
//           co_return co_await loadChannels(*source);
//       });
//
//   // A synchronous notifier: state set by its operations.
//   class CurrentProfileIdNotifier : public Notifier<QString>
//   {
//   public:
//       QString build(Ref ref) { return ref.watch(sharedPrefsProvider).hasValue() ? ... : "default"; }
//       void set(QString id) { setState(std::move(id)); }
//   };
//   const NotifierProvider<CurrentProfileIdNotifier> currentProfileIdProvider;
//
//   // An asynchronous notifier: a coroutine build; operations publish new states.
//   class ProfilesNotifier : public AsyncNotifier<QList<Profile>>
//   {
//   public:
//       QCoro::Task<QList<Profile>> build(Ref ref);          // co_await ref.watchAsync(sharedPrefsProvider) ...
//       QCoro::Task<> remove(QString id);                     // keepAlive(); co_await future(); ...; setData(next);
//   };
//   const AsyncNotifierProvider<ProfilesNotifier> profilesProvider({.name = "profilesProvider"});
//
// Outside builds:
//   ProviderContainer container({sharedPrefsProvider.overrideWithValue(memoryPrefs)});   // tests inject fakes
//   auto profiles = container.read(profilesProvider);          // AsyncValue<QList<Profile>>
//   QList<Profile> list = co_await container.readAsync(profilesProvider);
//   container.notifier(profilesProvider)->remove("p_1");
//   auto subscription = container.listen(profilesProvider, [](const auto *previous, const auto &next) { ... });
//   profiles.when([](const QList<Profile> &list) { ... }, [] { ... }, [](const QString &message) { ... });
// Widgets hold a Watch (platform/state/watch.h) and start operations through Watch::run.
//
// Rules the container keeps:
// - A build runs on first use only. Watching subscribes: a change rebuilds every watcher, transitively,
//   once per change (a diamond rebuilds its bottom once). Elements somebody listens to are rebuilt on the
//   next event-loop turn; the rest on their next read.
// - A rebuild started while an older build still runs wins; the older result is dropped.
// - A build that fails with a transient velmora::Exception is computed again (RetryPolicy: at most 10 times,
//   200 ms x 2^n capped at 6400 ms); a permanent one and ProgrammingError are not. Watchers see the error meanwhile;
//   a synchronous provider's failure also reaches its listeners' error callbacks, on every attempt.
// - Ref::keepAlive() holds an auto-dispose provider while nothing watches it, until the link is closed
//   or the build that asked ends.
// - Auto-dispose elements (ProviderOptions::autoDispose) go once nothing watches or listens to them, on
//   the next event-loop turn, running their onDispose hooks. Destroying the container disposes every
//   element in reverse order of creation.

#include "platform/state/async_value.h"
#include "platform/state/elements.h"
#include "platform/state/instantiate.h"
#include "platform/state/mutation_queue.h"
#include "platform/state/provider_container.h"
#include "platform/state/providers.h"
#include "platform/state/ref.h"
#include "platform/state/retry_policy.h"
#include "platform/state/watch.h"
