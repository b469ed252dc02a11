/*
 * Reads a single receipt batch from the database, decides whether it may be corrected, and hands
 * the change to the data module. DuQu fills a PiCi and the later steps work on that copy, so it
 * has to run first; no state is kept between calls. A value correction then passes QianZhi, the
 * input box helpers, JiaoYan, QueRen and ZhiXing. A cancellation uses CheXiaoJuJue and
 * CheXiaoQueRen before ZhiXing, and a re-capture uses ChongCaiLieBiao and ChongCaiBaoCun. The
 * receipt list and its total are built from one shared FROM text and one condition builder, so
 * they cover the same rows.
 */
#include "UWuPinRuKuJiuCuo.h"

#include "core/UGlobalDefine.h"
#include "core/UmyUserSecurityData.h"
#include "core/UzqkFunPack_Text.h"
#include "data/UMainDataModule.h"
#include "data/UMainDataModule_Records_Stock.h"

namespace {
using Lei = TWuPinRuKuJiuCuo::Lei;
// QueRen formats the old and the new date with this one pattern, so the two can be compared by
// eye.
const QString kRiQi = QStringLiteral("yyyy-MM-dd");

// These two change how much was received, so QianZhi ties them to certain receipt types; price,
// batch number and date corrections are open to other types too.
bool shuLiangHuoCheXiao(Lei lei) { return lei == Lei::ShuLiang || lei == Lei::CheXiao; }

} // namespace

bool TWuPinRuKuJiuCuo::DuQu(TMyDataModule &dm, qint64 mingxijilusn, PiCi &p)
{
    // The inner join needs the document row, while the LEFT JOIN still returns a batch whose item
    // has no row in G_3MMX; JX and SCDWDZ are then empty.
    const fb::DataSet ds = dm.Query(
        QStringLiteral("SELECT A.RUKUDANJUHAO, B.MINGXIJILUSN, B.MLSN, B.MC, B.GG, B.DW, E.JX, E.SCDWDZ, "
                       "A.RUKUDANLEIXING, B.CHANPINPIHAO, A.DENGJISHIJIAN, A.RUKUSHIJIAN, B.RUKUSHULIANG, "
                       "B.SHENGYUSHULIANG, B.JJ, B.SHENGCHANRIQI, B.YOUXIAORIQI FROM G_KC_R2 B "
                       "JOIN G_KC_R1 A ON A.RUKUDANJUHAO = B.RUKUDANJUHAO LEFT JOIN G_3MMX E ON E.MLSN = B.MLSN "
                       "WHERE B.MINGXIJILUSN = :SN"),
        {{"SN", mingxijilusn}});
    // On this return p is untouched and still holds what the caller put in it, so the result must
    // be tested before p is used.
    if (ds.rowCount() != 1)
        return false;
    // Columns are read by position, 0 to 16 in the order of the SELECT, so a column added in the
    // middle shifts the numbers after it. The trimming matters to QianZhi, which compares
    // RUKUDANLEIXING by exact text.
    auto t = [&](int c) { return ds.value(0, c).toString().trimmed(); };
    p.RUKUDANJUHAO = ds.value(0, 0).toLongLong();
    p.MINGXIJILUSN = ds.value(0, 1).toLongLong();
    p.MLSN = ds.value(0, 2).toLongLong();
    p.MC = t(3);
    p.GG = t(4);
    p.DW = t(5);
    p.JX = t(6);
    p.SCDWDZ = t(7);
    p.RUKUDANLEIXING = t(8);
    p.CHANPINPIHAO = t(9);
    p.DENGJISHIJIAN = ds.value(0, 10).toDateTime();
    p.RUKUSHIJIAN = ds.value(0, 11).toDateTime();
    p.RUKUSHULIANG = ds.value(0, 12).toLongLong();
    p.SHENGYUSHULIANG = ds.value(0, 13).toLongLong();
    p.JJ = TValue::fromVariant(ds.value(0, 14)).asDecimal();
    p.SHENGCHANRIQI = ds.value(0, 15).toDate();
    p.YOUXIAORIQI = ds.value(0, 16).toDate();
    return true;
}

