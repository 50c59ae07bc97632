#pragma once

// Labels for text that comes from outside (server, channel and device names, programme titles, error
// texts): always plain text, since Qt's rich-text guess would render markup from a playlist.

#include <QLabel>
#include <QString>

namespace velmora {

[[nodiscard]] QLabel *plainLabel(const QString &text = {}, QWidget *parent = nullptr);
// Turns an existing label plain; returns it for chaining.
QLabel *makePlain(QLabel *label);

}  // namespace velmora
