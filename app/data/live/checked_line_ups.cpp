/*
 * Holds line-ups in memory by source id, from keep() until the one take() that removes them, each
 * with the address its source had then.
 */
#include "data/live/checked_line_ups.h"

#include "platform/state/instantiate.h"

namespace velmora {

void CheckedLineUps::keep(const IptvProvider &source, LineUp channels)
{
    m_byId.insert(source.id, Checked{source.m3uUrl, std::move(channels)});
}

std::optional<LineUp> CheckedLineUps::take(const IptvProvider &source)
{
    const auto it = m_byId.find(source.id);
    if (it == m_byId.end())
        return std::nullopt;
    Checked checked = std::move(*it);
    // Removed before the addresses are compared, so a line-up for a changed address is dropped.
    m_byId.erase(it);
    if (checked.address != source.m3uUrl)
        return std::nullopt;
    return std::move(checked.channels);
}

const Provider<std::shared_ptr<CheckedLineUps>> checkedLineUpsProvider(
    [](Ref) { return std::make_shared<CheckedLineUps>(); }, {.name = "checkedLineUpsProvider"});

VELMORA_INSTANTIATE_ELEMENTS(VALUE, std::shared_ptr<CheckedLineUps>);

}  // namespace velmora
