/*
 * Keeps the lines of one stock-take in memory, checks typed counts and hands the lines to the
 * saving routine; static queries supply the batches, books and trace codes. A batch row becomes a
 * line through HangOf, is placed by TianJia or PiLiangShengCheng in item-then-batch order, and may
 * get new codes from JieShouCaiJi. CunPan stores the document number on success, and from then on
 * the methods that change lines return without doing anything.
 */
#include "UKuCunPanDianDengJi.h"

#include "core/TValue.h"
#include "core/UzqkFunPack_Text.h"
#include "data/UDataAccess.h"

#include <QSet>
#include <algorithm>

using namespace kucunpandian;

// The document's own methods refuse silently after a save; the window tests YiCunPan first and
// shows this text.
const QString TKuCunPanDianDan::YiCunPanWenBen =
    QStringLiteral("本单已经存盘,不能再录入或剔除品目。如果需要继续录入盘点数据,可以重新打开盘点登记窗口");
const QString TKuCunPanDianDan::QingJianSuoWenBen =
    QStringLiteral("请先检索一个盘点品目,再录入实物数量等信息后纳入盘点");
const QString TKuCunPanDianDan::ShuLiangCuoWuWenBen = QStringLiteral("录入的实物数量错误");
const QString TKuCunPanDianDan::DouWeiLingWenBen = QStringLiteral("账面数量 和 实物数量 都为0,没有必要登记盘点");

namespace {

qint64 number(const fb::DataSet &ds, int row, const char *f)
{
    return ds.value(row, QLatin1String(f)).toLongLong();
}

// TianJia's binary search and the sort in PiLiangShengCheng must share this order, or new lines
// land in the wrong place. Item 5 batch 90 comes before item 5 batch 101, and both before item 7
// batch 12.
bool before(const TKuCunPanDianDan::Hang &a, const TKuCunPanDianDan::Hang &b)
{
    return a.MLSN != b.MLSN ? a.MLSN < b.MLSN : a.RUKU_MINGXIJILUSN < b.RUKU_MINGXIJILUSN;
}

void setCodes(TKuCunPanDianDan::Hang &h, const QStringList &codes)
{
    // Before and After start out equal, so a line shows no change of codes until a capture
    // replaces After.
    h.ZHUISUMA_BASE64_Before = h.ZHUISUMA_BASE64_After = codes.isEmpty() ? QString()
                                                                          : TzqkFunPack_Text::_StrArrToBase64Str(codes);
    h.ZHUISUMA_SL_Before = h.ZHUISUMA_SL_After = int(codes.size());
}

// The batch-list query: receipt batches of unlocked stock items, not those a stock-take gain made.
QString piCiSql(const QString &condition)
{
    // The condition is appended after the WHERE clause, so it must begin with AND and may end with
    // an ORDER BY. Callers must also bind :RUKUDANLEIXING. The supplier and category are left
    // joins, so a batch lacking either is still listed, with nulls.
    return QStringLiteral(
               "SELECT N.RUKUSHIJIAN, L.MINGCHENG AS GONGHUOSHANGMINCHENG, M.MINGXIJILUSN AS RUKU_MINGXIJILUSN, "
               "M.CHANPINPIHAO, M.YOUXIAORIQI, M.SHENGCHANRIQI, M.JJ AS RUKU_JJ, M.SJ AS RUKU_SJ, M.SHENGYUSHULIANG, "
               "B.LBMC, A.MLSN, A.MC, A.JX, A.GG, A.DW, A.YBLB, A.JSM, A.LB_3MDLB, A.SCDWDZ, A.YPSFCFY, A.YPSFJY, "
               "A.BZXX, A.YPCFYF1, A.YPCFYF2, A.KCSL AS SL_ZONGKUCUN, N.GONGHUOSHANGSN "
               "FROM G_KC_R2 M JOIN G_KC_R1 N ON N.RUKUDANJUHAO = M.RUKUDANJUHAO "
               "LEFT JOIN G_GONGHUOSHANG L ON L.GONGHUOSHANGSN = N.GONGHUOSHANGSN "
               "JOIN G_3MMX A ON A.MLSN = M.MLSN LEFT JOIN G_3MLB B ON B.LBSN = A.LBSN "
               "WHERE NOT A.ISLOCKED AND N.RUKUDANLEIXING <> :RUKUDANLEIXING %1")
        .arg(condition);
}

} // namespace

