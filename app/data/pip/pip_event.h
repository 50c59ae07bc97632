#pragma once

// What the host reports about its picture-in-picture window.

#include <QMetaType>
#include <QString>

#include <optional>

namespace velmora {

enum class PipEventKind { willStart, didStart, didStop, error };

struct PipEvent
{
    PipEventKind kind = PipEventKind::willStart;
    qint64 positionMs = 0;               // the position reached, for didStop
    std::optional<QString> message;      // the host's message, for error
};

}  // namespace velmora

Q_DECLARE_METATYPE(velmora::PipEvent)
