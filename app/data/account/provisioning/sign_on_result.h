#pragma once

#include "data/account/auth/app_user.h"

#include <QStringList>

namespace velmora {

// What provisioning made of the account: the user and what went wrong on the way (shown with Retry).
struct SignOnResult
{
    AppUser user;
    QStringList warnings;

    bool operator==(const SignOnResult &) const = default;
};

}  // namespace velmora
