#pragma once
// Network utilities (HTTPS, UDP, ICMP, address lists). Created at start-up before the main
// window.
#include <QObject>

class TIndyNetServiceDataModule : public QObject {
    Q_OBJECT
public:
    explicit TIndyNetServiceDataModule(QObject *owner = nullptr);
    // Where the TLS libraries live. Qt Network uses the system's OpenSSL, so the folder is
    // only remembered.
    static void _SetIndyOpenSSLLibPath(const QString &path);
    static QString OpenSSLLibPath();
};

TIndyNetServiceDataModule *IndyNetServiceDataModule();