// With a book of 10, "12" and "0" are both accepted, the latter as a complete loss; with a book of
// 0, "0" is refused because nothing would be booked. `shiji` is written on refusal too, so callers
// must test the returned text.
QString TKuCunPanDianDan::JiaoYanShuLiang(const QString &typed, qint64 zhangmian, qint64 &shiji)
{
    bool ok = false;
    const qint64 v = typed.trimmed().toLongLong(&ok);
    // Empty, non-numeric and overflowing text all become -1 and so share the refusal of a negative
    // count.
    shiji = ok ? v : -1;
    if (shiji < 0)
        return ShuLiangCuoWuWenBen;
    if (shiji == 0 && zhangmian == 0)
        return DouWeiLingWenBen;
    return QString();
}

TKuCunPanDianDan::Hang TKuCunPanDianDan::HangOfRow(const fb::DataSet &ds, int row, qint64 shiji)
{
    return HangOf([&](const QString &f) { return ds.value(row, f); }, shiji);
}

// Fills what the batch row knows. The line id, trace codes, reason and remark are left for the
// caller to set.
TKuCunPanDianDan::Hang TKuCunPanDianDan::HangOf(const std::function<QVariant(const QString &field)> &f, qint64 shiji)
{
    auto t = [&](const char *n) { return f(QLatin1String(n)).toString().trimmed(); };
    auto i = [&](const char *n) { return f(QLatin1String(n)).toLongLong(); };
    Hang h;
    h.MLSN = i("MLSN");
    h.MC = t("MC");
    h.GG = t("GG");
    h.DW = t("DW");
    h.SCDWDZ = t("SCDWDZ");
    h.JX = t("JX");
    h.LB_3MDLB = t("LB_3MDLB");
    h.YBLB = t("YBLB");
    h.CHANPINPIHAO = t("CHANPINPIHAO");
    h.DJ_JJ = TValue::fromVariant(f(QStringLiteral("RUKU_JJ"))).asDecimal();
    h.DJ_SJ = TValue::fromVariant(f(QStringLiteral("RUKU_SJ"))).asDecimal();
    h.SL_ZHANGMIAN = i("SHENGYUSHULIANG");
    h.SL_SHIJI = shiji;
    h.SL_ZONGKUCUN = i("SL_ZONGKUCUN");
    // Derived from the book in the row. The window may put a fresher book into the line
    // afterwards, which is why TianJia derives it again.
    h.YINGKUILEIXING = YingKuiLeiXing(h.SL_ZHANGMIAN, h.SL_SHIJI);
    h.YPSFJY = f(QStringLiteral("YPSFJY")).toBool();
    h.RUKU_MINGXIJILUSN = i("RUKU_MINGXIJILUSN");
    // A null would convert to 0 and look like a supplier number, so a batch without supplier is
    // marked -1.
    const QVariant ghs = f(QStringLiteral("GONGHUOSHANGSN"));
    h.RUKU_GONGHUOSHANGSN = ghs.isNull() ? -1 : ghs.toLongLong();
    h.SHENGCHANRIQI = f(QStringLiteral("SHENGCHANRIQI")).toDate();
    h.YOUXIAORIQI = f(QStringLiteral("YOUXIAORIQI")).toDate();
    return h;
}

int TKuCunPanDianDan::HangOfBatch(qint64 batch) const
{
    for (int i = 0; i < m_hangs.size(); ++i)
        if (m_hangs.at(i).RUKU_MINGXIJILUSN == batch)
            return i;
    return -1;
}

QString TKuCunPanDianDan::ChongFuWenTi(const QString &mc)
{
    return QStringLiteral("你选择的盘点品目 < %1 > 本批已经有了,不能重复录入.确认需要删除已有的，以本次录入数据为准吗?")
        .arg(mc.trimmed());
}

void TKuCunPanDianDan::TianJia(Hang h)
{
    if (YiCunPan())
        return;
    // The caller may have changed either quantity since the line was built, so the stored type is
    // not relied on.
    h.YINGKUILEIXING = YingKuiLeiXing(h.SL_ZHANGMIAN, h.SL_SHIJI);
    // The old line goes before the new position is searched, so the position fits the shortened
    // list. Recounting batch 12 among 11, 12, 13 of one item leaves 11, 13 and inserts at index 1.
    const int old = HangOfBatch(h.RUKU_MINGXIJILUSN);
    if (old >= 0)
        m_hangs.removeAt(old);
    m_hangs.insert(int(std::upper_bound(m_hangs.cbegin(), m_hangs.cend(), h, before) - m_hangs.cbegin()), h);
}

// The row must exist; unlike TiChu, this does no range check.
QString TKuCunPanDianDan::TiChuWenTi(int row) const
{
    const Hang &h = m_hangs.at(row);
    return QStringLiteral("确认剔除该盘点品目吗?\r\n名称: %1\r\n规格: %2\r\n单位: %3\r\n盈亏量: %4")
        .arg(h.MC.trimmed(), h.GG.trimmed(), h.DW.trimmed())
        .arg(h.YINGKUISHULIANG());
}

