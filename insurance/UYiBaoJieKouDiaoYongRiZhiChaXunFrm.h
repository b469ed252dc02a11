#pragma once
// "本机构-医保接口交易调用日志查询": every message exchanged with the insurance platform, by
// call date, transaction number and msgid; the request and the answer (or the error) of the
// selected call side by side.

#include "UYiBaoJieKouDiaoYongRiZhiChaXun.h"
#include "core/UGlo_ChuangKouJiLei.h"
#include "widgets/UCheckColumnModel.h"

class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TmyUserSecurityData;

class TYiBaoJieKouDiaoYongRiZhiChaXunFrm : public GLO_ChuangKou_DuoKaiChuangKou {
    Q_OBJECT
public:
    TYiBaoJieKouDiaoYongRiZhiChaXunFrm(QWidget *Owner, TmyUserSecurityData &usd);
    ~TYiBaoJieKouDiaoYongRiZhiChaXunFrm() override;

    void Button_ChaXunClick();

    QDateEdit *DateEdit_Dt1 = nullptr;
    QDateEdit *DateEdit_Dt2 = nullptr;
    QLineEdit *Edit_INFNO = nullptr;
    QLineEdit *Edit_MSGID = nullptr;
    QPushButton *Button_ChaXun = nullptr;
    QPushButton *Button_Close = nullptr;
    TFilteredGrid m_grid;
    QPlainTextEdit *Memo_RUCAN = nullptr;
    QPlainTextEdit *Memo_CHUCAN = nullptr;

private:
    void buildUi();
    void showCurrent();
    TmyUserSecurityData &m_pUSD;
    TYiBaoJieKouDiaoYongRiZhiChaXun m_query;
};
