#include "platform/services.h"

namespace velmora {

const FutureProvider<std::shared_ptr<PrefStore>> sharedPrefsProvider(
    [](Ref) -> QCoro::Task<std::shared_ptr<PrefStore>> {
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

}  // namespace velmora
