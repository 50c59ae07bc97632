#pragma once

// The host program: application identity, one instance per user, the link of the command line, then the
// library's main window with the host's services on it.

namespace velmora::host {

int runHost(int argc, char *argv[]);

}  // namespace velmora::host
