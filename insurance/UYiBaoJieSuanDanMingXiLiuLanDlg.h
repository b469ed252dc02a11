#pragma once
// "医保端-结算单明细项目浏览": the fee details the platform holds for one settlement (5204),
// read-only, the coded columns shown by their dictionary labels. The caller fetched the
// details; the browser makes no platform call and writes nothing.

#include "insurance/gateway/UYBJK_HuNan.h"
#include "core/UGlo_ChuangKouJiLei.h"
#include "core/UmyUserSecurityData.h"

#include <QDateTime>

class QLineEdit;
class QPushButton;
class QTableView;
class TYiBaoZiDianLieModel;

class TYiBaoJieSuanDanMingXiLiuLanDlg : public GLO_ChuangKou_DuiHuaKuang {
    Q_OBJECT
public:
    TYiBaoJieSuanDanMingXiLiuLanDlg(QWidget *Owner, const QString &_psn_name, const QString &_setl_id,
                                    const Decimal &_medfee_sumamt, const QDateTime &_setl_time,
                                    const QList<_Rec5204Out_item> &_list5204, const TmyUserSecurityData &usd);
    ~TYiBaoJieSuanDanMingXiLiuLanDlg() override;

    // The in-memory table of the details, one row per item in list order.
    static fb::DataSet TianChongMingXi(const QList<_Rec5204Out_item> &list);
    // The text a cell of that table shows: labelled columns as their dictionary label (empty
    // stays empty), amounts "#0.00", the fee time "yyyy-MM-dd HH:mm".
    static QString XianShiWenBen(const fb::DataSet &ds, int row, const QString &field);

    QLineEdit *Edit_setl_time = nullptr;
    QLineEdit *Edit_setl_id = nullptr;
    QLineEdit *Edit_psn_name = nullptr;
    QLineEdit *Edit_medfee_sumamt = nullptr;
    QPushButton *Button_GuanBi = nullptr;
    QTableView *Grid_5204 = nullptr;
    TYiBaoZiDianLieModel *m_model = nullptr;
    // the read-only fields below the grid, by field name
    QHash<QString, QLineEdit *> m_dangQianHang;

private:
    void buildUi();
    void XianShiDangQianHang();
    TmyUserSecurityData m_pUSD;
    THuNanYB m_YiBaoJieKou;
};
