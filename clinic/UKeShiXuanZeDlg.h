#pragma once
// "科室选择": one department. In: val1 caption, val2 also closed departments.
// Out (OK): val1 DEPTSN, val2 DEPTNAME, val3 DEPTKIND, val4 ISLOCKED.

#include "widgets/UXuanZeDlg.h"

class TKeShiXuanZeDlg : public TXuanZeDlg {
    Q_OBJECT
public:
    TKeShiXuanZeDlg(QWidget *AOwner, const TmyUserSecurityData *usd, TzqkParam &ps);

protected:
    void WriteChoice(const fb::DataSet &rows, int row) override;
};
