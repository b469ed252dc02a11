#include "UStyleDataModule.h"

static TStyleDataModule *g_styleDataModule = nullptr;

TStyleDataModule::TStyleDataModule(QObject *owner) : QObject(owner)
{
    g_styleDataModule = this;
    connect(this, &QObject::destroyed, [] { g_styleDataModule = nullptr; });
}

TStyleDataModule *StyleDataModule()
{
    return g_styleDataModule;
}