void TKuCunPanDianDan::TiChu(int row)
{
    if (!YiCunPan() && row >= 0 && row < m_hangs.size())
        m_hangs.removeAt(row);
}

// `firstId` must open a block of as many free ids as there are rows: 500 with three rows gives
// 500, 501 and 502.
void TKuCunPanDianDan::PiLiangShengCheng(const fb::DataSet &batches, const QHash<qint64, QStringList> &codes,
                                         qint64 firstId)
{
    if (YiCunPan())
        return;
    m_hangs.clear();
    m_hangs.reserve(batches.rowCount());
    for (int r = 0; r < batches.rowCount(); ++r) {
        // The remaining quantity is passed as the count too, so book and count agree until the
        // batch is counted by hand.
        Hang h = HangOfRow(batches, r, number(batches, r, "SHENGYUSHULIANG"));
        h.MINGXIJILUSN = firstId + r;
        setCodes(h, codes.value(h.RUKU_MINGXIJILUSN));
        m_hangs << h;
    }
    // ShengChengPiCi's query has no ORDER BY, and TianJia needs a sorted list. Ids were given
    // before this sort, so they need not rise down the list.
    std::stable_sort(m_hangs.begin(), m_hangs.end(), before);
}

// Whatever is neither gain nor loss counts as matching, so the three parts add up to `zong`.
TKuCunPanDianDan::TongJi TKuCunPanDianDan::Tongji() const
{
    TongJi t;
    t.zong = int(m_hangs.size());
    for (const Hang &h : m_hangs) {
        const QString lx = YingKuiLeiXing(h.SL_ZHANGMIAN, h.SL_SHIJI);
        if (lx == PanYing)
            ++t.panYing;
        else if (lx == PanKui)
            ++t.panKui;
        else
            ++t.xiangFu;
    }
    return t;
}

QString TKuCunPanDianDan::CunPanWenTi() const
{
    const TongJi t = Tongji();
    return QStringLiteral("确认存盘吗?\r\n\r\n本单共  %1 条盘点品目\r\n\r\n其中:相符 %2 项，盘盈 %3 项，盘亏 %4项\r\n\r\n"
                          "存盘后，账面库存将调整同实物数量一致!")
        .arg(t.zong)
        .arg(t.xiangFu)
        .arg(t.panYing)
        .arg(t.panKui);
}

// The line id as text is the key by which JieShouCaiJi finds the line again. The After codes are
// sent, so a second capture starts from the result of the first.
TZhuiSuMaCaiJiList TKuCunPanDianDan::CaiJiLieBiao() const
{
    TZhuiSuMaCaiJiList lst;
    for (const Hang &h : m_hangs) {
        _ZhuiSuMa_CaiJiJieDian l;
        l.WeiYiJiLuHao = QString::number(h.MINGXIJILUSN);
        l.MLSN = h.MLSN;
        l.MC = h.MC.trimmed();
        l.GG = h.GG.trimmed();
        l.DW = h.DW.trimmed();
        l.SCDWDZ = h.SCDWDZ.trimmed();
        l.JX = h.JX.trimmed();
        l.CHANPINPIHAO = h.CHANPINPIHAO.trimmed();
        l.SL = h.SL_SHIJI;
        l.ZHUISUMA_BASE64 = h.ZHUISUMA_BASE64_After;
        lst << l;
    }
    return lst;
}

// Matches by id, not position, so lines without an entry in the answer keep their codes. Only
// After is replaced; Before still tells what the batch held when entered.
void TKuCunPanDianDan::JieShouCaiJi(const TZhuiSuMaCaiJiList &lst)
{
    if (YiCunPan())
        return;
    for (const _ZhuiSuMa_CaiJiJieDian &l : lst)
        for (Hang &h : m_hangs)
            if (QString::number(h.MINGXIJILUSN) == l.WeiYiJiLuHao) {
                QStringList codes;
                h.ZHUISUMA_BASE64_After = l.ZHUISUMA_BASE64;
                h.ZHUISUMA_SL_After = std::max(0, TzqkFunPack_Text::_Base64StrToStrArr(l.ZHUISUMA_BASE64, codes));
            }
}

// An empty or already saved document returns false without touching `error`, so the caller needs a
// text of its own for that case.
bool TKuCunPanDianDan::CunPan(TMyDataModule &dm, const TmyUserSecurityData &usd, const QString &beizhu,
                              QString &error, const std::function<bool(int done)> &progress)
{
    if (YiCunPan() || m_hangs.isEmpty())
        return false;
    const qint64 djh = KuCunPanDian_CunPan(dm, usd, beizhu, m_hangs, error, progress);
    if (djh < 1)
        return false;
    m_danjuhao = djh;
    return true;
}

