#pragma once
// "三大目录选择": one catalogue item, searched by name or search code, or found by scanning its
// barcode. In: val1 caption, val2 also withdrawn items, val3 big category (empty = all).
// Out (OK): val1 MLSN, val2 MC, val3 GG, val4 DW, val5 LB_3MDLB.

#include "widgets/UXuanZeChaXun.h"
#include "widgets/UXuanZeDlg.h"

class TF3MLXuanZeDlg : public TXuanZeDlg {
    Q_OBJECT
public:
    TF3MLXuanZeDlg(QWidget *AOwner, const TmyUserSecurityData *usd, TzqkParam &ps);

protected:
    void WriteChoice(const fb::DataSet &rows, int row) override;

private:
    void search(const QString &text);

    TF3MLXuanZeChaXun m_query;
};
