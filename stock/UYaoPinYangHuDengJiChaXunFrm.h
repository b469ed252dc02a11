#pragma once
// "药品养护查询": the recorded maintenance lines of a period, of every drug or one, with
// reprinting of a document and the removal of a single record (right 10390; the record is
// archived).

#include "core/UGlo_ChuangKouJiLei.h"
#include "widgets/UCheckColumnModel.h"

class QDateEdit;
class QPushButton;
class TPinMuGuoLv;
class TmyUserSecurityData;

class TYaoPinYangHuDengJiChaXunFrm : public GLO_ChuangKou_DuoKaiChuangKou {
    Q_OBJECT
public:
    TYaoPinYangHuDengJiChaXunFrm(QWidget *Owner, const TmyUserSecurityData &usd);

    void Button_ChaXunClick();                   // "执行查询"
    void MenuItem_ChongDaDanJuClick();           // "重打养护登记表"
    void MenuItem_DanGeCheXiaoYangHuShuJuClick(); // "单个撤销养护数据"

    TFilteredGrid m_list;
    QDateEdit *DateEdit_1 = nullptr, *DateEdit_2 = nullptr;
    TPinMuGuoLv *PinMu = nullptr;
    QPushButton *Button_ChaXun = nullptr, *Button_GuanHu = nullptr;

private:
    void showMenu(const QPoint &globalPos);
    const TmyUserSecurityData &m_pUSD;
};
