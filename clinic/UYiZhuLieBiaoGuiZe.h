#pragma once
// The order list's command rules: who may start, change, push or delete an order and what a
// refused doctor is told. The frame asks these with the row's state read fresh from the
// database; the data-module operations repeat the guards that protect data.

#include <QString>

class TmyUserSecurityData;

// One order of the list as the commands need it.
struct TYiZhuLieBiaoHang {
    qint64 sn = -1;
    qint64 yiZhuZheSN = -1;
    QString yiZhuZhe;     // trimmed writer name
    QString yiZhuShiJian; // "yyyy-MM-dd HH:mm"
    QString zhenDuan;     // trimmed clinical diagnosis
    bool shouFei = false; // charged
    bool daiBan = false;  // pushed to the backlog
};

enum class TYiZhuMingLing { XinKai, KeLong, XiuGai, TuiSong, ShanChu };

// The answer to a command: go ahead, or not, with the refusal to show (none when there is
// simply nothing to act on: no patient or no order selected).
struct TYiZhuPanDing {
    bool yunXu = false;
    QString juJue;
};

class TYiZhuLieBiaoGuiZe {
public:
    explicit TYiZhuLieBiaoGuiZe(const TmyUserSecurityData &usd) : m_usd(usd) {}

    // Whether the command may go ahead on `row` (null: no order selected; XinKai needs none).
    // `youBingRen`: the workbench has a patient.
    TYiZhuPanDing PanDing(TYiZhuMingLing mingling, bool youBingRen, const TYiZhuLieBiaoHang *row) const;

    // The questions asked before a push and a delete.
    static QString TuiSongWenTi(const TYiZhuLieBiaoHang &row);
    static QString ShanChuWenTi(const TYiZhuLieBiaoHang &row);

    // The right a delete of `row` needs.
    int ShanChuQuanXian(const TYiZhuLieBiaoHang &row) const;

private:
    bool own(const TYiZhuLieBiaoHang &row) const;
    const TmyUserSecurityData &m_usd;
};
