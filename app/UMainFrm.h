#pragma once
// The main window: signs in through the login message, shows the clinic's status and opens
// every module window.

#include "core/UGlo_ChuangKouJiLei.h"

#include <QLabel>

class TMainFrm : public GLO_ChuangKou_ZhuChuangKou {
    Q_OBJECT
public:
    explicit TMainFrm(QWidget *AOwner = nullptr);
    ~TMainFrm() override;

    // Opens the clinic database for the installation; false (after telling the person) when
    // it cannot be reached.
    bool ConnectDatabase();

private:
    void OnLoginMessage();
    void RefreshStatusBar();

    int m_loginmsglistener = 0;
    QLabel *m_statusDb = nullptr;
    QLabel *m_statusDate = nullptr;
};

TMainFrm *MainFrm();
