/*
 * Keeps the lines of one goods issue in memory until they are saved. A batch row becomes a PiCi,
 * is checked by JiaoYan and is appended by TianJia; CunPan then hands all lines to the stock
 * routine and, on success, replaces them with the stored ones. The receipt batch id ties the steps
 * together, so a batch may stand on only one line. A positive m_danjuhao marks the document as
 * saved and closes it to adding, removing and capturing.
 */
#include "UWuPinChuKu.h"

#include "UKuCunChaXun.h"
#include "core/TValue.h"
#include "core/UzqkFunPack_Text.h"
#include "data/UDataAccess.h"
#include "data/UMainDataModule_WuPinChuKuDengJi.h"

#include <QHash>
#include <algorithm>

const QString TWuPinChuKuDan::YiCunPanWenBen =
    QStringLiteral("本单已经存盘,不能再录入或剔除品目。如果需要继续出库,可以重新打开窗口");
const QString TWuPinChuKuDan::QingJianSuoWenBen = QStringLiteral("请先检索一个出库品目,再录入数量等信息后登记出库");
const QString TWuPinChuKuDan::KuCunBuZuWenBen = QStringLiteral("你的出库数量大于库存量,请核对后录入有效库存量");
const QString TWuPinChuKuDan::ChongFuCunPanWenBen = QStringLiteral("本单已经存盘,不能重复存盘,你可以打印出库单");
const QString TWuPinChuKuDan::WeiCunPanDaYinWenBen = QStringLiteral("当前出库单还未存盘,请存盘后再打印!");
const QString TWuPinChuKuDan::CunPanShiBaiWenBen = QStringLiteral("出库存盘失败,可能存在库存不足的项目!");
const QString TWuPinChuKuDan::TuiChuWenTi =
    QStringLiteral("有资料尚未存盘,直接退出将丢失未存盘数据,确认退出吗?");

namespace {
const QString kOK = QStringLiteral("OK");

// A negative result from the decoder is raised to 0, so a line cannot show a count below zero.
int codeCount(const QString &encoded)
{
    QStringList codes;
    return std::max(0, TzqkFunPack_Text::_Base64StrToStrArr(encoded.trimmed(), codes));
}

QStringList codesOf(const QString &encoded)
{
    QStringList codes;
    if (TzqkFunPack_Text::_Base64StrToStrArr(encoded.trimmed(), codes) <= 0)
        return {};
    return codes;
}
} // namespace

// Takes the row through a getter, so any source that answers to these field names will do. The
// names must match the aliases in PiCiLieBiao.
TWuPinChuKuDan::PiCi TWuPinChuKuDan::PiCi::Cong(const std::function<QVariant(const QString &field)> &f)
{
    auto t = [&](const char *n) { return f(QLatin1String(n)).toString().trimmed(); };
    PiCi p;
    p.RUKU_MINGXIJILUSN = f(QStringLiteral("RUKU_MINGXIJILUSN")).toLongLong();
    p.MLSN = f(QStringLiteral("MLSN")).toLongLong();
    p.MC = t("MC");
    p.GG = t("GG");
    p.DW = t("DW");
    p.JX = t("JX");
    p.LB_3MDLB = t("LB_3MDLB");
    p.YBLB = t("YBLB");
    p.SCDWDZ = f(QStringLiteral("SCDWDZ")).toString();
    p.CHANPINPIHAO = t("CHANPINPIHAO");
    p.SHENGYUSHULIANG = f(QStringLiteral("SHENGYUSHULIANG")).toLongLong();
    p.RUKU_JJ = TValue::fromVariant(f(QStringLiteral("RUKU_JJ"))).asDecimal();
    p.DJ_SJ = TValue::fromVariant(f(QStringLiteral("DJ_SJ"))).asDecimal();
    p.YPSFJY = f(QStringLiteral("YPSFJY")).toBool();
    return p;
}

const QStringList &TWuPinChuKuDan::ChuKuLeiXing()
{
    return WuPinChuKu_ShouDongLeiXing();
}

// " 12 " gives 12, while an empty text, "1.5" and "-3" give `otherwise`, because every character
// must be a digit. The upper limit is the largest 32-bit signed number: 2147483648 is refused, and
// the ok flag catches digits too long even for 64 bits.
qint64 TWuPinChuKuDan::ShuLiang(const QString &text, qint64 otherwise)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || !std::all_of(t.cbegin(), t.cend(), [](QChar c) { return c.isDigit(); }))
        return otherwise;
    bool ok = false;
    const qint64 n = t.toLongLong(&ok);
    return ok && n <= 2147483647 ? n : otherwise;
}

