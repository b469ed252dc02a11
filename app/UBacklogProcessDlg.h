#pragma once
// "待办事项处理": the backlog items addressed to the signed-in operator (outpatient logs and
// orders parked to be finished later), filtered by type, with their details, and deleted with
// their unfinished document. An item is reopened in its writing window, which the program
// installs (DocumentOpener); for a type without one, "处理待办" stays disabled so no item is
// marked handled that cannot be opened.

#include "core/UGlo_ChuangKouJiLei.h"
#include "widgets/UCheckColumnModel.h"

#include <functional>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QWidget;
class TMyDataModule;
class TmyUserSecurityData;

// The operator's open backlog items, newest first; `leixing` "(全部)" or empty for every type.
class TBacklogQuery {
public:
    explicit TBacklogQuery(TMyDataModule &dm) : m_dm(dm) {}
    fb::DataSet DaiBan(qint64 jieshouzhesn, const QString &leixing);
    // Why an order item cannot be taken up now (its order gone, charged, or its patient
    // sealed), or empty; `bingrensn` gets the order's patient.
    QString YiZhuBuKeChuLi(qint64 danjuhao, qint64 yizhujilusn, qint64 &bingrensn);
    // The same for a log item: its log gone, signed, or its patient sealed.
    QString RiZhiBuKeChuLi(qint64 danjuhao, qint64 menzhenjilusn, qint64 &bingrensn);

private:
    TMyDataModule &m_dm;
};

class TBacklogProcessDlg : public GLO_ChuangKou_DuoKaiChuangKou {
    Q_OBJECT
public:
    TBacklogProcessDlg(QWidget *Owner, TmyUserSecurityData &usd);
    ~TBacklogProcessDlg() override;

    void Button_QueryClick();                 // "查询待办"
    void ComboBox_DaiBanLeiXingChange();
    void StringGrid_BacklogCellDblClick();    // shows or hides the details
    void Button_DeleteClick();                // "删除待办"
    void Button_ReplyClick();                 // "处理待办": marks the item handled and opens its document
    // Opens the writing window of a handled item (log or order); installed when those windows
    // are part of the program.
    using TOpener = std::function<void(const QString &leixing, qint64 guanliandanjuhao, qint64 bingrensn)>;
    static TOpener &DocumentOpener();
    // The item types the installed opener opens.
    static QStringList &DocumentOpenerTypes();

    TFilteredGrid m_list;
    QComboBox *ComboBox_DaiBanLeiXing = nullptr;
    QPushButton *Button_Query = nullptr;
    QWidget *Rectangle_ChuLiDaiBan = nullptr;
    QLabel *Label_Detail = nullptr;
    QPlainTextEdit *Memo_MingXi = nullptr;
    QPushButton *Button_Delete = nullptr;
    QPushButton *Button_Reply = nullptr;
    QPushButton *Button_CloseDetail = nullptr;
    QPushButton *Button_Exit = nullptr;

private:
    QString description(int row) const;
    void showDetail(int row);
    TmyUserSecurityData &m_pUSD;
    TBacklogQuery m_query;
};
