#pragma once
// "门诊日志选择": outpatient logs with their patient, never a backlog log or a sealed patient's.
// In: val1 patient number (> 0 filters), val2 writer (> 0 filters). Out (OK): val1
// MENZHENJILUSN, val2 AAC001, val3 SHUXIEZHESN, val4 MENZHENSHIJIAN, val5 trimmed ZHUSHU, val6
// MENZHENZHENDUAN and val8 BINGSHI without trailing blanks, val7 SHIFOUZHONGYI.

#include "widgets/UXuanZeChaXun.h"
#include "widgets/UXuanZeDlg.h"

class TMenZhenRiZhiXuanZeDlg : public TXuanZeDlg {
    Q_OBJECT
public:
    TMenZhenRiZhiXuanZeDlg(QWidget *AOwner, const TmyUserSecurityData *usd, TzqkParam &ps);

    // The rows with the age at the visit as text (NIANLING).
    static fb::DataSet WithAgeAtVisit(fb::DataSet rows);

protected:
    void WriteChoice(const fb::DataSet &rows, int row) override;

private:
    void Search(const QString &text);
    TMenZhenRiZhiXuanZeChaXun m_query;
};