// `sl` is written only after the first three checks pass, so an earlier refusal leaves the
// caller's value as it was. Use it only when the result is ok.
TWuPinChuKuDan::JieGuo TWuPinChuKuDan::JiaoYan(const PiCi *p, const QString &slText, qint64 &sl) const
{
    if (YiCunPan())
        return {ZiDuan::AnNiu, YiCunPanWenBen};
    if (!p)
        return {ZiDuan::JianSuo, QingJianSuoWenBen};
    // The same item may be entered from two different batches, but not one batch twice: CunPan
    // keys its records by batch id, and a second line would overwrite the first.
    for (const Hang &h : m_hangs)
        if (h.RUKU_MINGXIJILUSN == p->RUKU_MINGXIJILUSN)
            return {ZiDuan::MingCheng,
                    QStringLiteral("你选择的出库品目 < %1 >对应的同一个进货批次已经有了,一个品目同一进货批次不能重复录入."
                                   "如需要修改,可以剔除重新录入")
                        .arg(p->MC.trimmed())};
    sl = ShuLiang(slText, -1);
    if (sl <= 0)
        return {ZiDuan::ShuLiang, QingJianSuoWenBen};
    // Taking the whole batch is allowed: with 10 left, 10 passes and 11 is refused.
    if (sl > p->SHENGYUSHULIANG)
        return {ZiDuan::ShuLiang, KuCunBuZuWenBen};
    return {};
}

// Apart from the saved state nothing is checked again, so call it only after JiaoYan has accepted
// the same batch and quantity. `lineId` must be unique in the document, because captured codes are
// matched to lines by it.
void TWuPinChuKuDan::TianJia(const PiCi &p, qint64 sl, const QString &codes, qint64 lineId)
{
    if (YiCunPan())
        return;
    Hang h;
    h.MINGXIJILUSN = lineId;
    h.MLSN = p.MLSN;
    h.MC = p.MC.trimmed();
    h.GG = p.GG.trimmed();
    h.DW = p.DW.trimmed();
    h.JX = p.JX.trimmed();
    h.LB_3MDLB = p.LB_3MDLB.trimmed();
    h.YBLB = p.YBLB.trimmed();
    h.SCDWDZ = p.SCDWDZ;
    h.SL = sl;
    h.JJ = p.RUKU_JJ;
    h.SJ = p.DJ_SJ;
    h.YPSFJY = p.YPSFJY;
    h.RUKU_MINGXIJILUSN = p.RUKU_MINGXIJILUSN;
    h.ZHUISUMA_BASE64 = codes.trimmed();
    h.ZHUISUMA_SL = codeCount(codes);
    m_hangs << h;
}

// A row outside the list is ignored, so -1 for "no selection" does no harm.
void TWuPinChuKuDan::TiChu(int row)
{
    if (!YiCunPan() && row >= 0 && row < m_hangs.size())
        m_hangs.removeAt(row);
}

// Returns an empty text when the row does not exist, which leaves the caller nothing to ask.
QString TWuPinChuKuDan::TiChuWenTi(int row) const
{
    if (row < 0 || row >= m_hangs.size())
        return QString();
    const Hang &h = m_hangs.at(row);
    return QStringLiteral("确认剔除该出库品目吗?\r\n名称: %1\r\n规格: %2\r\n单位: %3\r\n出库数量: %4")
        .arg(h.MC.trimmed(), h.GG.trimmed(), h.DW.trimmed())
        .arg(h.SL);
}

QString TWuPinChuKuDan::HeJiWenBen() const
{
    Decimal jj, sj;
    for (const Hang &h : m_hangs) {
        // Totals are built line by line in Decimal, without binary rounding: 10 pieces bought at
        // 2.50 and sold at 4.00 add 25 and 40, a profit of 15.
        jj += h.JJ * Decimal::fromInt(h.SL);
        sj += h.SJ * Decimal::fromInt(h.SL);
    }
    return QStringLiteral("本批出库登记共 %1 个品目,进价合计 %2元,售价合计 %3元，利润 %4元")
        .arg(m_hangs.size())
        .arg(moneyText(jj), moneyText(sj), moneyText(sj - jj));
}

