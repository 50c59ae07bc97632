#pragma once

// The providers of the platform services, so a test container replaces each with a fake in one line:
//   ProviderContainer c({sharedPrefsProvider.overrideWithValue(std::make_shared<MemoryPrefStore>()),
//                        credentialStoreProvider.overrideWithValue(std::make_shared<MemoryCredentialStore>())});

#include "platform/clock.h"
#include "platform/desktop/file_reveal.h"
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
VELMORA_DECLARE_ELEMENTS(FUTURE, std::shared_ptr<PrefStore>);

extern const Provider<std::shared_ptr<CredentialStore>> credentialStoreProvider;
VELMORA_DECLARE_ELEMENTS(VALUE, std::shared_ptr<CredentialStore>);

extern const Provider<std::shared_ptr<Clock>> clockProvider;
VELMORA_DECLARE_ELEMENTS(VALUE, std::shared_ptr<Clock>);

extern const Provider<std::shared_ptr<Folders>> foldersProvider;
VELMORA_DECLARE_ELEMENTS(VALUE, std::shared_ptr<Folders>);

extern const Provider<PackageInfo> packageInfoProvider;
VELMORA_DECLARE_ELEMENTS(VALUE, PackageInfo);

extern const Provider<std::shared_ptr<FileReveal>> fileRevealProvider;
VELMORA_DECLARE_ELEMENTS(VALUE, std::shared_ptr<FileReveal>);

}  // namespace velmora
