#include "data/account/auth/server_url.h"

namespace velmora {

bool isAccountServerSet(const QString &url)
{
    return !url.trimmed().isEmpty();
}

ServerUrlChoice chooseServerUrl(const std::optional<QString> &stored, const QString &defaultUrl,
                                const QStringList &retired)
{
    if (!stored)
        return {defaultUrl, false};
    if (!stored->isEmpty() && retired.contains(*stored))   // unset build settings are empty
        return {defaultUrl, true};
    return {*stored, false};
}

}  // namespace velmora