TZhuiSuMaCaiJiList TWuPinChuKuDan::XinHangCaiJi(const PiCi &p, qint64 sl, const QString &codes) const
{
    _ZhuiSuMa_CaiJiJieDian l;
    // "-1" marks the line not yet in the document, and XinHangMa looks for the same mark; real
    // lines carry their own id, which therefore must not be -1.
    l.WeiYiJiLuHao = QStringLiteral("-1");
    l.MLSN = p.MLSN;
    l.MC = p.MC.trimmed();
    l.GG = p.GG.trimmed();
    l.DW = p.DW.trimmed();
    l.SCDWDZ = p.SCDWDZ.trimmed();
    l.JX = p.JX.trimmed();
    // With no valid quantity typed yet, the capture is opened for one piece.
    l.SL = sl > 0 ? sl : 1;
    l.CHANPINPIHAO = p.CHANPINPIHAO.trimmed();
    l.ZHUISUMA_BASE64 = codes;
    TZhuiSuMaCaiJiList lst = CaiJiLieBiao();
    lst.prepend(l);
    return lst;
}

// An answer without the new line gives an empty text, the same as a line with no codes.
QString TWuPinChuKuDan::XinHangMa(const TZhuiSuMaCaiJiList &lst)
{
    for (const _ZhuiSuMa_CaiJiJieDian &l : lst)
        if (l.WeiYiJiLuHao == QLatin1String("-1"))
            return l.ZHUISUMA_BASE64.trimmed();
    return QString();
}

// The list is a copy, so what the capture changes reaches the document only through JieShouCaiJi.
TZhuiSuMaCaiJiList TWuPinChuKuDan::CaiJiLieBiao() const
{
    TZhuiSuMaCaiJiList lst;
    for (const Hang &h : m_hangs) {
        _ZhuiSuMa_CaiJiJieDian l;
        l.WeiYiJiLuHao = QString::number(h.MINGXIJILUSN);
        l.MLSN = h.MLSN;
        l.MC = h.MC;
        l.GG = h.GG;
        l.DW = h.DW;
        l.JX = h.JX;
        l.SCDWDZ = h.SCDWDZ.trimmed();
        l.SL = h.SL;
        l.ZHUISUMA_BASE64 = h.ZHUISUMA_BASE64.trimmed();
        lst << l;
    }
    return lst;
}

// Entries that match no line, the "-1" one included, are skipped. A matching entry replaces the
// codes outright, so one that comes back empty clears them, and the count is worked out afresh.
void TWuPinChuKuDan::JieShouCaiJi(const TZhuiSuMaCaiJiList &lst)
{
    if (YiCunPan())
        return;
    for (const _ZhuiSuMa_CaiJiJieDian &l : lst)
        for (Hang &h : m_hangs)
            if (QString::number(h.MINGXIJILUSN) == l.WeiYiJiLuHao) {
                h.ZHUISUMA_BASE64 = l.ZHUISUMA_BASE64.trimmed();
                h.ZHUISUMA_SL = codeCount(h.ZHUISUMA_BASE64);
            }
}

QString TWuPinChuKuDan::CunPanWenTi(const QString &leixing) const
{
    return QStringLiteral("确认存盘吗?\r\n\r\n本单共  %1 条品目\r\n\r\n本单存盘出库类型: %2").arg(m_hangs.size()).arg(leixing);
}

