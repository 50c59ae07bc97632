#pragma once

// The providers of the platform services, so a test container replaces each with a fake in one line:
//   ProviderContainer c({sharedPrefsProvider.overrideWithValue(std::make_shared<MemoryPrefStore>()),
//                        credentialStoreProvider.overrideWithValue(std::make_shared<MemoryCredentialStore>())});

#include "platform/clock.h"
#include "platform/folders.h"
#include "platform/package_info.h"
#include "platform/state/state.h"
#include "platform/store/credential_store.h"
#include "platform/store/keychain_credential_store.h"
#include "platform/store/pref_store.h"
#include "platform/store/settings_pref_store.h"

#include <memory>

namespace velmora {

// The shared handle of the preference store, obtained once and shared by every repository and notifier.
extern const FutureProvider<std::shared_ptr<PrefStore>> sharedPrefsProvider;

extern const Provider<std::shared_ptr<CredentialStore>> credentialStoreProvider;

extern const Provider<std::shared_ptr<Clock>> clockProvider;

extern const Provider<std::shared_ptr<Folders>> foldersProvider;

extern const Provider<PackageInfo> packageInfoProvider;

}  // namespace velmora
