#pragma once
// Chooses a proven recipe (own or shared) to reuse; returns val1 LIUSHUISN, val2 name,
// val3 usage, val4 owner.

#include "widgets/UXuanZeChaXun.h"
#include "widgets/UXuanZeDlg.h"

class QPlainTextEdit;

class TYanFangXuanZeDlg : public TXuanZeMingXiDlg {
    Q_OBJECT
public:
    TYanFangXuanZeDlg(QWidget *AOwner, const TmyUserSecurityData *usd, TzqkParam &ps);

    QPlainTextEdit *Memo_BZXX = nullptr;
    QPlainTextEdit *Memo_ZhuYiShiXiang = nullptr;

protected:
    TXuanZeChaXun ListQuery(const QString &typed) const override;
    TXuanZeChaXun LinesQuery(const fb::DataSet &rows, int row) const override;
    void ShowDetails(const fb::DataSet &rows, int row) override;
    void WriteChoice(const fb::DataSet &rows, int row) override;

private:
    TYanFangXuanZeChaXun m_query;
};
