/*
 * Carries a stock document from the data a subclass has read to the printed page:
 * TianChongBingDaYin rebuilds both tables, fills one head row and a row per line, then prints. The
 * subclass's two field lists drive the bound aliases as well as the columns, so a change there
 * reaches both. Design mode rebuilds the same tables but reads no document.
 */
#include "UFrame_PRN_KuCunDanJu.h"

namespace {
QStringList aliases(const QVector<TFrame_PRN::TZiDuan> &fields)
{
    QStringList out;
    for (const TFrame_PRN::TZiDuan &f : fields)
        if (f.alias)
            out << QString::fromUtf8(f.alias);
    return out;
}
} // namespace

void TFrame_PRN_KuCunDanJu::BangDingShuJuJi()
{
    BangDing(JiGouBieMing() + aliases(TouZiDuan()), aliases(MingXiZiDuan()), {}, true);
}

void TFrame_PRN_KuCunDanJu::ChongJianBiaoGe()
{
    ChongJianBiao(FR_MT_A, JiGouZiDuan() + ZiDuanLieBiao(TouZiDuan()));
    ChongJianBiao(FR_MT_B, ZiDuanLieBiao(MingXiZiDuan()));
}

bool TFrame_PRN_KuCunDanJu::TianChongBingDaYin(
    const TmyUserSecurityData *usd, const QHash<QString, QVariant> &head, const fb::DataSet &lines,
    const std::function<void(const fb::DataSet &, int, QHash<QString, QVariant> &)> &extra)
{
    ChongJianBiaoGe();
    FR_MT_A.appendRow();
    TianJiGouXinXi(usd);
    TianZhi(FR_MT_A, 0, TouZiDuan(), head);
    for (int r = 0; r < lines.rowCount(); ++r) {
        QHash<QString, QVariant> values = DuHang(lines, r, MingXiZiDuan());
        // Runs before TianZhi writes the row, so what `extra` inserts replaces the value DuHang
        // read under the same name.
        if (extra)
            extra(lines, r, values);
        TianZhi(FR_MT_B, FR_MT_B.appendRow(), MingXiZiDuan(), values);
    }
    return YunXingDaYin(usd);
}

bool TFrame_PRN_KuCunDanJu::SheJiDaYinMuBan(const TmyUserSecurityData *usd)
{
    ChongJianBiaoGe();
    FR_MT_A.appendRow();
    TianJiGouXinXi(nullptr); // the name only
    FR_MT_B.appendRow();
    SheJiMoNiZhi();
    return YunXingSheJi(usd);
}
