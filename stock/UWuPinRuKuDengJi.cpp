/*
 * Holds a goods receipt in memory while it is being entered and writes it to the database in one
 * save. Input texts go through JiaoYan, which turns them into typed values; TianJia and XiuGai put
 * lines into m_hangs, and the trace codes make a round trip through CaiJiLieBiao and JieShouCaiJi.
 * CunPan draws a document number and passes lines and codes on together. Once that succeeds, the
 * changing methods do nothing, so the lines in memory stay as they were saved.
 */
#include "UWuPinRuKuDengJi.h"

#include "core/UzqkFunPack_Text.h"
#include "data/UMainDataModule.h"

#include <algorithm>

const QString TWuPinRuKuDan::YiCunPanWenBen =
    QStringLiteral("本单已经存盘,不能再录入或修改、剔除品目。如果需要继续入库,可以重新打开登记窗口");
const QString TWuPinRuKuDan::QingJianSuoWenBen =
    QStringLiteral("请先检索一个入库品目,再录入价格，数量等信息后登记入库");
const QString TWuPinRuKuDan::RiQiCuoWuWenBen = QStringLiteral("日期输入错误,请输入形如 :20210318格式");

const QStringList &TWuPinRuKuDan::RuKuLeiXing()
{
    static const QStringList types{QStringLiteral("普通进货入库"), QStringLiteral("调拨入库"),
                                   QStringLiteral("供货商赠送入库")};
    return types;
}

