/*
 * Holds one inspection record for medicines in memory, from the first line entered until it is
 * saved, and runs the queries for choosable items and past records. TianJia has JiaoYan check the
 * input and build a line, gives that line a number and appends it to m_hangs; TiChu removes lines,
 * and CunPan writes them all under one new record number. Once YiCunPan() reports the record as
 * saved, adding, removing and saving again are refused. Checks answer with a field name and a
 * message, and an empty field name means success.
 */
#include "UYaoPinYangHuDengJi.h"

#include "core/UzqkFunPack_Text.h"
#include "core/UmyUserSecurityData.h"
#include "data/UMainDataModule.h"

#include <functional>

const QString TYaoPinYangHuDan::YiCunPanWenBen = QStringLiteral("当前单据已存盘,不能重复存盘");
const QString TYaoPinYangHuDan::QingXuanYaoPinWenBen = QStringLiteral("请先选择一个养护药品");
const QString TYaoPinYangHuDan::ChongFuWenBen = QStringLiteral("这个药品本批养护已经有了，请不要重复登记!");
// The limits in these texts repeat the numbers compared in JiaoYan, so the two have to be changed
// together.
const QString TYaoPinYangHuDan::WenDuWenBen = QStringLiteral("存放环境温度只能在 -30°C 到 30°C 之间");
const QString TYaoPinYangHuDan::WenDuKongWenBen = QStringLiteral("请输入存放环境温度(-30°C 到 30°C)");
const QString TYaoPinYangHuDan::ShiDuWenBen = QStringLiteral("存放环境湿度只能在 0 到 100 之间");
const QString TYaoPinYangHuDan::ShiDuKongWenBen = QStringLiteral("请输入存放环境湿度(0 到 100)");
const QString TYaoPinYangHuDan::JieLunWenBen = QStringLiteral("必须输入养护结论");

namespace {
// A reading with at most two decimals (what the register stores); nothing for empty or bad text.
std::optional<Decimal> reading(const QString &text)
{
    // Too many decimals give the same empty result as unreadable text: 21.5 is accepted, while
    // 21.125 has three decimals and is refused, not rounded.
    const std::optional<Decimal> d = Decimal::parse(text.trimmed());
    if (!d || d->normalized().scale() > 2)
        return std::nullopt;
    return d;
}
} // namespace

// Stops at the first failed check and names the field concerned. The caller's line is written only
// after the last check, so a refusal leaves it unchanged.
TYaoPinYangHuDan::JieGuo TYaoPinYangHuDan::JiaoYan(const ShuRu &in, _YaoPinYangHuMingXiRec &line) const
{
    if (YiCunPan())
        return {QStringLiteral("Append"), YiCunPanWenBen};
    if (in.MLSN <= 0)
        return {QStringLiteral("JianSuo"), QingXuanYaoPinWenBen};
    // An item may occur once per record. Only the lines of this record are compared, so the same
    // item can appear in other records.
    for (const _YaoPinYangHuMingXiRec &h : m_hangs)
        if (h.MLSN == in.MLSN)
            return {QStringLiteral("MC"), ChongFuWenBen};
    // an empty or unreadable reading is refused, never stored as 0
    const std::optional<Decimal> wendu = reading(in.WENDU);
    if (!wendu)
        return {QStringLiteral("WENDU"), WenDuKongWenBen};
    // Both limits are allowed: -30 and 30 pass, 30.01 is refused.
    if (*wendu < Decimal::fromInt(-30) || *wendu > Decimal::fromInt(30))
        return {QStringLiteral("WENDU"), WenDuWenBen};
    const std::optional<Decimal> shidu = reading(in.SHIDU);
    if (!shidu)
        return {QStringLiteral("SHIDU"), ShiDuKongWenBen};
    // 0 and 100 themselves pass; -0.5 and 100.01 do not.
    if (shidu->isNegative() || *shidu > Decimal::fromInt(100))
        return {QStringLiteral("SHIDU"), ShiDuWenBen};
    if (in.YANGHUJIELUN.trimmed().isEmpty())
        return {QStringLiteral("YANGHUJIELUN"), JieLunWenBen};
    // Starts from a blank line so that nothing the caller left in it survives. MINGXIJILUHAO is
    // not set here; TianJia fills it in. Location, appearance, packaging and storage condition may
    // be empty, unlike the conclusion.
    line = _YaoPinYangHuMingXiRec();
    line.MLSN = in.MLSN;
    line.MC = in.MC.trimmed();
    line.GG = in.GG.trimmed();
    line.DW = in.DW.trimmed();
    line.CUNFANGWEIZHI = in.CUNFANGWEIZHI.trimmed();
    line.WAIGUAN = in.WAIGUAN.trimmed();
    line.BAOZHUANG = in.BAOZHUANG.trimmed();
    line.CHUCUNQINGKUANG = in.CHUCUNQINGKUANG.trimmed();
    line.YANGHUJIELUN = in.YANGHUJIELUN.trimmed();
    line.WENDU = *wendu;
    line.SHIDU = *shidu;
    return {};
}

