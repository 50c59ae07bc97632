#pragma once

// Opens an address or a file with the desktop's own handler, through the platform's usual command run as
// a child process without input (xdg-open here, open on macOS).

#include <QString>

#include <functional>

class QObject;

namespace velmora {

// done(true) once the handler took the location; done(false) when the command failed or could not start.
void openWithSystemHandler(const QString &location, QObject *context, std::function<void(bool)> done);

}  // namespace velmora
