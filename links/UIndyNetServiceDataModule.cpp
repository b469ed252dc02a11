#include "UIndyNetServiceDataModule.h"

#include <QString>

static TIndyNetServiceDataModule *g_netModule = nullptr;
static QString g_openSslPath;

TIndyNetServiceDataModule::TIndyNetServiceDataModule(QObject *owner) : QObject(owner)
{
    g_netModule = this;
    connect(this, &QObject::destroyed, [] { g_netModule = nullptr; });
}

void TIndyNetServiceDataModule::_SetIndyOpenSSLLibPath(const QString &path)
{
    g_openSslPath = path;
}

QString TIndyNetServiceDataModule::OpenSSLLibPath()
{
    return g_openSslPath;
}

TIndyNetServiceDataModule *IndyNetServiceDataModule()
{
    return g_netModule;
}
