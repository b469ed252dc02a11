#pragma once
// The report engine's module: holds the report layer for the print service. Created at
// start-up before the main window; the print service fills it in.
#include <QObject>

class TFRDataModule : public QObject {
    Q_OBJECT
public:
    explicit TFRDataModule(QObject *owner = nullptr);
};

TFRDataModule *FRDataModule();
