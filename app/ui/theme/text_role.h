#pragma once

// The part a piece of text plays; the global style sheet gives each role its size, weight and colour, so a
// theme switch restyles it with everything else.

class QVariant;
class QWidget;

namespace velmora {

enum class TextRole {
    Display,    // a page's one big line ("Who's watching?")
    Title,      // a dialog's or a form's title
    Heading,    // a section heading
    Strong,     // body text in bold
    Secondary,  // supporting text at reduced contrast
    Error,      // a form's error line
    Brand,      // the product name in a top bar
    BrandDot,   // the separator after it
    Icon,       // a glyph beside a message, in the accent's tone
    HeroIcon,   // a page's large glyph, in the accent colour
};

[[nodiscard]] const char *textRoleName(TextRole role);
// Sets the role and restyles w at once, also when it is already shown.
void setTextRole(QWidget *w, TextRole role);
// Style-sheet rules that read a dynamic property are matched when a widget is polished, not when the property
// changes: these set one and restyle at once, or restyle a widget whose rules read its parent's.
void setStyleProperty(QWidget *w, const char *name, const QVariant &value);
void restyle(QWidget *w);

}  // namespace velmora
