#pragma once
// Style resources shared by the windows: the skins and the default operator portraits.
// Created at start-up before the main window.
#include <QObject>

class TStyleDataModule : public QObject {
    Q_OBJECT
public:
    explicit TStyleDataModule(QObject *owner = nullptr);
};

TStyleDataModule *StyleDataModule();
