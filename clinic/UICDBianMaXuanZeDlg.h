#pragma once
// "ICD编码选择": one ICD-10 code. Out (OK): val1 the trimmed code, val2 the trimmed name.

#include "widgets/UXuanZeChaXun.h"
#include "widgets/UXuanZeDlg.h"

class TICDBianMaXuanZeDlg : public TXuanZeDlg {
    Q_OBJECT
public:
    TICDBianMaXuanZeDlg(QWidget *AOwner, const TmyUserSecurityData *usd, TzqkParam &ps);

protected:
    void WriteChoice(const fb::DataSet &rows, int row) override;

private:
    TICDBianMaXuanZeChaXun m_query;
};
