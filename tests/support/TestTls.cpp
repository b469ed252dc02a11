/*
 * Builds a short-lived certificate authority and a server certificate signed by it, both with
 * fresh EC keys, and passes them to Qt as PEM text. makeCert() makes either kind: without an
 * issuer the certificate signs itself and becomes the CA, with one it becomes a server
 * certificate. The first constructor makes both and writes the CA to a file; the second reloads
 * another object's CA from memory to sign one more certificate. The OpenSSL objects are freed
 * inside the constructors, so the class keeps just Qt types.
 */
#include "TestTls.h"

#include "TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QUuid>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace testsupport {

namespace {

EVP_PKEY *newKey()
{
    return EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256");
}

void addExt(X509 *cert, X509 *issuer, int nid, const char *value)
{
    // The context names issuer and subject because "hash" and "keyid" are worked out from their
    // certificates, not from the text; both must therefore have their public keys set before this
    // runs.
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION *ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

X509 *makeCert(EVP_PKEY *key, const char *cn, X509 *issuer, EVP_PKEY *issuerKey, const QString &san, long serial)
{
    X509 *c = X509_new();
    // The field counts from zero: 2 means X.509 version 3, the version that allows extensions.
    X509_set_version(c, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(c), serial);
    // Starting an hour back tolerates small clock differences; the end is 86400 seconds, one day,
    // ahead.
    X509_gmtime_adj(X509_getm_notBefore(c), -3600);
    X509_gmtime_adj(X509_getm_notAfter(c), 86400);
    X509_set_pubkey(c, key);
    X509_NAME *name = X509_get_subject_name(c);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char *>(cn), -1, -1, 0);
    X509_set_issuer_name(c, issuer ? X509_get_subject_name(issuer) : name);
    if (!issuer) {
        addExt(c, c, NID_basic_constraints, "critical,CA:TRUE");
        addExt(c, c, NID_key_usage, "critical,keyCertSign,cRLSign");
        // Needed before the CA signs others: their "keyid" extension copies this identifier.
        addExt(c, c, NID_subject_key_identifier, "hash");
    } else {
        addExt(c, issuer, NID_basic_constraints, "critical,CA:FALSE");
        addExt(c, issuer, NID_key_usage, "critical,digitalSignature,keyAgreement");
        addExt(c, issuer, NID_ext_key_usage, "serverAuth");
        addExt(c, issuer, NID_subject_alt_name, san.toUtf8().constData());
        addExt(c, issuer, NID_authority_key_identifier, "keyid");
    }
    // Signing comes last, since the signature covers the fields and extensions set above.
    X509_sign(c, issuer ? issuerKey : key, EVP_sha256());
    return c;
}

QByteArray bioText(BIO *b)
{
    char *data = nullptr;
    const long n = BIO_get_mem_data(b, &data);
    // Copies the bytes, as the memory belongs to the BIO freed next.
    QByteArray out(data, int(n));
    BIO_free(b);
    return out;
}

QByteArray certPem(X509 *c)
{
    BIO *b = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(b, c);
    return bioText(b);
}

QByteArray keyPem(EVP_PKEY *k)
{
    BIO *b = BIO_new(BIO_s_mem());
    PEM_write_bio_PrivateKey(b, k, nullptr, nullptr, 0, nullptr, nullptr);
    return bioText(b);
}

X509 *certFromPem(const QByteArray &pem)
{
    BIO *b = BIO_new_mem_buf(pem.constData(), pem.size());
    X509 *c = PEM_read_bio_X509(b, nullptr, nullptr, nullptr);
    BIO_free(b);
    return c;
}

EVP_PKEY *keyFromPem(const QByteArray &pem)
{
    BIO *b = BIO_new_mem_buf(pem.constData(), pem.size());
    EVP_PKEY *k = PEM_read_bio_PrivateKey(b, nullptr, nullptr, nullptr);
    BIO_free(b);
    return k;
}

long nextSerial()
{
    static long serial = 100;
    return ++serial;
}

} // namespace

TestTls::TestTls(const QString &san, const QString &filePrefix)
{
    EVP_PKEY *caKey = newKey();
    EVP_PKEY *key = newKey();
    X509 *ca = makeCert(caKey, "诊所测试根证书", nullptr, nullptr, QString(), nextSerial());
    X509 *cert = makeCert(key, "test-server", ca, caKey, san, nextSerial());
    m_ca = QSslCertificate(certPem(ca), QSsl::Pem);
    m_cert = QSslCertificate(certPem(cert), QSsl::Pem);
    m_key = QSslKey(keyPem(key), QSsl::Ec, QSsl::Pem);
    m_caKeyPem = keyPem(caKey);
    X509_free(ca);
    X509_free(cert);
    EVP_PKEY_free(caKey);
    EVP_PKEY_free(key);

    QDir().mkpath(workDir());
    m_caFile = QDir(workDir()).filePath(
        QStringLiteral("%1-ca-%2.pem").arg(filePrefix, QUuid::createUuid().toString(QUuid::Id128)));
    QFile f(m_caFile);
    if (f.open(QIODevice::WriteOnly))
        f.write(m_ca.toPem());
    m_ownsFile = true;
}

// Takes over the issuer's file path but not the file: m_ownsFile stays false, so the file goes
// when the issuer is destroyed, which must outlive any use of caFile() here.
TestTls::TestTls(const TestTls &issuer, const QString &san)
    : m_ca(issuer.m_ca), m_caKeyPem(issuer.m_caKeyPem), m_caFile(issuer.m_caFile)
{
    X509 *ca = certFromPem(m_ca.toPem());
    EVP_PKEY *caKey = keyFromPem(m_caKeyPem);
    EVP_PKEY *key = newKey();
    X509 *cert = makeCert(key, "test-server", ca, caKey, san, nextSerial());
    m_cert = QSslCertificate(certPem(cert), QSsl::Pem);
    m_key = QSslKey(keyPem(key), QSsl::Ec, QSsl::Pem);
    X509_free(ca);
    X509_free(cert);
    EVP_PKEY_free(caKey);
    EVP_PKEY_free(key);
}

TestTls::~TestTls()
{
    if (m_ownsFile)
        QFile::remove(m_caFile);
}

QSslConfiguration TestTls::serverConfiguration() const
{
    QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
    // Server certificate first, then its issuer, the order TLS expects.
    conf.setLocalCertificateChain({m_cert, m_ca});
    conf.setPrivateKey(m_key);
    conf.setPeerVerifyMode(QSslSocket::VerifyNone); // clients are not asked for certificates
    return conf;
}

} // namespace testsupport
