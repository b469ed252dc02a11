#include "UMediaDataModule.h"

static TMediaDataModule *g_mediaDataModule = nullptr;

TMediaDataModule::TMediaDataModule(QObject *owner) : QObject(owner)
{
    g_mediaDataModule = this;
    connect(this, &QObject::destroyed, [] { g_mediaDataModule = nullptr; });
}

TMediaDataModule *MediaDataModule()
{
    return g_mediaDataModule;
}
