/*
 * Reads the build's certificate and its EC key from PEM files and adds the certificate to the
 * process's default TLS configuration; a file that cannot be opened throws with its path instead
 * of giving an empty certificate.
 */
#include "test_tls.h"

#include "test_paths.h"

#include <QFile>
#include <QSslConfiguration>

#include <stdexcept>

namespace velmora::test {

namespace {

QByteArray readPem(const char *path)
{
    QFile file(QString::fromUtf8(path));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(std::string("Cannot read the test TLS file ") + path);
    return file.readAll();
}

}  // namespace

QSslCertificate testCertificate()
{
    return QSslCertificate(readPem(VELMORA_TEST_TLS_CERT), QSsl::Pem);
}

QSslKey testPrivateKey()
{
    return QSslKey(readPem(VELMORA_TEST_TLS_KEY), QSsl::Ec, QSsl::Pem);
}

void trustTestCertificate()
{
    const QSslCertificate certificate = testCertificate();
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    if (configuration.caCertificates().contains(certificate))
        return;
    // configuration is a copy, so the addition counts once it is set as the default again.
    configuration.addCaCertificate(certificate);
    QSslConfiguration::setDefaultConfiguration(configuration);
}

}  // namespace velmora::test