fb::DataSet TKuCunPanDianDan::PiCiLieBiao(TMyDataModule &dm, FanWei fanwei)
{
    QString condition = QStringLiteral("AND A.LB_3MDLB IN (:L1, :L2, :L3, :L4) ");
    fb::Params p{{"RUKUDANLEIXING", PanYingRuKuLeiXing},
                 {"L1", QStringLiteral("西药")},
                 {"L2", QStringLiteral("草药")},
                 {"L3", QStringLiteral("成药")},
                 {"L4", QStringLiteral("卫材")}};
    if (fanwei == FanWei::YouYuLiang) {
        condition += QStringLiteral("AND M.SHENGYUSHULIANG > 0 ");
    } else {
        // The age is counted back from the database's current time in years of 365 days, so three
        // years bind 1095. Only these ranges use :TIANSHU, hence it is bound here and not above.
        condition += QStringLiteral("AND DATEDIFF(DAY, N.RUKUSHIJIAN, FUN_NOW()) <= :TIANSHU ");
        const int years = fanwei == FanWei::Jin1Nian ? 1 : fanwei == FanWei::Jin3Nian ? 3 : 5;
        p.insert(QStringLiteral("TIANSHU"), 365 * years);
    }
    return dataaccess::query(dm, piCiSql(condition + QStringLiteral("ORDER BY A.MLSN, M.CHANPINPIHAO")), p);
}

// Unlike the search list there is no category filter, so items outside those four categories are
// generated as well.
fb::DataSet TKuCunPanDianDan::ShengChengPiCi(TMyDataModule &dm)
{
    return dataaccess::query(dm, piCiSql(QStringLiteral("AND M.SHENGYUSHULIANG > 0")), {{"RUKUDANLEIXING", PanYingRuKuLeiXing}});
}

QHash<qint64, QStringList> TKuCunPanDianDan::WeiChuKuMa(TMyDataModule &dm)
{
    const fb::DataSet ds = dataaccess::query(dm, QStringLiteral(
        "SELECT Z.RUKU_MINGXIJILUSN, Z.ZHUISUMA FROM G_KC_R3 Z JOIN G_KC_R2 M ON M.MINGXIJILUSN = Z.RUKU_MINGXIJILUSN "
        "WHERE NOT Z.SHIFOUSHIYONG AND M.SHENGYUSHULIANG > 0 AND Z.MLSN = M.MLSN ORDER BY Z.MINGXIJILUSN"));
    // The hash has no order of its own; the ORDER BY keeps the codes in order within each batch's
    // list.
    QHash<qint64, QStringList> codes;
    for (int r = 0; r < ds.rowCount(); ++r)
        codes[ds.value(r, 0).toLongLong()] << ds.value(r, 1).toString().trimmed();
    return codes;
}

// Does not ask for remaining stock, unlike WeiChuKuMa, so a batch with a book of 0 can still
// return codes.
QStringList TKuCunPanDianDan::PiCiMa(TMyDataModule &dm, qint64 batch)
{
    const fb::DataSet ds = dataaccess::query(dm,
        QStringLiteral("SELECT Z.ZHUISUMA FROM G_KC_R3 Z JOIN G_KC_R2 M ON M.MINGXIJILUSN = Z.RUKU_MINGXIJILUSN "
                       "WHERE NOT Z.SHIFOUSHIYONG AND Z.RUKU_MINGXIJILUSN = :SN AND Z.MLSN = M.MLSN "
                       "ORDER BY Z.MINGXIJILUSN"),
        {{"SN", batch}});
    QStringList codes;
    for (int r = 0; r < ds.rowCount(); ++r)
        codes << ds.value(r, 0).toString().trimmed();
    return codes;
}

// On false the two outputs keep the caller's values, which TianChongPiCiZhuiSuMa uses as its
// fallback.
bool TKuCunPanDianDan::DangQianKuCun(TMyDataModule &dm, qint64 batch, qint64 &zhangmian, qint64 &zongkucun)
{
    const fb::DataSet ds = dataaccess::query(dm, QStringLiteral("SELECT COALESCE(M.SHENGYUSHULIANG, 0), COALESCE(A.KCSL, 0) "
                                                   "FROM G_KC_R2 M LEFT JOIN G_3MMX A ON A.MLSN = M.MLSN "
                                                   "WHERE M.MINGXIJILUSN = :SN"),
                                    {{"SN", batch}});
    if (ds.rowCount() != 1)
        return false;
    zhangmian = ds.value(0, 0).toLongLong();
    zongkucun = ds.value(0, 1).toLongLong();
    return true;
}
