#pragma once

// A button shows "&" as the mark of its shortcut letter: text that did not come from this program (a
// group name, a channel name) or that holds a real ampersand ("Audio & Subtitles") is escaped first.

#include <QString>

namespace velmora {

[[nodiscard]] inline QString buttonText(QString text)
{
    return text.replace(QLatin1Char('&'), QLatin1String("&&"));
}

}  // namespace velmora
