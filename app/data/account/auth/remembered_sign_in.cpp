#include "data/account/auth/remembered_sign_in.h"

#include "data/store/pref_keys.h"

namespace velmora {

QCoro::Task<RememberedSignIn> RememberedSignInNotifier::build(Ref ref)
{
    m_prefs = co_await ref.watchAsync(sharedPrefsProvider);
    co_return RememberedSignIn{m_prefs->getString(prefkeys::authLastEmail.text()).value_or(QString()),
                               m_prefs->getString(prefkeys::authLastName.text()).value_or(QString())};
}

QCoro::Task<> RememberedSignInNotifier::remember(QString email, QString name)
{
    auto self = keepAlive();
    RememberedSignIn remembered = co_await future();
    remembered.email = email;
    m_prefs->setString(prefkeys::authLastEmail.text(), email);
    if (!name.isEmpty()) {
        remembered.name = name;
        m_prefs->setString(prefkeys::authLastName.text(), name);
    }
    m_prefs->sync();
    setData(remembered);
}

const AsyncNotifierProvider<RememberedSignInNotifier> rememberedSignInProvider({.name = "rememberedSignInProvider"});

}  // namespace velmora

VELMORA_INSTANTIATE_ELEMENTS(FUTURE, velmora::RememberedSignIn);
VELMORA_INSTANTIATE_ELEMENTS(ASYNC_NOTIFIER, velmora::RememberedSignInNotifier);
