#pragma once

// Enter and Return press the focused button, as Space does, everywhere in the application: Qt leaves
// Enter to a dialog's default button only, and a keyboard or remote user expects the focused one.

namespace velmora {

// Installs the behaviour once for the running application; later calls change nothing.
void installButtonKeys();

}  // namespace velmora