// The first refusal found is returned, in the order right, receipt type, day limit. The time is
// passed in by the caller, which keeps this method free of database access.
QString TWuPinRuKuJiuCuo::QianZhi(Lei lei, const PiCi &p, const TmyUserSecurityData &usd, const QDateTime &serverNow)
{
    if (!usd.HasRight(Right::ReceiptCorrection))
        return usd.NoPermitWarning(Right::ReceiptCorrection);
    static const QStringList ordinary{QStringLiteral("普通进货入库"), QStringLiteral("调拨入库"),
                                      QStringLiteral("供货商赠送入库")};
    if (shuLiangHuoCheXiao(lei) && !ordinary.contains(p.RUKUDANLEIXING))
        return QStringLiteral("只允许普通入库、赠送入库、调拨入库可以纠正或撤销入库信息，如果是盘点调整入库，请撤销对应盘点数据");
    // The age is counted from DENGJISHIJIAN, when the receipt was registered, and not from
    // RUKUSHIJIAN, which can itself be corrected. The limit day still passes: with a limit of 30,
    // a count of 30 is allowed and 31 is refused.
    const int limit = usd.XiTongGuiZeCanShuRec.GLO_TS_CHEXIAORUKUDAN;
    if (TzqkFunPack_Text::MyContainDays(p.DENGJISHIJIAN, serverNow) > limit)
        return QStringLiteral("这张入库单已经超过 %1 天,不允许撤销或纠错处理").arg(limit);
    return QString();
}

int TWuPinRuKuJiuCuo::ShuRuLeiXing(Lei lei)
{
    switch (lei) {
    case Lei::JinJia:
        return eIT_Float;
    case Lei::PiHao:
        return eIT_Text;
    case Lei::ShuLiang:
        return eIT_Integer;
    // Covers the three date corrections. CheXiao and ChongCai would land here too, but JiuCuo
    // handles them without an input box.
    default:
        return eIT_Date;
    }
}

QString TWuPinRuKuJiuCuo::TiShi(Lei lei, const PiCi &p)
{
    switch (lei) {
    case Lei::JinJia:
        return QStringLiteral("输入 %1 纠错后的进价").arg(p.MC);
    case Lei::PiHao:
        return QStringLiteral("输入 %1 纠错后的批号").arg(p.MC);
    case Lei::ShengChanRiQi:
        return QStringLiteral("输入 %1 纠错后的生产日期").arg(p.MC);
    case Lei::YouXiaoRiQi:
        return QStringLiteral("输入 %1 纠错后的有效期").arg(p.MC);
    // The receipt date is stored in the document row G_KC_R1 and not in the batch row, so the
    // prompt warns that the whole document changes with it.
    case Lei::RuKuRiQi:
        return QStringLiteral("输入 %1 纠错后的进货日期(整单同步修改)").arg(p.MC);
    case Lei::ShuLiang:
        return QStringLiteral("输入 %1 纠错后的入库量").arg(p.MC);
    default:
        return QString();
    }
}

TValue TWuPinRuKuJiuCuo::ChuShiZhi(Lei lei, const PiCi &p)
{
    switch (lei) {
    case Lei::JinJia:
        return TValue(p.JJ);
    case Lei::PiHao:
        return TValue(p.CHANPINPIHAO);
    case Lei::ShengChanRiQi:
        // The two batch dates are stored without a time and are widened to midnight here, because
        // JiaoYan and QueRen read a date value back with asDateTime.
        return TValue(QDateTime(p.SHENGCHANRIQI, QTime(0, 0)));
    case Lei::YouXiaoRiQi:
        return TValue(QDateTime(p.YOUXIAORIQI, QTime(0, 0)));
    case Lei::RuKuRiQi:
        return TValue(p.RUKUSHIJIAN);
    case Lei::ShuLiang:
        return TValue(p.RUKUSHULIANG);
    default:
        return TValue();
    }
}

