#pragma once

// Enumerations stored by name: the names, in the enumeration's order, are a stored format.

#include <QString>

#include <array>
#include <cstddef>
#include <optional>

namespace velmora {

template<typename E, std::size_t N>
[[nodiscard]] QString storedName(const std::array<const char *, N> &names, E value)
{
    return QLatin1String(names[std::size_t(value)]);
}

// None for a name that is not in the list.
template<typename E, std::size_t N>
[[nodiscard]] std::optional<E> fromStoredName(const std::array<const char *, N> &names, const QString &name)
{
    for (std::size_t i = 0; i < N; ++i)
        if (name == QLatin1String(names[i]))
            return E(i);
    return std::nullopt;
}

}  // namespace velmora
