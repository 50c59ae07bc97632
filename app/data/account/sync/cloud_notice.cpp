#include "data/account/sync/cloud_notice.h"

#include "platform/state/instantiate.h"

namespace velmora {

void CloudNoticeNotifier::post(const QString &message)
{
    const CloudNotice current = state();
    if (message.isEmpty() || message == current.message)
        return;
    setState({current.serial + 1, message});
}

const NotifierProvider<CloudNoticeNotifier> cloudNoticeProvider({.name = "cloudNoticeProvider"});

VELMORA_INSTANTIATE_ELEMENTS(VALUE, CloudNotice);
VELMORA_INSTANTIATE_ELEMENTS(NOTIFIER, CloudNoticeNotifier);

}  // namespace velmora
