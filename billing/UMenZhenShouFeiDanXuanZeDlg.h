#pragma once
// "门诊收费单选择": picks one saved outpatient charge bill, newest first, for the insurance
// settlement window (all bills) and dispensing by scanning (only bills charged without stock
// issue, "仅收费不出库"). Typing in "智能检索" narrows the list to payers whose name contains the
// text; the list holds the newest 200 bills, the newest 500 while searching.
//
// Entries:
//   qint64 djh = TMenZhenShouFeiDanXuanZeDlg::XuanZe(this, &usd, ShouFeiText::JinShouFeiBuChuKu);
//   // -1 when nothing was chosen
// or, with the caller's parameter block (result 1: val1 SHOUFEIDANJUHAO, val2 BINGRENSN,
// val3 YISHENGSN, val4 SHOUFEIYUANSN):
//   TMenZhenShouFeiDanXuanZeDlg dlg(this, QString(), &usd, ps); if (dlg.ShowModal() == 1) ...

#include "widgets/UXuanZeDlg.h"
#include "widgets/UXuanZeChaXun.h"

// The statement of the list: bills with their doctor, department and order, newest first, the
// row cap applied after the ordering.
class TMenZhenShouFeiDanXuanZeChaXun {
public:
    QString yaoPinCaiLiaoChuKu; // stock-mode filter, trimmed; empty = every bill
    static constexpr int ChuShiHangShu = 200;   // rows of the opening list
    static constexpr int JianSuoHangShu = 500;  // rows while searching

    // Bills whose payer name contains the cleaned text (as typed, case-sensitive; every bill
    // for a text that cleans to nothing), at most the search cap when `searching`, else the
    // opening cap.
    TXuanZeChaXun List(const QString &typed, bool searching) const;
};

class TMenZhenShouFeiDanXuanZeDlg : public TXuanZeDlg {
    Q_OBJECT
public:
    TMenZhenShouFeiDanXuanZeDlg(QWidget *AOwner, const QString &yaopincailiaochuku, const TmyUserSecurityData *usd,
                                TzqkParam &ps);

    // Runs the picker; the chosen bill's number, or -1.
    static qint64 XuanZe(QWidget *owner, const TmyUserSecurityData *usd, const QString &yaopincailiaochuku = QString());

protected:
    void WriteChoice(const fb::DataSet &rows, int row) override;

private:
    TMenZhenShouFeiDanXuanZeChaXun m_query;
};
