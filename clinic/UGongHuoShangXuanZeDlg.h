#pragma once
// "供货商选择": one supplier still in use, searched by name or search code.
// Out (OK): val1 GONGHUOSHANGSN, val2 MINGCHENG.

#include "widgets/UXuanZeChaXun.h"
#include "widgets/UXuanZeDlg.h"

class TGongHuoShangXuanZeDlg : public TXuanZeDlg {
    Q_OBJECT
public:
    TGongHuoShangXuanZeDlg(QWidget *AOwner, const TmyUserSecurityData *usd, TzqkParam &ps);

protected:
    void WriteChoice(const fb::DataSet &rows, int row) override;

private:
    TGongHuoShangXuanZeChaXun m_query;
};
