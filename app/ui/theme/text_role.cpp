/*
 * Stores a text role on a widget as the dynamic property "textRole" and has the style evaluated
 * again. setTextRole() goes through setStyleProperty(), which sets the value before restyle() so
 * that the new rules match.
 */
#include "ui/theme/text_role.h"

#include <QStyle>
#include <QWidget>

namespace velmora {

const char *textRoleName(TextRole role)
{
    switch (role) {
    case TextRole::Display: return "display";
    case TextRole::Title: return "title";
    case TextRole::Heading: return "heading";
    case TextRole::Strong: return "strong";
    case TextRole::Secondary: return "secondary";
    case TextRole::Error: return "error";
    case TextRole::Brand: return "brand";
    case TextRole::BrandDot: return "brandDot";
    case TextRole::Icon: return "icon";
    case TextRole::HeroIcon: return "heroIcon";
    }
    return "";
}

void setTextRole(QWidget *w, TextRole role)
{
    setStyleProperty(w, "textRole", QString::fromLatin1(textRoleName(role)));
}

void setStyleProperty(QWidget *w, const char *name, const QVariant &value)
{
    w->setProperty(name, value);
    restyle(w);
}

void restyle(QWidget *w)
{
    // Unpolishing first drops what the old rules applied; polishing then matches the rules against
    // the current properties.
    w->style()->unpolish(w);
    w->style()->polish(w);
}

}  // namespace velmora
