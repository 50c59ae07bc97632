#pragma once

// The e-mail address and name of the last account that signed in on this device ("auth.last_email",
// "auth.last_name"), which the sign-in page offers again.

#include "platform/services.h"
#include "platform/state/state.h"

#include <QString>

namespace velmora {

struct RememberedSignIn
{
    QString email;
    QString name;

    bool operator==(const RememberedSignIn &) const = default;
};

class RememberedSignInNotifier : public AsyncNotifier<RememberedSignIn>
{
public:
    QCoro::Task<RememberedSignIn> build(Ref ref);
    // Remembers the account that signed in; an empty name keeps the one remembered before.
    QCoro::Task<> remember(QString email, QString name);

private:
    std::shared_ptr<PrefStore> m_prefs;
};

extern const AsyncNotifierProvider<RememberedSignInNotifier> rememberedSignInProvider;
VELMORA_DECLARE_ELEMENTS(FUTURE, RememberedSignIn);
VELMORA_DECLARE_ELEMENTS(ASYNC_NOTIFIER, RememberedSignInNotifier);

}  // namespace velmora
