#pragma once

#include <QString>
#include <Qt>

class QWidget;

namespace velmora {

// A hairline between rows or panes; its colour comes from the page's sheet through its object name.
QWidget *makeDivider(const QString &objectName, QWidget *parent, Qt::Orientation orientation = Qt::Horizontal);

}  // namespace velmora
