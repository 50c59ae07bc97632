/*
 * Adds two profiles through the application's own notifier and sets a PIN on the first, doing
 * nothing when more than one profile exists.
 */
#include "demo_profiles.h"

#include "data/profiles/pin_controller.h"
#include "data/profiles/profiles_notifier.h"

#include <cstdio>

namespace velmora::demo {

QCoro::Task<> seedProfiles(ProviderContainer &container)
{
    if ((co_await container.readAsync(profilesProvider)).size() > 1)
        co_return;
    auto profiles = container.notifier(profilesProvider);
    const Profile kids = co_await profiles->add(QStringLiteral("Kids"), QStringLiteral("🦊"), 0xFFFFD166, QStringLiteral("PG"));
    co_await profiles->add(QStringLiteral("Sam"), QStringLiteral("🎮"), 0xFF8AC2FF, std::nullopt);
    // The PIN controller is looked up by profile id, so the profile has to be added first.
    const auto key = profilePinProvider(kids.id);
    const std::shared_ptr<ProfilePinController> pin = co_await container.readAsync(key);
    co_await pin->set(QString::fromLatin1(kDemoProfilePin));
    std::printf("added the profiles Kids (PIN %s) and Sam\n", kDemoProfilePin);
}

}  // namespace velmora::demo
