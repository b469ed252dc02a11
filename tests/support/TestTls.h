#pragma once
// Test certificates for the loopback HTTPS fakes, made at run time with OpenSSL: a test CA and a
// server certificate it signs. The program trusts the CA through its settings (a PEM file in the
// test's work folder); verification is never switched off.

#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QString>

namespace testsupport {

class TestTls {
public:
    // A new CA and a server certificate for `san` (OpenSSL subjectAltName text such as
    // "IP:127.0.0.1,DNS:localhost"); the CA's PEM is written to a file named after `filePrefix`
    // in the work folder and removed again with this object.
    TestTls(const QString &san, const QString &filePrefix);
    // A server certificate for `san` signed by the CA of `issuer` (same trust, another host).
    TestTls(const TestTls &issuer, const QString &san);
    ~TestTls();
    TestTls(const TestTls &) = delete;
    TestTls &operator=(const TestTls &) = delete;

    const QSslCertificate &ca() const { return m_ca; }
    const QString &caFile() const { return m_caFile; }
    // What a QSslServer presents: the server certificate, its CA and key; clients are not asked
    // for certificates.
    QSslConfiguration serverConfiguration() const;

private:
    QSslCertificate m_ca, m_cert;
    QSslKey m_key;
    QByteArray m_caKeyPem; // kept so further certificates can be issued
    QString m_caFile;
    bool m_ownsFile = false;
};

} // namespace testsupport
