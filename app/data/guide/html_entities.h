#pragma once

// The named characters of HTML 4 ("nbsp", "eacute", "hellip"): guides written from web pages use them,
// though XML defines none but its own five.

#include <string_view>

namespace velmora {

// The character the name stands for; 0 for a name HTML 4 does not define. Names are case-sensitive.
[[nodiscard]] char32_t htmlNamedCharacter(std::string_view name);

}  // namespace velmora