// An empty value is refused for every kind before its own rule is looked at. The batch number has
// no further rule here.
QString TWuPinRuKuJiuCuo::JiaoYan(Lei lei, const PiCi &p, const TValue &xin)
{
    bool ok = !xin.isEmpty();
    if (ok && lei == Lei::JinJia) {
        const Decimal d = xin.asDecimal();
        // A price of zero is accepted, a negative one is not, and the stored price is refused
        // because nothing would change.
        ok = !(d < Decimal()) && d != p.JJ;
    } else if (ok && lei == Lei::ShuLiang) {
        const qint64 n = xin.asInt64();
        // The new quantity may not fall below what has already left the batch. With 100 received
        // and 30 remaining, 70 are gone: 70 is accepted, 69 is refused, and 100 is refused as
        // unchanged.
        ok = n >= 1 && n != p.RUKUSHULIANG && n >= p.RUKUSHULIANG - p.SHENGYUSHULIANG;
    } else if (ok && (lei == Lei::ShengChanRiQi || lei == Lei::YouXiaoRiQi || lei == Lei::RuKuRiQi)) {
        ok = xin.asDateTime().isValid();
    }
    if (ok)
        return QString();
    return QStringLiteral("输入 %1 纠错后的数据错误,价格不能小于0或等于原价，日期，数量必须符合逻辑!").arg(p.MC);
}

QString TWuPinRuKuJiuCuo::QueRen(Lei lei, const PiCi &p, const TValue &xin)
{
    QString before, after;
    switch (lei) {
    case Lei::JinJia:
        before = p.JJ.toString(3);
        after = xin.asDecimal().toString(3);
        break;
    case Lei::PiHao:
        before = p.CHANPINPIHAO;
        // Trimmed in the same way as in ZhiXing, so the user confirms exactly the batch number
        // that is written.
        after = xin.asString().trimmed();
        break;
    case Lei::ShengChanRiQi:
        before = p.SHENGCHANRIQI.toString(kRiQi);
        after = xin.asDateTime().date().toString(kRiQi);
        break;
    case Lei::YouXiaoRiQi:
        before = p.YOUXIAORIQI.toString(kRiQi);
        after = xin.asDateTime().date().toString(kRiQi);
        break;
    case Lei::RuKuRiQi:
        before = p.RUKUSHIJIAN.date().toString(kRiQi);
        after = xin.asDateTime().date().toString(kRiQi);
        break;
    case Lei::ShuLiang:
        before = QString::number(p.RUKUSHULIANG);
        after = QString::number(xin.asInt64());
        break;
    default:
        break;
    }
    // The three texts go into a single arg call, so a percent sign followed by a digit inside the
    // item name is not taken for a placeholder.
    return QStringLiteral("确认对< %1 >入库数据纠错吗?\r\n\r\n纠错前: %2\r\n纠错后:%3").arg(p.MC, before, after);
}

QString TWuPinRuKuJiuCuo::CheXiaoJuJue(const PiCi &p)
{
    // Equal quantities mean nothing is missing from the batch. With 100 received and 100 remaining
    // the cancellation may go on; with 30 remaining it is refused and both figures are shown.
    if (p.RUKUSHULIANG == p.SHENGYUSHULIANG)
        return QString();
    return QStringLiteral("这个入库数据已经被出库单使用库存了，不能删除入库数据!\r\n项目名称:%1\r\n入库数量:%2\r\n剩余库存量:%3")
        .arg(p.MC)
        .arg(p.RUKUSHULIANG)
        .arg(p.SHENGYUSHULIANG);
}

QString TWuPinRuKuJiuCuo::CheXiaoQueRen(const PiCi &p)
{
    return QStringLiteral("确认要撤销这个入库数据吗?撤销后，对应总库存自动修正!\r\n\r\n项目名称:%1\r\n入库数量:%2")
        .arg(p.MC)
        .arg(p.RUKUSHULIANG);
}

