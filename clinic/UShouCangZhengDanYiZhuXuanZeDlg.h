#pragma once
// Chooses a favourite whole order (own or shared); returns val1 YIZHUJILUSN, val2 name,
// val3 category, val4 owner.

#include "widgets/UXuanZeChaXun.h"
#include "widgets/UXuanZeDlg.h"

class QPlainTextEdit;

class TShouCangZhengDanYiZhuXuanZeDlg : public TXuanZeMingXiDlg {
    Q_OBJECT
public:
    TShouCangZhengDanYiZhuXuanZeDlg(QWidget *AOwner, const TmyUserSecurityData *usd, TzqkParam &ps);

    QPlainTextEdit *Memo_BZXX = nullptr;

protected:
    TXuanZeChaXun ListQuery(const QString &typed) const override;
    TXuanZeChaXun LinesQuery(const fb::DataSet &rows, int row) const override;
    void ShowDetails(const fb::DataSet &rows, int row) override;
    void WriteChoice(const fb::DataSet &rows, int row) override;

private:
    TShouCangZhengDanXuanZeChaXun m_query;
};
