#pragma once

// Line-ups already fetched to check a source before it was saved, handed to that source's first load so
// the playlist is not fetched twice. Each is taken once; a later load (a refresh, an edit) fetches again.

#include "data/line_up.h"
#include "data/sources/iptv_provider.h"
#include "platform/state/state.h"

#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace velmora {

class CheckedLineUps
{
public:
    // The line-up that checking source fetched.
    void keep(const IptvProvider &source, LineUp channels);
    // What keep() was given for this source, once, while its playlist address is the same.
    [[nodiscard]] std::optional<LineUp> take(const IptvProvider &source);

private:
    struct Checked
    {
        std::optional<QString> address;
        LineUp channels;
    };
    QHash<QString, Checked> m_byId;
};

extern const Provider<std::shared_ptr<CheckedLineUps>> checkedLineUpsProvider;
VELMORA_DECLARE_ELEMENTS(VALUE, std::shared_ptr<CheckedLineUps>);

}  // namespace velmora
