/*
 * Makes a one-pixel line whose background comes from the style sheet; the thickness alone is
 * fixed, so a layout can stretch its length.
 */
#include "ui/widgets/divider.h"

#include <QWidget>

namespace velmora {

namespace {
constexpr int kHairline = 1;
}

QWidget *makeDivider(const QString &objectName, QWidget *parent, Qt::Orientation orientation)
{
    auto *line = new QWidget(parent);
    line->setObjectName(objectName);
    line->setAttribute(Qt::WA_StyledBackground);
    if (orientation == Qt::Vertical)
        line->setFixedWidth(kHairline);
    else
        line->setFixedHeight(kHairline);
    return line;
}

}  // namespace velmora