bool TWuPinRuKuJiuCuo::ZhiXing(TMyDataModule &dm, const TmyUserSecurityData &usd, Lei lei, const PiCi &p,
                               const TValue &xin)
{
    const TValue none;
    // Gives the new value to the one field being corrected and an empty value to the others. For
    // Lei::ShuLiang only the quantity argument is filled and the other five stay empty.
    auto slot = [&](Lei which) -> TValue {
        if (which != lei)
            return none;
        if (lei == Lei::PiHao)
            return TValue(xin.asString().trimmed());
        return xin;
    };
    // A cancellation sets the flag to true and sends no new values, so whatever the caller passes
    // as xin is ignored.
    if (lei == Lei::CheXiao)
        return dm.WuPinRuKu_JiuZhengRuKuMingXiJiLu(usd, p.RUKUDANJUHAO, p.MINGXIJILUSN, true, none, none, none, none,
                                                   none, none, QString());
    return dm.WuPinRuKu_JiuZhengRuKuMingXiJiLu(usd, p.RUKUDANJUHAO, p.MINGXIJILUSN, false, slot(Lei::ShuLiang),
                                               slot(Lei::JinJia), slot(Lei::PiHao), slot(Lei::ShengChanRiQi),
                                               slot(Lei::YouXiaoRiQi), slot(Lei::RuKuRiQi), QString());
}

// Builds a list with a single entry for the capture dialog, already holding the codes that are
// stored for the batch and not yet used.
TZhuiSuMaCaiJiList TWuPinRuKuJiuCuo::ChongCaiLieBiao(TMyDataModule &dm, const PiCi &p)
{
    const fb::DataSet ds = dm.Query(QStringLiteral("SELECT ZHUISUMA FROM G_KC_R3 WHERE NOT SHIFOUSHIYONG AND "
                                                   "MLSN = :MLSN AND RUKU_MINGXIJILUSN = :RUKU_MINGXIJILUSN "
                                                   "ORDER BY MINGXIJILUSN"),
                                    {{"MLSN", p.MLSN}, {"RUKU_MINGXIJILUSN", p.MINGXIJILUSN}});
    QStringList codes;
    for (int r = 0; r < ds.rowCount(); ++r)
        codes << ds.value(r, 0).toString().trimmed();
    _ZhuiSuMa_CaiJiJieDian l;
    // This text is the key of the entry. JiuCuo hands the same number to the dialog and
    // ChongCaiBaoCun searches for it afterwards, so the three must stay alike.
    l.WeiYiJiLuHao = QString::number(p.MINGXIJILUSN);
    l.MLSN = p.MLSN;
    l.MC = p.MC;
    l.GG = p.GG;
    l.DW = p.DW;
    l.SCDWDZ = p.SCDWDZ;
    l.JX = p.JX;
    l.CHANPINPIHAO = p.CHANPINPIHAO;
    // The remaining quantity is used instead of the received one, because codes already issued are
    // left out of this list. With 100 received and 30 remaining, SL is 30.
    l.SL = p.SHENGYUSHULIANG;
    l.ZHUISUMA_BASE64 = codes.isEmpty() ? QString() : TzqkFunPack_Text::_StrArrToBase64Str(codes);
    return {l};
}

bool TWuPinRuKuJiuCuo::ChongCaiBaoCun(TMyDataModule &dm, const TmyUserSecurityData &usd, const PiCi &p,
                                      const TZhuiSuMaCaiJiList &lst)
{
    // The first entry with the key of this batch is written and ends the search. If none matches,
    // nothing is written and the result is false.
    for (const _ZhuiSuMa_CaiJiJieDian &l : lst)
        if (l.WeiYiJiLuHao == QString::number(p.MINGXIJILUSN))
            return dm.ZhuiSuMa_RuKuFuGaiDengJi(usd, false, {{p.MINGXIJILUSN, p.MLSN, l.ZHUISUMA_BASE64.trimmed()}});
    return false;
}

