/*
 * Turns a click into a request to open the sound settings, trying a second address when the first
 * does not open.
 */
#include "ui/screens/library/cast_button.h"

#include "platform/desktop/location_opener.h"
#include "ui/widgets/line_icons.h"

#include <QPointer>

namespace velmora {

namespace {
constexpr double kIconPart = 0.7;
}

CastButton::CastButton(int size, const QColor &colour, QWidget *parent)
    : QToolButton(parent)
{
    setObjectName(QStringLiteral("castButton"));
    setToolTip(QStringLiteral("AirPlay"));
    setAutoRaise(true);
    setFixedSize(size, size);
    // Cut down to whole pixels: a button of 24 gives 16.8, so an icon of 16.
    const int icon = int(size * kIconPart);
    setIconSize(QSize(icon, icon));
    setIcon(lineIcon(LineGlyph::airplay, colour));
    connect(this, &QToolButton::clicked, this, &CastButton::openAirPlayPanel);
}

void CastButton::openAirPlayPanel()
{
    // The answer may come after the button is gone; the guarded pointer is then null and the
    // second attempt is dropped.
    openWithSystemHandler(kSoundSettings, this, [self = QPointer<CastButton>(this)](bool opened) {
        if (!opened && self)
            openWithSystemHandler(kSoundPane, self, {});
    });
}

}  // namespace velmora
