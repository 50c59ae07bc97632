/*
 * Adds the demo server's certificates to the default TLS configuration, or leaves that unchanged
 * when a variable is unset, the file can't be opened or it yields no certificate.
 */
#include "ui/shell/demo_trust.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>

namespace velmora {

void trustDemoAuthorityFromEnvironment()
{
    if (qEnvironmentVariableIsEmpty("VELMORA_DEMO_URL"))
        return;
    QFile pem(qEnvironmentVariable("VELMORA_DEMO_CA_FILE"));
    if (pem.fileName().isEmpty() || !pem.open(QIODevice::ReadOnly))
        return;
    const QList<QSslCertificate> certificates = QSslCertificate::fromData(pem.readAll(), QSsl::Pem);
    if (certificates.isEmpty())
        return;
    // Every later request starts from the default configuration.
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    // Appends to the authorities already listed; setCaCertificates() would replace them.
    configuration.addCaCertificates(certificates);
    QSslConfiguration::setDefaultConfiguration(configuration);
}

}  // namespace velmora
