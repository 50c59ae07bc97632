#pragma once

// What the cloud copy could not do and the user should hear of once: a change the account server refused
// for good, or changes waiting for a sign-in. The window shows each new one as a snack bar; the same words
// posted again show nothing.

#include "platform/state/state.h"

#include <QString>

namespace velmora {

struct CloudNotice
{
    quint64 serial = 0;  // 0: nothing said yet
    QString message;

    friend bool operator==(const CloudNotice &, const CloudNotice &) = default;
};

class CloudNoticeNotifier : public Notifier<CloudNotice>
{
public:
    CloudNotice build(Ref) { return {}; }
    void post(const QString &message);
};

extern const NotifierProvider<CloudNoticeNotifier> cloudNoticeProvider;
VELMORA_DECLARE_ELEMENTS(VALUE, CloudNotice);
VELMORA_DECLARE_ELEMENTS(NOTIFIER, CloudNoticeNotifier);

}  // namespace velmora
