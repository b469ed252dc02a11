#pragma once
// "商品条码扫描": the cashier scans goods with a barcode scanner to build the lines of a counter
// sale. Each scan adds the item or raises its quantity; a code shared by several items opens a
// choice under the scan box; "剔除项目" removes a line after asking.
//
// Entry for the counter window:
//   TSaoMiaoJieGuoList lines = ...;              // the window's current scanned lines
//   if (TTiaoMaSaoMiaoFrm::SaoMiao(this, usd, lines))
//       ... lines now hold the merged list ...
// "确认" rewrites the caller's list; "放弃", Esc and closing leave it exactly as given.

#include "UTiaoMaSaoMiao.h"
#include "core/UGlo_ChuangKouJiLei.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTableView;
class TmyUserSecurityData;
namespace fb {
class DataSetModel;
}

class TTiaoMaSaoMiaoFrm : public GLO_ChuangKou_DuiHuaKuang {
    Q_OBJECT
public:
    // The caller keeps pList; it is rewritten only when the dialog ends with "确认" (result 1).
    TTiaoMaSaoMiaoFrm(QWidget *Owner, const TmyUserSecurityData &usd, TSaoMiaoJieGuoList &pList);

    // Runs the dialog modally on `list`; true when the cashier confirmed (list rewritten).
    static bool SaoMiao(QWidget *owner, const TmyUserSecurityData &usd, TSaoMiaoJieGuoList &list);

    // A scan of `code` as the scanner's Enter delivers it.
    void Edit_TiaoMaLuRuEnter();
    // Takes row `row` of the choice list shown for a shared code.
    void XuanZeHang(int row);
    void Button_TiChuClick(); // "剔除项目"
    void Button_QueRenClick(); // "确认"

    const TTiaoMaSaoMiaoLieBiao &LieBiao() const { return m_list; }

    QLineEdit *Edit_TiaoMaLuRu = nullptr;
    QTableView *Grid_XuanZe = nullptr; // the items of a shared code
    QTableView *Grid_MingXi = nullptr; // "已扫描录入明细:"
    QLineEdit *Edit_DangQian = nullptr;
    QLineEdit *Edit_XiangShu = nullptr;
    QLineEdit *Edit_ShuLiang = nullptr;
    QLineEdit *Edit_JinE = nullptr;
    QPushButton *Button_TiChu = nullptr;
    QPushButton *Button_QueRen = nullptr;
    QPushButton *Button_FangQi = nullptr;

private:
    void buildUi();
    void shuaXin(int current);

    const TmyUserSecurityData &m_pUSD;
    TSaoMiaoJieGuoList &m_pList;
    TTiaoMaSaoMiaoLieBiao m_list;
    fb::DataSetModel *m_xuanZe = nullptr;
    QStandardItemModel *m_mingXi = nullptr;
};
