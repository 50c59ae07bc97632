#pragma once

class QNetworkAccessManager;

namespace velmora {

// The calling thread's QNetworkAccessManager, made on first use and kept for the thread's life (on the
// main thread, the application's), so every client shares its connections and caches.
[[nodiscard]] QNetworkAccessManager *threadNetworkManager();

}  // namespace velmora
