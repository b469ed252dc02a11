#pragma once
// "操作员选择": one operator. In: val1 caption, val2 also closed accounts.
// Out (OK): val1 USERSN, val2 USERNAME, val3 USERSEX, val4 ISLOCKED (so callers that offered
// closed accounts can refuse them), val5 DEPTSN.

#include "widgets/UXuanZeDlg.h"

class TCaoZuoYuanXuanZeDlg : public TXuanZeDlg {
    Q_OBJECT
public:
    TCaoZuoYuanXuanZeDlg(QWidget *AOwner, const TmyUserSecurityData *usd, TzqkParam &ps);

protected:
    void WriteChoice(const fb::DataSet &rows, int row) override;
};
