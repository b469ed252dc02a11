#pragma once
// What an order sheet prints, without a screen: the order's lines of the sheet's kind grouped
// as the sheet dialogs show them (the infusion sheet makes one group per daily administration),
// the group headings and line texts, the print order the operator arranges, and the sheet's
// text, amount and infusion group rows composed from the ticked groups.

#include "core/Decimal.h"
#include "data/fb/DataSet.h"

#include <QList>
#include <QString>

enum class TYiZhuDanLeiXing { ShuYe, ZhiLiao, JianChaJianYan };

struct TYiZhuDanHang {
    qint64 mingXiSN = -1;
    qint64 mlsn = -1;
    QString mc, gg, dw, fenLei, linChuangYongLiang, yongFa, caoYaoPaoZhi; // trimmed
    int yongLiang = 0, pinDu = 0, tianShu = 0;
    qint64 fenZu = 0, zuNeiPaiXu = 0;
    bool ziBei = false;
    Decimal danJia;
    // 0 for a self-supplied line, else dose x frequency x days x price, exact.
    Decimal XiangMuJinE() const;
};

struct TYiZhuDanFenZu {
    int shunXuHao = 0; // print sequence number
    qint64 fenZu = 0;  // the order's group number
    QString yongFa;    // the first line's usage, trimmed
    int pinDu = 0, tianShu = 0;
    bool gouXuan = true;
    QList<TYiZhuDanHang> hang;
};

// One infusion group row of the sheet's detail table.
struct TShuYeFenZuHang {
    QString neiRong;
    int shunXuHao = 0;
    QString yongFa;
    int tianShu = 0;
};

class TYiZhuDanDaYinModel {
public:
    TYiZhuDanDaYinModel(TYiZhuDanLeiXing leiXing, const QString &kuoHaoZuo, const QString &kuoHaoYou);

    TYiZhuDanLeiXing LeiXing() const { return m_leiXing; }
    QString DaYinLeiBie() const;  // the print category
    QString BiaoTi() const;       // the dialog's caption
    QString TiShi() const;        // the hint above the tree
    // The lines of the sheet's kind of one order, sorted as the sheet groups them.
    static QString MingXiSql(TYiZhuDanLeiXing leiXing);

    // Builds the groups from lines read with MingXiSql (in that order); forgets ticks and moves.
    void SheZhiMingXi(const fb::DataSet &lines);
    void QingKong();
    const QList<TYiZhuDanFenZu> &FenZu() const { return m_fenZu; }
    void SheZhiGouXuan(int index, bool gouXuan);

    QString ZuBiaoTi(const TYiZhuDanFenZu &z) const;
    // A group's heading, "===== 第 n 组, 用法: X x N天 =====" (tianShu) or "..., 用法: X,共 N次 =====",
    // leaving out an empty usage and a count of none.
    static QString ZuBiaoTiWenBen(int shunXuHao, const QString &yongFa, int shu, bool tianShu);
    QString HangWenBen(const TYiZhuDanHang &h) const;
    // Moves the group at `index` one place earlier (tag 1) or later (tag -1), exchanging the
    // two groups' sequence numbers; the new index, or -1 when nothing moved.
    int YiDong(int index, int tag);

    struct ZuHe {
        QString wenBen;                  // the sheet's text, trimmed
        Decimal jinE;                    // treatment and exam request: ticked lines' amount
        QList<TShuYeFenZuHang> shuYeHang; // infusion: one row per ticked group
    };
    ZuHe ZuHeDaYin() const;

private:
    TYiZhuDanLeiXing m_leiXing;
    QString m_kuoHaoZuo, m_kuoHaoYou;
    QList<TYiZhuDanFenZu> m_fenZu;
};