namespace {
// The conditions of the receipt list (inside its statement) from this fixed list only; every
// value a bound parameter.
QString mingXiTiaoJian(const TWuPinRuKuJiuCuo::GuoLv &g, fb::Params &p)
{
    QString sql = QStringLiteral(" WHERE A.RUKUSHIJIAN >= :SQLDt1 AND A.RUKUSHIJIAN <= :SQLDt2");
    p = fb::Params{{"SQLDt1", TzqkFunPack_Text::BeginOfDay(g.from)}, {"SQLDt2", TzqkFunPack_Text::EndOfDay(g.to)}};
    if (g.mlsn > 0) {
        sql += QStringLiteral(" AND B.MLSN = :MLSN");
        p.insert(QStringLiteral("MLSN"), g.mlsn);
    }
    if (!g.daLeiBie.isEmpty()) {
        // With a category set, batches without a G_3MMX row drop out, since a NULL category never
        // equals the parameter.
        sql += QStringLiteral(" AND E.LB_3MDLB = :LB");
        p.insert(QStringLiteral("LB"), g.daLeiBie);
    }
    if (!g.leiXing.isEmpty()) {
        sql += QStringLiteral(" AND A.RUKUDANLEIXING = :LX");
        p.insert(QStringLiteral("LX"), g.leiXing);
    }
    if (g.gongHuoShang > 0) {
        sql += QStringLiteral(" AND A.GONGHUOSHANGSN = :GHS");
        p.insert(QStringLiteral("GHS"), g.gongHuoShang);
    }
    return sql;
}
// Used by both MingXiWenBen and MingXiShuWenBen; a join changed for only one of them would make
// the total disagree with the list.
const char *const kMingXiFrom = " FROM G_KC_R1 A JOIN G_KC_R2 B ON B.RUKUDANJUHAO = A.RUKUDANJUHAO"
                                " LEFT JOIN G_3MMX E ON E.MLSN = B.MLSN";
} // namespace

// Fills p as a side effect, and the text is of use only with those parameters. The outer ORDER BY
// repeats the receipt time because joining the names does not guarantee that the inner order
// survives.
QString TWuPinRuKuJiuCuo::MingXiWenBen(const GuoLv &g, fb::Params &p)
{
    // the latest receipts first, taken in the order of the descending index on the receipt
    // time up to the cap; only the lines kept are joined to names and sorted within their receipt
    return QStringLiteral(
               "SELECT X.*, C.USERNAME, D.MINGCHENG FROM (SELECT A.RUKUDANJUHAO, A.CAOZUOYUANSN, A.RUKUSHIJIAN, "
               "A.GONGHUOSHANGSN, A.RUKUDANLEIXING, A.DENGJISHIJIAN, B.MINGXIJILUSN, B.MLSN, B.MC, B.GG, B.DW, "
               "B.RUKUSHULIANG, B.SHENGYUSHULIANG, B.JJ, B.SJ, CAST(B.RUKUSHULIANG * B.JJ AS NUMERIC(18,2)) AS RKXJ, "
               "B.CHANPINPIHAO, B.SHENGCHANRIQI, B.YOUXIAORIQI, E.LB_3MDLB, E.SCDWDZ, E.JX, E.PZWH, E.YBJKBM") +
           QLatin1String(kMingXiFrom) + mingXiTiaoJian(g, p) +
           QStringLiteral(" ORDER BY A.RUKUSHIJIAN DESC FETCH FIRST %1 ROWS ONLY) X "
                          "LEFT JOIN G_AE01_A1 C ON C.USERSN = X.CAOZUOYUANSN "
                          "LEFT JOIN G_GONGHUOSHANG D ON D.GONGHUOSHANGSN = X.GONGHUOSHANGSN "
                          "ORDER BY X.RUKUSHIJIAN DESC, X.RUKUDANJUHAO DESC, X.MINGXIJILUSN")
               .arg(kShangXian);
}

fb::DataSet TWuPinRuKuJiuCuo::MingXi(TMyDataModule &dm, const GuoLv &g)
{
    fb::Params p;
    // Built in a statement of its own so that p is filled before Query receives it.
    const QString sql = MingXiWenBen(g, p);
    return dm.Query(sql, p);
}

std::unique_ptr<fb::Statement> TWuPinRuKuJiuCuo::MingXiLieBiao(TMyDataModule &dm, const GuoLv &g)
{
    fb::Params p;
    auto s = dm.FDConnection_MainFireBird().prepare(MingXiWenBen(g, p));
    // The values exist only after MingXiWenBen has run inside the prepare call above, so binding
    // has to follow it. The caller becomes the owner of the statement.
    s->setParams(p);
    return s;
}

