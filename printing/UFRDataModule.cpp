#include "UFRDataModule.h"

static TFRDataModule *g_frDataModule = nullptr;

TFRDataModule::TFRDataModule(QObject *owner) : QObject(owner)
{
    g_frDataModule = this;
    connect(this, &QObject::destroyed, [] { g_frDataModule = nullptr; });
}

TFRDataModule *FRDataModule()
{
    return g_frDataModule;
}
