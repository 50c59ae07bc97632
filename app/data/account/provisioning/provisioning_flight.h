#pragma once

// One provisioning run that later callers join instead of starting a second one, so two runs never add
// the same source twice.

#include "data/account/provisioning/sign_on_result.h"

#include <QObject>

#include <exception>
#include <optional>

namespace velmora {

class ProvisioningFlight : public QObject
{
    Q_OBJECT
public:
    bool done = false;
    std::optional<SignOnResult> result;
    std::exception_ptr error;

Q_SIGNALS:
    void finished();
};

}  // namespace velmora
