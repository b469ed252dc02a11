#pragma once
// The doctor's workbench without its screen: the registration queue a doctor sees for a day,
// the old-patient list, and the checks of the queue's row actions (accept, give back, call) and
// of a new patient, each answering with the text the doctor is shown.

#include "data/PatientSearch.h"
#include "data/fb/DataSet.h"

#include <QDate>
#include <QString>

class TMyDataModule;
class TmyUserSecurityData;

// One queue row as the row actions need it.
struct TJiuZhenPaiDuiHang {
    qint64 danjuhao = -1;
    qint64 bingrensn = -1;
    qint64 yuyueyishengsn = -1;
    qint64 jiezhenyishengsn = -1;
    bool shifoujiezhen = false;
    QString xingming; // trimmed
    QString xingbie;  // trimmed
    QString bh;       // the trimmed queue label; empty when the ticket has none

    static TJiuZhenPaiDuiHang FromRow(const fb::DataSet &rows, int row);
};

class TMenZhenJiuZhenGuiZe {
public:
    static constexpr int kLaoBingRenKaiShi = 200; // the list when the window opens
    static constexpr int kLaoBingRenShangXian = 300; // cap of every later list

    static const QString MeiYouDangAn;     // "没有提取到病人档案信息!"
    static const QString YiJieZhen;        // "这个挂号单已经接诊,不能重复接诊,你只能打开档案查阅处理!"
    static const QString BuShiNi;          // "这个挂号单预约不是不是你,不能接诊!"
    static const QString WeiJieZhen;       // "这个挂号单尚未接诊，不用退号给病人!"
    static const QString BuShiNiJieZhen;   // the ticket was accepted by someone else
    static const QString TuiHaoCuoWu;      // "挂号单退病人错误!"
    static const QString MeiYouPaiXuHao;   // a ticket without a queue label cannot be called
    static const QString XinRenCuoWu;      // "新病人必须输入姓名,性别(男,女)才能存盘"
    static const QString MeiYouBingRen;    // no patient open on the card

    TMenZhenJiuZhenGuiZe(TMyDataModule &dm, const TmyUserSecurityData &usd) : m_dm(dm), m_usd(usd), m_search(dm) {}

    // The queue's SQL text and its parameters: open tickets of the day meant for this doctor,
    // his department or nobody; with showAccepted also the tickets of that day this doctor
    // accepted and that were not refunded. Rows carry the queue label BH.
    static QString PaiDuiSQL();
    static fb::Params PaiDuiCanShu(const TmyUserSecurityData &usd, const QDate &day, bool showAccepted);
    fb::DataSet PaiDui(const QDate &day, bool showAccepted);
    // The day a day button stands for: the database server's date plus offset (-2 .. +2).
    QDate RiQi(int offset);

    // The old-patient list: with an empty text the patients seen last (the first list when the
    // window opens, the longer one after a search was cleared); a typed text searches every
    // patient; a scanned code finds the member card or own code 1 exactly.
    fb::DataSet LaoBingRenKaiShi();
    fb::DataSet LaoBingRen(const QString &text, bool scan);

    // Checks of the row actions; an empty text allows the action.
    QString JieZhenJianCha(const TJiuZhenPaiDuiHang &row) const;
    QString TuiHaoJianCha(const TJiuZhenPaiDuiHang &row) const;
    QString HuJiaoJianCha(const TJiuZhenPaiDuiHang &row) const;

    // The sex a new patient's answer stands for: "男" when it holds 男, else "女" when it holds
    // 女, else "" (refused).
    static QString XinRenXingBie(const QString &answer);

private:
    TMyDataModule &m_dm;
    const TmyUserSecurityData &m_usd;
    PatientSearch m_search;
};
