#pragma once
// The patient chooser "人员选择窗口": the most recently seen patients first, then a "contains"
// search over name, search code, phone, ID and cards as the person types, or an exact member
// card / own code scan in scan mode. Sealed patients are offered only when the caller asks
// (ps.val2). After OK: val1 AAC001, val2 AAC003, val3 CSRQ, val4 XB, val5 LXDZ_TXDZ.

#include "widgets/UXuanZeDlg.h"
#include "data/PatientSearch.h"

#include <functional>

class TBingRenXuanZeDlg : public TXuanZeDlg {
    Q_OBJECT
public:
    TBingRenXuanZeDlg(QWidget *AOwner, const TmyUserSecurityData *usd, TzqkParam &ps);

    // Whether sealed archives are offered too.
    bool DisplayLockCase() const { return m_displaylockcase; }

    // The rows as the grid shows them: the search's columns plus the age text (NIANLING) and
    // the last visit day (ZUIJINJIUZHEN).
    static fb::DataSet WithShownColumns(fb::DataSet rows);

protected:
    void WriteChoice(const fb::DataSet &rows, int row) override;

private:
    void Search(const QString &text);
    void ShowSearch(const std::function<fb::DataSet()> &run);

    bool m_displaylockcase = false;
    PatientSearch m_search;
};