QString TWuPinRuKuJiuCuo::MingXiShuWenBen(TMyDataModule &dm, const GuoLv &g)
{
    fb::Params p;
    // Each line is rounded to two decimals before it is added, as in the RKXJ column, so the total
    // matches the listed amounts: two lines of 1.004 give 2.00 and not 2.01. COALESCE turns the
    // NULL sum of an empty result into 0.
    const QString sql = QStringLiteral("SELECT COUNT(*), COALESCE(SUM(CAST(B.RUKUSHULIANG * B.JJ AS NUMERIC(18,2))), 0)") +
                        QLatin1String(kMingXiFrom) + mingXiTiaoJian(g, p);
    const fb::DataSet ds = dm.Query(sql, p);
    // An aggregate without GROUP BY returns one row even when no line matches, so row 0 can be
    // read without a check.
    const qint64 n = ds.value(0, 0).toLongLong();
    const QString sum = ds.value(0, 1).value<Decimal>().toString(2);
    // Exactly 20000 lines still fit the list and get the plain text; from 20001 on the note about
    // the cut is added.
    if (n > kShangXian)
        return QStringLiteral("共 %1 条入库明细,入库小计合计 %2 元。只列出最近的 %3 条,请缩小查询范围")
            .arg(n)
            .arg(sum)
            .arg(kShangXian);
    return QStringLiteral("共 %1 条入库明细,入库小计合计 %2 元").arg(n).arg(sum);
}

fb::DataSet TWuPinRuKuJiuCuo::JiuCuoJiLu(TMyDataModule &dm, const QDate &from, const QDate &to, qint64 mlsn,
                                         qint64 caozuoyuan)
{
    // The user table is joined twice: B names who made the correction, C who entered the receipt.
    // The LEFT JOINs keep a log row even if a user or supplier is no longer found.
    QString sql = QStringLiteral(
        "SELECT A.XIUGAISHIJIAN, B.USERNAME AS XIUGAIZHEXINGMING, A.MLSN, A.MC, A.GG, A.DW, A.RUKUDANJUHAO_1, "
        "A.RUKUSHIJIAN_1, A.RUKUSHIJIAN_2, A.RUKUSHULIANG_1, A.RUKUSHULIANG_2, A.JJ_1, A.JJ_2, A.CHANPINPIHAO_1, "
        "A.CHANPINPIHAO_2, A.SHENGCHANRIQI_1, A.SHENGCHANRIQI_2, A.YOUXIAORIQI_1, A.YOUXIAORIQI_2, "
        "C.USERNAME AS RUKUYUANXINGMING, D.MINGCHENG AS GONGHUOSHANGMINGCHENG, A.XIUGAIBEIZHUXINXI, "
        "A.MINGXIJILUSN_1 FROM G_KC_R2_A2 A LEFT JOIN G_AE01_A1 B ON B.USERSN = A.CAOZUOYUANSN "
        "LEFT JOIN G_AE01_A1 C ON C.USERSN = A.CAOZUOYUANSN_1 "
        "LEFT JOIN G_GONGHUOSHANG D ON D.GONGHUOSHANGSN = A.GONGHUOSHANGSN_1 "
        "WHERE A.XIUGAISHIJIAN >= :SQLDt1 AND A.XIUGAISHIJIAN <= :SQLDt2");
    fb::Params p{{"SQLDt1", TzqkFunPack_Text::BeginOfDay(from)}, {"SQLDt2", TzqkFunPack_Text::EndOfDay(to)}};
    if (mlsn > 0) {
        sql += QStringLiteral(" AND A.MLSN = :MLSN");
        p.insert(QStringLiteral("MLSN"), mlsn);
    }
    if (caozuoyuan > 0) {
        sql += QStringLiteral(" AND A.CAOZUOYUANSN = :CZY");
        p.insert(QStringLiteral("CZY"), caozuoyuan);
    }
    sql += QStringLiteral(" ORDER BY A.XIUGAISHIJIAN");
    return dm.Query(sql, p);
}
