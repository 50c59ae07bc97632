#pragma once

// The AirPlay button of the player's top bar: it opens the system's sound output settings, where AirPlay
// targets are chosen. It changes nothing in the player and says nothing when that fails.

#include <QColor>
#include <QToolButton>

namespace velmora {

class CastButton : public QToolButton
{
    Q_OBJECT
public:
    CastButton(int size, const QColor &colour, QWidget *parent = nullptr);

    static inline const QString kSoundSettings = QStringLiteral("x-apple.systempreferences:com.apple.Sound-Settings.extension");
    static inline const QString kSoundPane = QStringLiteral("/System/Library/PreferencePanes/Sound.prefPane");

private:
    void openAirPlayPanel();
};

}  // namespace velmora
