#pragma once
// Patient-calling voice and text-to-speech. Created at start-up before the main window.
#include <QObject>

class TMediaDataModule : public QObject {
    Q_OBJECT
public:
    explicit TMediaDataModule(QObject *owner = nullptr);
};

TMediaDataModule *MediaDataModule();
