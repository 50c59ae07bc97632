#pragma once

// The build's self-signed certificate for IP 127.0.0.1 (made by openssl at build time, never committed),
// so FakeServer can speak https and the code under test can trust it as it would a real server.
//   trustTestCertificate();
//   FakeServer downloads(FakeServer::tls);   // downloads.url() is https://127.0.0.1:<port>

#include <QSslCertificate>
#include <QSslKey>

namespace velmora::test {

[[nodiscard]] QSslCertificate testCertificate();
[[nodiscard]] QSslKey testPrivateKey();
// Adds the certificate to the process's default TLS configuration, which every later request starts
// from; calling it again changes nothing.
void trustTestCertificate();

}  // namespace velmora::test
