#pragma once
// Chooses a past outpatient order, of one patient or of anyone; returns val1 YIZHUJILUSN,
// val2 writer, val3 patient, val4 order time. Orders in the backlog and of sealed patient
// archives are never listed; at most the newest 200.

#include "widgets/UXuanZeChaXun.h"
#include "widgets/UXuanZeDlg.h"

class QLineEdit;

class TYiZhuXuanZeDlg : public TXuanZeMingXiDlg {
    Q_OBJECT
public:
    // Every patient's orders are another person's records: outside one patient the chooser
    // needs the right over order queries.

    TYiZhuXuanZeDlg(QWidget *AOwner, const TmyUserSecurityData *usd, qint64 bingrensn, TzqkParam &ps,
                    bool bZhiXianShiWeiShouFei);

    // The columns of an order's lines, as every order chooser shows them.
    static QList<QPair<QString, QString>> LineColumns();

    QLineEdit *Edit_LXDH = nullptr;
    QLineEdit *Edit_HuiYuanKa = nullptr;
    QLineEdit *Edit_ZhenDuan = nullptr;
    QLineEdit *Edit_DiZhi = nullptr;

protected:
    TXuanZeChaXun ListQuery(const QString &typed) const override;
    TXuanZeChaXun LinesQuery(const fb::DataSet &rows, int row) const override;
    void PrepareRows(fb::DataSet &rows) const override;
    void ShowDetails(const fb::DataSet &rows, int row) override;
    void WriteChoice(const fb::DataSet &rows, int row) override;

private:
    TYiZhuXuanZeChaXun m_query;
};

// The launcher's body: refuses every patient's orders without the right, else runs the chooser.
int RunYiZhuXuanZeDlg(QWidget *owner, const TmyUserSecurityData *usd, qint64 bingrensn, TzqkParam &ps,
                      bool bZhiXianShiWeiShouFei);