// Works in three stages: copy the lines into records keyed by batch, let the stock routine store
// them and write its results into those records, then carry the results back into the lines. The
// document number is set last.
bool TWuPinChuKuDan::CunPan(TMyDataModule &dm, const TmyUserSecurityData &usd, const QString &leixing,
                            const QString &kehu)
{
    // An empty or already saved document is turned away before anything changes, so outcomes shown
    // from an earlier attempt stay as they are.
    if (YiCunPan() || m_hangs.isEmpty())
        return false;
    TWuPinChuKuDict dict;
    QHash<qint64, QStringList> codes;
    for (const Hang &h : m_hangs) {
        _TWuPinChuKuTempRec r;
        r.MLSN = h.MLSN;
        r.MC = h.MC.trimmed();
        r.GG = h.GG.trimmed();
        r.DW = h.DW.trimmed();
        r.LB_3MDLB = h.LB_3MDLB.trimmed();
        r.YBLB = h.YBLB.trimmed();
        r.SL = h.SL;
        r.JJ = h.JJ;
        r.SJ = h.SJ;
        r.YPSFJY = h.YPSFJY;
        r.RUKU_MINGXIJILUSN = h.RUKU_MINGXIJILUSN;
        dict.insert(h.RUKU_MINGXIJILUSN, r);
        const QStringList c = codesOf(h.ZHUISUMA_BASE64);
        // Only lines that have codes get an entry; a line without them is still issued.
        if (!c.isEmpty())
            codes.insert(h.RUKU_MINGXIJILUSN, c);
    }
    if (!WuPinChuKu_DengJiDaiZhuiSuMa(dm, usd, dict, leixing, kehu, codes)) {
        // every line stays, with its codes, and shows how it fared
        for (Hang &h : m_hangs) {
            // After a failure the records are looked up by batch id, the key they were inserted
            // with. A line with no message gets an empty outcome, which YouKuCunBuZu does not
            // count as a shortage.
            const auto it = dict.constFind(h.RUKU_MINGXIJILUSN);
            h.CHUKUDANJUHAO = -1;
            h.CHUKUPICIHAO = -1;
            h.RE_CHUKUSHIBAIYUANYIN = it != dict.cend() && !it->FH_CuoWuXinXi.isEmpty() ? it->FH_CuoWuXinXi : QString();
        }
        return false;
    }
    // the issue lines as stored, in the order of their ids
    QHash<qint64, Hang> before;
    // The save records carry neither JX nor SCDWDZ, so the old lines are kept by batch id to
    // supply both.
    for (const Hang &h : std::as_const(m_hangs))
        before.insert(h.RUKU_MINGXIJILUSN, h);
    QList<Hang> saved;
    for (auto it = dict.cbegin(); it != dict.cend(); ++it) {
        const Hang old = before.value(it->RUKU_MINGXIJILUSN);
        Hang h;
        h.CHUKUDANJUHAO = it->FH_ChuKuDanJuHao;
        // After a successful save the key is the issue line id, no longer the batch id it was
        // inserted under; the batch has to be read from the record itself.
        h.MINGXIJILUSN = it.key();
        h.MLSN = it->MLSN;
        h.MC = it->MC;
        h.GG = it->GG;
        h.DW = it->DW;
        h.SL = it->SL;
        h.SJ = it->SJ;
        h.JJ = it->JJ;
        h.LB_3MDLB = it->LB_3MDLB;
        h.YPSFJY = it->YPSFJY;
        h.YBLB = it->YBLB;
        h.JX = old.JX;
        h.SCDWDZ = old.SCDWDZ;
        h.CHUKUPICIHAO = it->FH_ChuKuPiCiHao;
        h.RE_CHUKUSHIBAIYUANYIN = kOK;
        h.RUKU_MINGXIJILUSN = it->RUKU_MINGXIJILUSN;
        saved << h;
    }
    // The new lines hold no trace codes; those went to the stock routine with the save.
    m_hangs = saved;
    // From here on YiCunPan reports true and the document takes no more changes. The number is
    // read from the first record, so the dictionary must not be empty.
    m_danjuhao = dict.first().FH_ChuKuDanJuHao;
    return true;
}

// An empty outcome and "OK" both count as not short, so the answer is also false before the first
// save and when a save failed without a message on any line.
bool TWuPinChuKuDan::YouKuCunBuZu() const
{
    return std::any_of(m_hangs.cbegin(), m_hangs.cend(), [](const Hang &h) {
        return !h.RE_CHUKUSHIBAIYUANYIN.isEmpty() && h.RE_CHUKUSHIBAIYUANYIN != kOK;
    });
}

fb::DataSet TWuPinChuKuDan::PiCiLieBiao(TMyDataModule &dm)
{
    // IS NOT TRUE also keeps items whose lock flag is null. The order by item and then batch
    // number puts the batches of one item next to each other.
    return dataaccess::query(dm, QStringLiteral(
        "SELECT CAST(N.RUKUSHIJIAN AS DATE) AS RUKUSHIJIAN, L.MINGCHENG AS GONGHUOSHANGMINCHENG, "
        "M.MINGXIJILUSN AS RUKU_MINGXIJILUSN, M.CHANPINPIHAO, M.YOUXIAORIQI, M.JJ AS RUKU_JJ, M.SHENGYUSHULIANG, "
        "B.LBMC, A.MLSN, A.MC, A.JX, A.GG, A.DW, A.DJ_SJ, A.YBLB, A.JSM, A.LB_3MDLB, A.SCDWDZ, A.YPSFCFY, A.YPSFJY, "
        "A.BZXX, A.YPCFYF1, A.YPCFYF2, A.KCSL FROM G_KC_R2 M JOIN G_KC_R1 N ON N.RUKUDANJUHAO = M.RUKUDANJUHAO "
        "LEFT JOIN G_GONGHUOSHANG L ON L.GONGHUOSHANGSN = N.GONGHUOSHANGSN JOIN G_3MMX A ON A.MLSN = M.MLSN "
        "LEFT JOIN G_3MLB B ON B.LBSN = A.LBSN WHERE M.SHENGYUSHULIANG > 0 AND A.ISLOCKED IS NOT TRUE "
        "AND A.LB_3MDLB IN ('西药', '草药', '成药', '卫材') ORDER BY A.MLSN, M.CHANPINPIHAO"));
}

