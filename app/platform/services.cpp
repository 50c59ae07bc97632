/*
 * Builds each platform service on its own: no builder uses its Ref, so none of these providers is
 * rebuilt because another changed. The stores are handed out as their base types, which lets an
 * override supply a different class.
 */
#include "platform/services.h"

namespace velmora {

const FutureProvider<std::shared_ptr<PrefStore>> sharedPrefsProvider(
    [](Ref) -> QCoro::Task<std::shared_ptr<PrefStore>> {
        // Nothing is awaited, so the store is made within the build itself, though readers still
        // get it as an asynchronous value.
        co_return std::static_pointer_cast<PrefStore>(std::make_shared<SettingsPrefStore>());
    },
    {.name = "sharedPrefsProvider"});

const Provider<std::shared_ptr<CredentialStore>> credentialStoreProvider(
    [](Ref) { return std::static_pointer_cast<CredentialStore>(std::make_shared<KeychainCredentialStore>()); },
    {.name = "credentialStoreProvider"});

const Provider<std::shared_ptr<Clock>> clockProvider([](Ref) { return Clock::system(); },
                                                     {.name = "clockProvider"});

const Provider<std::shared_ptr<Folders>> foldersProvider([](Ref) { return Folders::system(); },
                                                         {.name = "foldersProvider"});

const Provider<PackageInfo> packageInfoProvider([](Ref) { return PackageInfo::current(); },
                                                {.name = "packageInfoProvider"});

const Provider<std::shared_ptr<FileReveal>> fileRevealProvider([](Ref) { return FileReveal::system(); },
                                                               {.name = "fileRevealProvider"});

// FUTURE goes with the asynchronous provider and VALUE with the others. Each line has its
// VELMORA_DECLARE_ELEMENTS partner in the header, and a new provider takes one of both.
VELMORA_INSTANTIATE_ELEMENTS(FUTURE, std::shared_ptr<PrefStore>);
VELMORA_INSTANTIATE_ELEMENTS(VALUE, std::shared_ptr<CredentialStore>);
VELMORA_INSTANTIATE_ELEMENTS(VALUE, std::shared_ptr<Clock>);
VELMORA_INSTANTIATE_ELEMENTS(VALUE, std::shared_ptr<Folders>);
VELMORA_INSTANTIATE_ELEMENTS(VALUE, PackageInfo);
VELMORA_INSTANTIATE_ELEMENTS(VALUE, std::shared_ptr<FileReveal>);

}  // namespace velmora