TYaoPinYangHuDan::JieGuo TYaoPinYangHuDan::TianJia(const ShuRu &in, const std::function<qint64()> &nextId)
{
    _YaoPinYangHuMingXiRec line;
    const JieGuo r = JiaoYan(in, line);
    if (!r.ziDuan.isEmpty())
        return r;
    // The number is drawn only for a line that has passed the checks, so refused input uses none
    // up. If nextId throws, nothing has been appended yet.
    line.MINGXIJILUHAO = nextId();
    m_hangs.append(line);
    return {};
}

TYaoPinYangHuDan::JieGuo TYaoPinYangHuDan::TiChu(int row)
{
    if (YiCunPan())
        return {QStringLiteral("Remove"), QStringLiteral("当前单据已存盘,不能剔除")};
    // A row outside the list, such as -1 for no selection, changes nothing and still counts as
    // success.
    if (row >= 0 && row < m_hangs.size())
        m_hangs.removeAt(row);
    return {};
}

bool TYaoPinYangHuDan::CunPan(TMyDataModule &dm, const TmyUserSecurityData &usd)
{
    if (YiCunPan() || m_hangs.isEmpty())
        return false;
    qint64 djh = -1;
    try {
        djh = dm.DBExecProc_GetSequenceValue(QStringLiteral("SEQ_KB01"));
    } catch (const std::exception &) {
        // The exception ends here and the caller learns only that saving failed. The lines are
        // kept, so saving can be tried again.
        return false;
    }
    if (!dm.YaoPinYangHu_DengJi(usd, djh, m_hangs))
        return false; // the next attempt draws a new number
    // Set only after the write has succeeded, so a failed attempt does not leave its number on the
    // record.
    m_danJuHao = djh;
    return true;
}

// Locked items are left out. The left join keeps an item that has no matching category row; its
// LBMC is then null.
fb::DataSet TYaoPinYangHuDan::YaoPin(TMyDataModule &dm)
{
    // consumables are not inspected in this register
    return dm.Query(QStringLiteral("SELECT A.MLSN, A.LB_3MDLB, A.MC, A.GG, A.DW, A.KCSL, A.JX, A.YBLB, A.SCDWDZ, "
                                   "A.YPSFJY, A.YPSFCFY, A.JSM, B.LBMC FROM G_3MMX A LEFT JOIN G_3MLB B ON B.LBSN = A.LBSN "
                                   "WHERE NOT A.ISLOCKED AND A.LB_3MDLB IN ('西药', '草药', '成药') "
                                   "ORDER BY A.LB_3MDLB, A.MC, A.GG"));
}

fb::DataSet TYaoPinYangHuDan::ChaXun(TMyDataModule &dm, const QDate &from, const QDate &to, qint64 mlsn)
{
    // Gives one row per inspected line. Name, specification and unit come from the stored line,
    // while manufacturer and dosage form come from the item table. The left joins keep a line
    // whose operator or item is no longer found.
    QString sql = QStringLiteral(
        "SELECT A.YANGHUDANJUHAO, A.YANGHUSHIJIAN, D.SCDWDZ, B.MLSN, B.MC, B.GG, D.JX, B.DW, B.CUNFANGWEIZHI, "
        "B.WAIGUAN, B.BAOZHUANG, B.CHUCUNQINGKUANG, B.WENDU, B.SHIDU, B.YANGHUJIELUN, "
        "C.USERNAME AS CAOZUOYUANMINGCHENG, B.MINGXIJILUHAO FROM G_KCYH_A1 A "
        "JOIN G_KCYH_A2 B ON B.YANGHUDANJUHAO = A.YANGHUDANJUHAO LEFT JOIN G_AE01_A1 C ON C.USERSN = A.CAOZUOYUANSN "
        "LEFT JOIN G_3MMX D ON D.MLSN = B.MLSN WHERE A.YANGHUSHIJIAN BETWEEN :DT1 AND :DT2");
    // The bounds are stretched to whole days, so the same date for from and to covers that entire
    // day.
    fb::Params p{{"DT1", TzqkFunPack_Text::SkipDateTimeToBeginOfDay(QDateTime(from, QTime(0, 0)))},
                 {"DT2", TzqkFunPack_Text::SkipDateTimeToEndOfDay(QDateTime(to, QTime(0, 0)))}};
    // Condition and parameter are added together, so the SQL has no placeholder without a value.
    // With mlsn of 0 or less, all items are returned.
    if (mlsn > 0) {
        sql += QStringLiteral(" AND B.MLSN = :MLSN");
        p.insert(QStringLiteral("MLSN"), mlsn);
    }
    // The line number comes last to give lines with equal time and name a fixed order.
    sql += QStringLiteral(" ORDER BY A.YANGHUSHIJIAN DESC, B.MC, B.MINGXIJILUHAO");
    return dm.Query(sql, p);
}