namespace {
// Digits with at most one point: what the price edits let through; never a sign.
bool parsePrice(const QString &text, Decimal &out)
{
    const QString t = text.trimmed();
    // Signs are refused before parsing, so "-1" and "+1" both fail, while "0" is a valid price, as
    // for goods received free of charge.
    if (t.isEmpty() || t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+')))
        return false;
    const std::optional<Decimal> d = Decimal::parse(t);
    if (!d)
        return false;
    out = *d;
    return true;
}

bool parseDate(const QString &text, QDate &out)
{
    QDateTime dt;
    if (!TzqkFunPack_Text::CombineDateStrAndTTimeToTDateTime(text.trimmed(), QDateTime(QDate(2000, 1, 1), QTime(0, 0)),
                                                            dt))
        return false;
    out = dt.date();
    return true;
}

} // namespace

// Checks purchase price, sale price, quantity, production date and expiry date in that order and
// stops at the first failure, naming the field so the caller can point to it. An empty result
// means success. After a failure out may be partly filled and must not be used.
TWuPinRuKuDan::JieGuo TWuPinRuKuDan::JiaoYan(const ShuRu &in, ZhiBiao &out)
{
    if (!parsePrice(in.jj, out.jj))
        return {QStringLiteral("JJ"), QingJianSuoWenBen};
    if (!parsePrice(in.sj, out.sj))
        return {QStringLiteral("SJ"), QingJianSuoWenBen};
    const QString sl = in.sl.trimmed();
    // Only digits pass, so "1.5", "-3" and blank text are refused. "12" gives 12; "0" and
    // "2147483648" fail the range check below, and a number too long for 64 bits clears ok.
    bool ok = !sl.isEmpty() && std::all_of(sl.cbegin(), sl.cend(), [](QChar c) { return c.isDigit(); });
    out.sl = ok ? sl.toLongLong(&ok) : 0;
    if (!ok || out.sl <= 0 || out.sl > 2147483647)
        return {QStringLiteral("SL"), QingJianSuoWenBen};
    if (!parseDate(in.scrq, out.scrq))
        return {QStringLiteral("SCRQ"), RiQiCuoWuWenBen};
    if (!parseDate(in.yxrq, out.yxrq))
        return {QStringLiteral("YXRQ"), RiQiCuoWuWenBen};
    return {};
}

// Compares the item number only and blocks nothing: the same item in another batch is a legitimate
// second line, so the caller gets a warning text, or an empty string if the item is new.
QString TWuPinRuKuDan::ChongFuTiShi(qint64 mlsn, const QString &mc) const
{
    for (const Hang &h : m_hangs)
        if (h.MLSN == mlsn)
            return QStringLiteral("入库表已经有 <%1 >,注意勿重复录入。同一品目不同批号的，才可以做两次录入。").arg(mc);
    return QString();
}

void TWuPinRuKuDan::TianJia(const Hang &h)
{
    if (!YiCunPan())
        m_hangs << h;
}

// Changes only the entered values. The line number, the item, the earlier prices and the captured
// codes stay as they were.
void TWuPinRuKuDan::XiuGai(int row, const ZhiBiao &v, const QString &pihao)
{
    if (YiCunPan() || row < 0 || row >= m_hangs.size())
        return;
    Hang &h = m_hangs[row];
    h.RUKUSHULIANG = v.sl;
    h.DJ_JJ = v.jj;
    h.DJ_SJ = v.sj;
    h.SHENGCHANRIQI = v.scrq;
    h.YOUXIAORIQI = v.yxrq;
    h.CHANPINPIHAO = pihao.trimmed();
}

void TWuPinRuKuDan::TiChu(int row)
{
    if (!YiCunPan() && row >= 0 && row < m_hangs.size())
        m_hangs.removeAt(row);
}

// Profit is the sale total minus the purchase total. Ten packs bought at 2 and sold at 3 add 20
// and 30, which gives 10; it turns negative when goods are priced below cost.
QString TWuPinRuKuDan::HeJiWenBen() const
{
    Decimal jj, sj;
    for (const Hang &h : m_hangs) {
        jj += h.XJ_JJ();
        sj += h.DJ_SJ * Decimal::fromInt(h.RUKUSHULIANG);
    }
    return QStringLiteral("本批进货登记共 %1 个品目,进价合计 %2元,售价合计 %3元，预计利润 %4元")
        .arg(m_hangs.size())
        .arg(moneyText(jj), moneyText(sj), moneyText(sj - jj));
}

TZhuiSuMaCaiJiList TWuPinRuKuDan::CaiJiLieBiao() const
{
    TZhuiSuMaCaiJiList lst;
    for (const Hang &h : m_hangs) {
        _ZhuiSuMa_CaiJiJieDian l;
        // The line number travels as text and is the key by which JieShouCaiJi finds the line
        // again.
        l.WeiYiJiLuHao = QString::number(h.MINGXIJILUSN);
        l.MLSN = h.MLSN;
        l.MC = h.MC;
        l.GG = h.GG;
        l.SL = h.RUKUSHULIANG;
        l.DW = h.DW;
        l.CHANPINPIHAO = h.CHANPINPIHAO;
        l.SCDWDZ = h.SCDWDZ;
        l.JX = h.JX;
        l.ZHUISUMA_BASE64 = h.ZHUISUMA_BASE64;
        lst << l;
    }
    return lst;
}

// Matches by line number, not by position, so the returned list may be reordered or shortened;
// lines it does not mention keep their codes.
void TWuPinRuKuDan::JieShouCaiJi(const TZhuiSuMaCaiJiList &lst)
{
    if (YiCunPan())
        return;
    for (const _ZhuiSuMa_CaiJiJieDian &l : lst)
        for (Hang &h : m_hangs)
            if (QString::number(h.MINGXIJILUSN) == l.WeiYiJiLuHao) {
                QStringList codes;
                h.ZHUISUMA_BASE64 = l.ZHUISUMA_BASE64;
                // A negative result from the decoder is stored as a count of 0.
                h.ZHUISUMA_SL = std::max(0, TzqkFunPack_Text::_Base64StrToStrArr(l.ZHUISUMA_BASE64, codes));
            }
}

QList<_PinMuRuKuMingXiRec> TWuPinRuKuDan::Records() const
{
    QList<_PinMuRuKuMingXiRec> recs;
    for (const Hang &h : m_hangs) {
        _PinMuRuKuMingXiRec r;
        r.MINGXIJILUSN = h.MINGXIJILUSN;
        r.MLSN = h.MLSN;
        r.MC = h.MC;
        r.GG = h.GG;
        r.DW = h.DW;
        r.RUKUSHULIANG = h.RUKUSHULIANG;
        // Nothing has been issued from a new batch yet, so the remaining quantity starts equal to
        // the received one.
        r.SHENGYUSHULIANG = h.RUKUSHULIANG;
        r.JJ_before = h.DJ_JJ_before;
        r.JJ_now = h.DJ_JJ;
        r.SJ_before = h.DJ_SJ_before;
        r.SJ_now = h.DJ_SJ;
        r.CHANPINPIHAO = h.CHANPINPIHAO;
        r.SHENGCHANRIQI = h.SHENGCHANRIQI;
        r.YOUXIAORIQI = h.YOUXIAORIQI;
        recs << r;
    }
    return recs;
}

// Gives one record per line, in the same order as Records; a line without captured codes yields a
// record with empty text.
QList<_ZhuiSuMaRuKuMingXiRec> TWuPinRuKuDan::CodeRecords() const
{
    QList<_ZhuiSuMaRuKuMingXiRec> recs;
    for (const Hang &h : m_hangs)
        recs << _ZhuiSuMaRuKuMingXiRec{h.MINGXIJILUSN, h.MLSN, h.ZHUISUMA_BASE64.trimmed()};
    return recs;
}

// Returns false for a saved or empty document and when either database step fails. After a failure
// the lines remain editable and saving can be tried again; the next try draws a new number, so
// document numbers can have gaps.
bool TWuPinRuKuDan::CunPan(TMyDataModule &dm, const TmyUserSecurityData &usd, qint64 gonghuoshangsn,
                           const QString &leixing, const QDateTime &rukushijian)
{
    if (YiCunPan() || m_hangs.isEmpty())
        return false;
    qint64 djh = -1;
    if (!dm.RunOperation([&] { djh = dm.DBExecProc_GetSequenceValue(QStringLiteral("SEQ_KB01")); }))
        return false;
    if (!dm.WuPinRuKu_DengJi(usd, djh, gonghuoshangsn, leixing, rukushijian, Records(), CodeRecords()))
        return false;
    // Set only after the registration has succeeded, because this number is what marks the
    // document as saved.
    m_danjuhao = djh;
    return true;
}

fb::DataSet TWuPinRuKuDan::PinMu(TMyDataModule &dm)
{
    // The left join keeps items that have no matching category row; their LBMC is null.
    return dm.Query(QStringLiteral("SELECT A.MLSN, A.LB_3MDLB, A.MC, A.JX, A.GG, A.DW, A.KCSL, A.DJ_JJ, A.DJ_SJ, "
                                   "A.YBLB, A.SCDWDZ, A.YPSFJY, A.YPSFCFY, A.JSM, C.LBMC FROM G_3MMX A "
                                   "LEFT JOIN G_3MLB C ON C.LBSN = A.LBSN WHERE NOT A.ISLOCKED "
                                   "AND A.LB_3MDLB IN ('西药', '草药', '成药', '卫材') ORDER BY A.LB_3MDLB, A.MC, A.GG"));
}

fb::DataSet TWuPinRuKuDan::JiWangRuKu(TMyDataModule &dm, qint64 mlsn)
{
    // Shows the 20 latest receipt lines of the item, newest first. The left join keeps receipts
    // whose supplier is not found.
    return dm.Query(QStringLiteral("SELECT A.RUKUSHIJIAN, C.MINGCHENG, B.MC, B.GG, B.DW, B.RUKUSHULIANG, B.JJ, B.SJ, "
                                   "A.RUKUDANLEIXING, B.SHENGCHANRIQI, B.YOUXIAORIQI FROM G_KC_R1 A "
                                   "JOIN G_KC_R2 B ON B.RUKUDANJUHAO = A.RUKUDANJUHAO "
                                   "LEFT JOIN G_GONGHUOSHANG C ON C.GONGHUOSHANGSN = A.GONGHUOSHANGSN "
                                   "WHERE B.MLSN = :SQLMLSN ORDER BY A.RUKUSHIJIAN DESC FETCH FIRST 20 ROWS ONLY"),
                    {{"SQLMLSN", mlsn}});
}
