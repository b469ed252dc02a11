// Outpatient orders: headers in G_YIZHU_A1, lines in G_YIZHU_A2, deleted orders archived in
// G_YIZHU_A1T2 / G_YIZHU_A2T2. Charging marks a header SHOUFEIBIAOZHI; a charged order is
// never overwritten, pushed or deleted, and every such write repeats that guard itself.
#include "UMainDataModule.h"
#include "UMainDataModule_ClinicalCommon.h"
#include "data/OrderLine.h"
#include "data/UMainDataModule_Records_Clinical.h"

#include <optional>

using namespace clinicalops;

namespace {

// Compared with FENLEI as exact text. The save trims FENLEI before storing it, so a line with
// stray blanks is still found as a herb.
const QString kHerbal = QStringLiteral("草药");

// Shared by the clone and the deletion archive. The clone's SELECT supplies its values by
// position, so a column added or moved here must be added or moved there too. SHIFOUTEJIA and
// TIAOJIAZHESN are not in the list; the archive appends them itself.
const QString kLineColumns = QStringLiteral(
    "YIZHUJILUSN, MINGXIJILUSN, MLSN, MC, GG, DW, FENLEI, YONGLIANG, PINDU, TIANSHU, LINCHUANGYONGLIANG, YONGFA,"
    " FENZUDADANHAO, ZUNEIPAIXUHAO, SHIFOUZIBEI, CAOYAOPAOZHI, SHIFOUZHENGDAN, ZHENGDANLEIXINGSN, YPSFJY, YBLB,"
    " DANJIA_K1, DANJIA_K2, PEIYAO_KELI_XUHAO, R_GUID, R_LASTMODIFYTIME");

// Also matched by position in the clone. The deletion swaps R_LASTMODIFYTIME for FUN_NOW() by text
// replacement, so that name must stay spelled this way and must not be part of another column's
// name.
const QString kHeaderColumns = QStringLiteral(
    "YIZHUJILUSN, BINGRENSN, YIZHUZHESN, YIZHUSHIJIAN, YONGYAOYIZHU, LINCHUANGZHENDUAN, ICDBIANMA, YONGYAOLEIXING,"
    " SHOUFEIBIAOZHI, SHOUFEIDANJUHAO, SHIFOUDAIBAN, JC_SHENQINGDAN_BINGSHIZHAIYAO, KESHISN, PEIYAO_KELI_YONGFA,"
    " PEIYAO_KELI_FUSHU, PEIYAO_KELI_DAISHU, PEIYAO_KELI_DANJIJIAGE, PEIYAO_KELI_XIANGMUSHULIANG, R_GUID,"
    " R_LASTMODIFYTIME");

const QString kChargedText = QStringLiteral("当前门诊医嘱已经收费，不能删除。如果需要删除，请先退费后再删除!");

// The writer of a stored order (-1 when it names none); nothing when there is no such order.
std::optional<qint64> storedWriter(TMyDataModule &dm, qint64 yizhujilusn)
{
    // COALESCE keeps an order without a writer (-1) apart from an order that doesn't exist (no
    // row); the callers treat the two differently.
    const fb::DataSet ds = dm.Query(
        QStringLiteral("SELECT COALESCE(YIZHUZHESN, -1) FROM G_YIZHU_A1 WHERE YIZHUJILUSN = :N"),
        {{QStringLiteral("N"), yizhujilusn}});
    if (ds.rowCount() == 0)
        return std::nullopt;
    return ds.value(0, 0).toLongLong();
}

// What a line was stored with before this save: a price set earlier (perhaps by a colleague
// holding the right) stays as it was without the right of the one saving now.
struct StoredPrice {
    // Stays false in the default value a hash lookup gives for a new line. Without it, a new line
    // with both prices 0 would pass for an unchanged one.
    bool known = false;
    Decimal k1;
    Decimal k2;
    bool tejia = false;
    QVariant changer;
};

QHash<qint64, StoredPrice> storedPrices(TMyDataModule &dm, qint64 yizhujilusn)
{
    QHash<qint64, StoredPrice> out;
    const fb::DataSet ds = dm.Query(QStringLiteral("SELECT MINGXIJILUSN, DANJIA_K1, DANJIA_K2, SHIFOUTEJIA, TIAOJIAZHESN"
                                                   " FROM G_YIZHU_A2 WHERE YIZHUJILUSN = :N"),
                                    {{QStringLiteral("N"), yizhujilusn}});
    for (int r = 0; r < ds.rowCount(); ++r) {
        StoredPrice p;
        p.known = true;
        p.k1 = TValue::fromVariant(ds.value(r, 1)).asDecimal();
        p.k2 = TValue::fromVariant(ds.value(r, 2)).asDecimal();
        p.tejia = ds.value(r, 3).toBool();
        p.changer = ds.value(r, 4);
        // Keyed by the line's MINGXIJILUSN, so a stored price is recognised only while the line
        // keeps its number.
        out.insert(ds.value(r, 0).toLongLong(), p);
    }
    return out;
}

// The patient's member ratio (a percentage); nothing for a patient who is not a member.
std::optional<Decimal> memberRatio(TMyDataModule &dm, qint64 bingrensn)
{
    QString name, code;
    Decimal ratio;
    dm.HuiYuan_HuoQuGeRenXinXi(bingrensn, name, code, ratio);
    // The ratio is an output of the call above even for non-members, so the card code decides:
    // empty or the "(非会员)" text means no member price applies.
    if (code.isEmpty() || code == QStringLiteral("(非会员)"))
        return std::nullopt;
    return ratio;
}

// The executed price of a line is the list price, the item's current special price, a price
// kept from the stored order, or one the saving doctor may set: any price with 10910, the
// patient's member price with 10911. Returns who set it (NULL for the list price), or refuses
// the save.
QVariant checkedPriceChanger(TMyDataModule &dm, const TmyUserSecurityData &usd, const _YiZhuMingXiRec &l,
                             const StoredPrice &before, const std::optional<Decimal> &ratio)
{
    // List price, executed price and special mark must all match the stored line. If the list
    // price alone has changed, the line is checked again like a new one.
    const bool unchanged = before.known && before.k1 == l.DANJIA_K1 && before.k2 == l.DANJIA_K2 &&
                           before.tejia == l.SHIFOUTEJIA;
    // Returns the earlier changer instead of the current user, so saving again doesn't put a
    // colleague's price in the saver's name.
    if (unchanged)
        return before.changer;
    if (l.SHIFOUTEJIA) {
        // The special price is looked up again at saving time. It must be above zero and equal the
        // line's executed price, so an offer that ended or changed while the order was open
        // refuses the save and the item has to be entered again.
        const Decimal special = dm.SanDaMulu_TeJiaHuoQuJinE(l.MLSN);
        if (special <= Decimal() || special != l.DANJIA_K2)
            throw OperationError(QStringLiteral("< %1 > 的特价已变更,请重新录入该项目").arg(l.MC.trimmed()));
        return QVariant();
    }
    // Tested after the special price, so a marked line can't slip through here on equal prices
    // without its offer being checked.
    if (l.DANJIA_K2 == l.DANJIA_K1)
        return QVariant();
    if (l.DANJIA_K2.isNegative())
        throw OperationError(QStringLiteral("输入新的价格错误,必须大于或等于0"));
    // With a list price of 10.00 and a member price worked out as 8.00, a line at 8.00 passes with
    // the member right alone; a line at 7.50 needs the right to adjust prices. A patient without a
    // ratio never matches.
    const bool memberPrice = ratio && l.DANJIA_K2 == MemberUnitPrice(l.DANJIA_K1, *ratio);
    // HoldsRight only asks, RequireRight refuses the save. A member price set by a doctor without
    // the member right can still pass on the adjusting right.
    if (!(memberPrice && dm.HoldsRight(usd, Right::OrderMemberPrice)))
        dm.RequireRight(usd, Right::OrderAdjustPrice);
    return usd.UserSN;
}

} // namespace

// Writes a whole order: the header is inserted or updated, the lines are replaced as a set, then
// the granule data and the patient's last visit follow. Any exception on the way undoes all of it,
// including the deletion of the old lines. `yizhuzhesn` is the writer put on the order, while
// rights and department come from `usd`. It also runs nested inside MenZhenYiZhu_CunPan, which
// first checks whose order it is.
bool TMyDataModule::MenZhenYiZhu_ZengJiaHuoFuGai(const TmyUserSecurityData &usd, qint64 yizhujilusn, qint64 yizhuzhesn,
                                                 qint64 bingrensn, const QDateTime &yizhushijian,
                                                 const QString &yongyaoyizhu, const QString &linchuangzhenduan,
                                                 const QString &icdbianma, const QString &yongyaoleixing,
                                                 bool SHIFOUDAIBAN, const TYiZhuMingXiList &shujubiao)
{
    const fb::Params key{{QStringLiteral("N"), yizhujilusn}};
    return RunOperation([&] {
        RequireRight(usd, Right::OrderWriting);
        // a deleted order's number is never written again
        if (Query(QStringLiteral("SELECT COUNT(*) FROM G_YIZHU_A1T2 WHERE YIZHUJILUSN = :N"), key).value(0, 0).toLongLong()
            >= 1)
            throw OperationError(QStringLiteral("该门诊医嘱已删除,不能再存盘"));
        // Only chooses between UPDATE and INSERT; whether the order is charged is tested in the
        // UPDATE itself, because the cashier may charge it after this count.
        const bool exists =
            Query(QStringLiteral("SELECT COUNT(*) FROM G_YIZHU_A1 WHERE YIZHUJILUSN = :N"), key).value(0, 0).toLongLong() > 0;
        // Must be read before the old lines are deleted below; afterwards no earlier price could
        // be recognised, and keeping a colleague's price would demand the price right.
        const QHash<qint64, StoredPrice> stored = storedPrices(*this, yizhujilusn);
        if (exists) {
            // charged meanwhile at the cashier: no row changes and the save fails
            ExpectRows(Execute(QStringLiteral("UPDATE G_YIZHU_A1 SET YIZHUZHESN = :YS, YIZHUSHIJIAN = :SJ,"
                                              " YONGYAOYIZHU = :YYYZ, LINCHUANGZHENDUAN = :ZD, YONGYAOLEIXING = :LX,"
                                              " SHIFOUDAIBAN = :DB, ICDBIANMA = :ICD, KESHISN = :KS,"
                                              " R_LASTMODIFYTIME = FUN_NOW()"
                                              " WHERE YIZHUJILUSN = :N AND NOT SHOUFEIBIAOZHI"),
                               {{QStringLiteral("N"), yizhujilusn},
                                {QStringLiteral("YS"), yizhuzhesn},
                                {QStringLiteral("SJ"), dateTimeOrNull(yizhushijian)},
                                {QStringLiteral("YYYZ"), trimEnd(yongyaoyizhu)},
                                {QStringLiteral("ZD"), linchuangzhenduan.trimmed()},
                                {QStringLiteral("LX"), yongyaoleixing},
                                {QStringLiteral("DB"), SHIFOUDAIBAN},
                                {QStringLiteral("ICD"), icdbianma.trimmed()},
                                {QStringLiteral("KS"), usd.UserDeptSN}}),
                       1);
            // All lines go and are inserted again from `shujubiao`, so a line missing from the
            // list is thereby removed. It comes after the guarded UPDATE, so the lines of a
            // charged order are not reached.
            Execute(QStringLiteral("DELETE FROM G_YIZHU_A2 WHERE YIZHUJILUSN = :N"), key);
        } else {
            // A new order starts uncharged, with -1 as the receipt number. Unlike the UPDATE, this
            // also stores the patient, who isn't changed by later saves.
            ExpectRows(Execute(QStringLiteral("INSERT INTO G_YIZHU_A1 (YIZHUJILUSN, BINGRENSN, YIZHUZHESN, YIZHUSHIJIAN,"
                                              " YONGYAOYIZHU, LINCHUANGZHENDUAN, YONGYAOLEIXING, ICDBIANMA, SHIFOUDAIBAN,"
                                              " SHOUFEIBIAOZHI, SHOUFEIDANJUHAO, JC_SHENQINGDAN_BINGSHIZHAIYAO, KESHISN,"
                                              " R_GUID, R_LASTMODIFYTIME)"
                                              " VALUES (:N, :BR, :YS, :SJ, :YYYZ, :ZD, :LX, :ICD, :DB, FALSE, -1, NULL,"
                                              " :KS, FUN_GENUUID_D(), FUN_NOW())"),
                               {{QStringLiteral("N"), yizhujilusn},
                                {QStringLiteral("BR"), bingrensn},
                                {QStringLiteral("YS"), yizhuzhesn},
                                {QStringLiteral("SJ"), dateTimeOrNull(yizhushijian)},
                                {QStringLiteral("YYYZ"), yongyaoyizhu.trimmed()},
                                {QStringLiteral("ZD"), linchuangzhenduan.trimmed()},
                                {QStringLiteral("LX"), yongyaoleixing.trimmed()},
                                {QStringLiteral("ICD"), icdbianma.trimmed()},
                                {QStringLiteral("DB"), SHIFOUDAIBAN},
                                {QStringLiteral("KS"), usd.UserDeptSN}}),
                       1);
        }

        // Read once, since every line belongs to the same patient.
        const std::optional<Decimal> ratio = memberRatio(*this, bingrensn);
        for (const _YiZhuMingXiRec &l : shujubiao) {
            // Checks the price before the line is stored. One refused line throws and rolls back
            // the header and the lines already written.
            const QVariant changer = checkedPriceChanger(*this, usd, l, stored.value(l.MINGXIJILUSN), ratio);
            Execute(QStringLiteral("INSERT INTO G_YIZHU_A2 (YIZHUJILUSN, MINGXIJILUSN, MLSN, MC, GG, DW, FENLEI,"
                                   " YONGLIANG, PINDU, TIANSHU, LINCHUANGYONGLIANG, YONGFA, FENZUDADANHAO, ZUNEIPAIXUHAO,"
                                   " SHIFOUZIBEI, CAOYAOPAOZHI, SHIFOUZHENGDAN, ZHENGDANLEIXINGSN, YPSFJY, YBLB,"
                                   " DANJIA_K1, DANJIA_K2, SHIFOUTEJIA, TIAOJIAZHESN, R_GUID, R_LASTMODIFYTIME)"
                                   " VALUES (:N, :ID, :MLSN, :MC, :GG, :DW, :FL, :YL, :PD, :TS, :LCYL, :YF, :FZ, :PX,"
                                   " :ZB, :PZ, :ZDAN, :ZDLX, :JY, :YBLB, :K1, :K2, :TJ, :TJZ, FUN_GENUUID_D(), FUN_NOW())"),
                    {{QStringLiteral("TJ"), l.SHIFOUTEJIA},
                     {QStringLiteral("TJZ"), changer},
                     {QStringLiteral("N"), yizhujilusn},
                     {QStringLiteral("ID"), l.MINGXIJILUSN},
                     {QStringLiteral("MLSN"), l.MLSN},
                     {QStringLiteral("MC"), l.MC.trimmed()},
                     {QStringLiteral("GG"), l.GG.trimmed()},
                     {QStringLiteral("DW"), l.DW.trimmed()},
                     {QStringLiteral("FL"), l.FENLEI.trimmed()},
                     {QStringLiteral("YL"), l.YONGLIANG},
                     {QStringLiteral("PD"), l.PINDU},
                     {QStringLiteral("TS"), l.TIANSHU},
                     {QStringLiteral("LCYL"), l.LINCHUANGYONGLIANG.trimmed()},
                     {QStringLiteral("YF"), l.YONGFA.trimmed()},
                     {QStringLiteral("FZ"), l.FENZUDADANHAO},
                     {QStringLiteral("PX"), l.ZUNEIPAIXUHAO},
                     {QStringLiteral("ZB"), l.SHIFOUZIBEI},
                     {QStringLiteral("PZ"), l.CAOYAOPAOZHI.trimmed()},
                     {QStringLiteral("ZDAN"), l.SHIFOUZHENGDAN},
                     {QStringLiteral("ZDLX"), l.ZHENGDANLEIXINGSN},
                     {QStringLiteral("JY"), l.YPSFJY},
                     {QStringLiteral("YBLB"), l.YBLB.trimmed()},
                     {QStringLiteral("K1"), dec(l.DANJIA_K1)},
                     {QStringLiteral("K2"), dec(l.DANJIA_K2)}});
        }

        // the granule data follow the order: the order's right covers them
        const RightsLent lent(*this, {Right::HerbalMachineTransfer});
        // Runs after the lines are in place because it reads them back from the table. It asks for
        // the transfer right itself, so the right must be lent before this call.
        MenZhenYiZhu_GengXinKeLiPeiYaoXinXi(usd, yizhujilusn);
        Execute(QStringLiteral("UPDATE G_JCXXB SET ZUIJINJIUZHENSHIJIAN = FUN_NOW() WHERE AAC001 = :BR"),
                {{QStringLiteral("BR"), bingrensn}});
    });
}

// Rebuilds the granule numbers of the herb lines and the granule summary in the header from what
// is stored now. It returns nothing, so a caller isn't told when it fails.
void TMyDataModule::MenZhenYiZhu_GengXinKeLiPeiYaoXinXi(const TmyUserSecurityData &usd, qint64 yizhujilusn)
{
    // Its own savepoint inside the caller's transaction: a failure here undoes only the
    // granule data, never the order save around it.
    RunOperation([&] {
        RequireRight(usd, Right::HerbalMachineTransfer);
        const fb::Params key{{QStringLiteral("N"), yizhujilusn}, {QStringLiteral("CY"), kHerbal}};
        // Clears every herb line first, including self-provided ones (SHIFOUZIBEI), which the
        // numbering below skips; otherwise they could keep a number from an earlier run.
        Execute(QStringLiteral("UPDATE G_YIZHU_A2 SET PEIYAO_KELI_XUHAO = NULL WHERE YIZHUJILUSN = :N AND FENLEI = :CY"),
                key);
        // The sort order decides the granule numbers and which herb comes last; MINGXIJILUSN
        // breaks ties so that repeated runs number alike.
        const fb::DataSet herbs = Query(QStringLiteral("SELECT MINGXIJILUSN, YONGLIANG, PINDU, TIANSHU, YONGFA, DANJIA_K2"
                                                       " FROM G_YIZHU_A2 WHERE YIZHUJILUSN = :N AND FENLEI = :CY"
                                                       " AND NOT SHIFOUZIBEI ORDER BY ZUNEIPAIXUHAO ASC, MINGXIJILUSN ASC"),
                                        key);
        Decimal dosePrice;
        QVariant days;
        QVariant usage;
        for (int i = 0; i < herbs.rowCount(); ++i) {
            // Numbers run from 1 without gaps over the herbs that are not self-provided.
            Execute(QStringLiteral("UPDATE G_YIZHU_A2 SET PEIYAO_KELI_XUHAO = :XH WHERE MINGXIJILUSN = :ID"
                                   " AND NOT SHIFOUZIBEI"),
                    {{QStringLiteral("XH"), i + 1}, {QStringLiteral("ID"), herbs.value(i, 0)}});
            const Decimal price = TValue::fromVariant(herbs.value(i, 5)).asDecimal();
            // Quantity times PINDU, both taken as whole numbers, then multiplied by the executed
            // price. Herbs at 0.50 with 10 x 1 and at 0.20 with 15 x 2 add 5.00 and 6.00, so the
            // header gets a price of 11.00 and an item count of 2. TIANSHU is not part of the sum.
            const qint64 perDose = herbs.value(i, 2).toLongLong() * herbs.value(i, 1).toLongLong();
            dosePrice += price * Decimal::fromInt(perDose);
            // Overwritten on each turn, so the header takes days and usage from the last herb in
            // the sort order. The lines of one herbal order are expected to agree on them.
            days = herbs.value(i, 3);
            usage = herbs.value(i, 4);
        }
        // Without a countable herb the header fields go back to NULL, so an order whose herbs were
        // removed keeps no old granule data.
        if (herbs.rowCount() > 0)
            Execute(QStringLiteral("UPDATE G_YIZHU_A1 SET PEIYAO_KELI_YONGFA = :YF, PEIYAO_KELI_FUSHU = :FS,"
                                   " PEIYAO_KELI_DAISHU = 1, PEIYAO_KELI_DANJIJIAGE = :DJ,"
                                   " PEIYAO_KELI_XIANGMUSHULIANG = :SL WHERE YIZHUJILUSN = :N"),
                    {{QStringLiteral("YF"), usage},
                     {QStringLiteral("FS"), days},
                     {QStringLiteral("DJ"), dec(dosePrice)},
                     {QStringLiteral("SL"), herbs.rowCount()},
                     {QStringLiteral("N"), yizhujilusn}});
        else
            Execute(QStringLiteral("UPDATE G_YIZHU_A1 SET PEIYAO_KELI_YONGFA = NULL, PEIYAO_KELI_FUSHU = NULL,"
                                   " PEIYAO_KELI_DAISHU = NULL, PEIYAO_KELI_DANJIJIAGE = NULL,"
                                   " PEIYAO_KELI_XIANGMUSHULIANG = NULL WHERE YIZHUJILUSN = :N"),
                    {{QStringLiteral("N"), yizhujilusn}});
    });
}

// Copies an order under a new number given by the caller. With `shifouyuanjia` the lines keep both
// stored prices; otherwise both become the item's current DJ_SJ, so the copy carries no
// adjustment. The insurance class and the YPSFJY flag come from the catalogue in either case.
// `bingrensn` only selects whose last visit is updated; the copied header keeps the source's
// patient.
bool TMyDataModule::MenZhenYiZhu_KeLong(const TmyUserSecurityData &usd, qint64 old_yizhujilusn, qint64 new_yizhujilusn,
                                        qint64 bingrensn, bool shifouyuanjia)
{
    return RunOperation([&] {
        // The statement below draws two numbers from SEQ_KB02 for each line, its id and its place
        // in the order: the first line may get 501 and 502, the second 503 and 504, so the places
        // still rise in the sorted order of the subquery. The inner join also drops lines whose
        // item is gone from the catalogue.
        RequireRight(usd, Right::OrderWriting);
        // Lines of withdrawn items are left out. The copies draw their new ids in the source
        // lines' order, so they keep their order within the order.
        Execute(QStringLiteral("INSERT INTO G_YIZHU_A2 (") + kLineColumns +
                    QStringLiteral(") SELECT :NEW, NEXT VALUE FOR SEQ_KB02, MLSN, MC, GG, DW, FENLEI, YONGLIANG, PINDU,"
                                   " TIANSHU, LINCHUANGYONGLIANG, YONGFA, FENZUDADANHAO, NEXT VALUE FOR SEQ_KB02,"
                                   " SHIFOUZIBEI, CAOYAOPAOZHI, SHIFOUZHENGDAN, ZHENGDANLEIXINGSN, YPSFJY, YBLB,"
                                   " DANJIA_K1, DANJIA_K2, PEIYAO_KELI_XUHAO, FUN_GENUUID_D(), FUN_NOW()"
                                   " FROM (SELECT A.MLSN, A.MC, A.GG, A.DW, A.FENLEI, A.YONGLIANG, A.PINDU, A.TIANSHU,"
                                   "   A.LINCHUANGYONGLIANG, A.YONGFA, A.FENZUDADANHAO, A.SHIFOUZIBEI, A.CAOYAOPAOZHI,"
                                   "   A.SHIFOUZHENGDAN, A.ZHENGDANLEIXINGSN, COALESCE(M.YPSFJY, FALSE) AS YPSFJY, M.YBLB,"
                                   "   CASE WHEN CAST(:YJ AS BOOLEAN) THEN A.DANJIA_K1 ELSE M.DJ_SJ END AS DANJIA_K1,"
                                   "   CASE WHEN CAST(:YJ AS BOOLEAN) THEN A.DANJIA_K2 ELSE M.DJ_SJ END AS DANJIA_K2,"
                                   "   A.PEIYAO_KELI_XUHAO"
                                   "   FROM G_YIZHU_A2 A JOIN G_3MMX M ON M.MLSN = A.MLSN"
                                   "   WHERE A.YIZHUJILUSN = :OLD AND NOT COALESCE(M.ISLOCKED, FALSE)"
                                   "   ORDER BY A.ZUNEIPAIXUHAO, A.MINGXIJILUSN)"),
                {{QStringLiteral("NEW"), new_yizhujilusn},
                 {QStringLiteral("OLD"), old_yizhujilusn},
                 {QStringLiteral("YJ"), shifouyuanjia}});
        // The copy belongs to the current user, is dated now, and starts uncharged and not pushed,
        // whatever the source was. A missing source inserts no header, which fails the row check
        // and takes back the lines inserted above.
        ExpectRows(Execute(QStringLiteral("INSERT INTO G_YIZHU_A1 (") + kHeaderColumns +
                               QStringLiteral(") SELECT :NEW, BINGRENSN, :U, FUN_NOW(), YONGYAOYIZHU, LINCHUANGZHENDUAN,"
                                              " ICDBIANMA, YONGYAOLEIXING, FALSE, -1, FALSE,"
                                              " JC_SHENQINGDAN_BINGSHIZHAIYAO, KESHISN, PEIYAO_KELI_YONGFA,"
                                              " PEIYAO_KELI_FUSHU, PEIYAO_KELI_DAISHU, PEIYAO_KELI_DANJIJIAGE,"
                                              " PEIYAO_KELI_XIANGMUSHULIANG, FUN_GENUUID_D(), FUN_NOW()"
                                              " FROM G_YIZHU_A1 WHERE YIZHUJILUSN = :OLD"),
                           {{QStringLiteral("NEW"), new_yizhujilusn},
                            {QStringLiteral("OLD"), old_yizhujilusn},
                            {QStringLiteral("U"), usd.UserSN}}),
                   1);
        Execute(QStringLiteral("UPDATE G_JCXXB SET ZUIJINJIUZHENSHIJIAN = FUN_NOW() WHERE AAC001 = :BR"),
                {{QStringLiteral("BR"), bingrensn}});
    });
}

// Moves an order to the archive tables and withdraws its linked to-do items in one operation. The
// copies must be made before the deletes, as they read from the live tables. Unlike the other
// writes here, it never returns false: a failure is thrown after RunOperation has ended, so
// callers must be ready to catch it.
bool TMyDataModule::MenZhenYiZhu_ShanChu(const TmyUserSecurityData &usd, qint64 yizhujilusn,
                                         const QString &shanchubeizhuxinxi)
{
    const fb::Params key{{QStringLiteral("N"), yizhujilusn}};
    QString error;
    const bool ok = RunOperation(
        [&] {
            // a colleague's order needs the right over other doctors' orders, whoever asks
            if (const std::optional<qint64> writer = storedWriter(*this, yizhujilusn)) {
                // An order without a stored writer reads as -1 and so normally needs the right
                // over others' orders. An order that doesn't exist skips this check and is refused
                // at the header delete below.
                const int right = *writer == usd.UserSN ? Right::OwnOrderDelete : Right::OtherOrderDelete;
                RequireRight(usd, right);
            }
            // The same column list serves as the SELECT, with the old modification time replaced
            // by the time of archiving. The INSERT list keeps the real name, so the positions
            // still match.
            QString copy = kHeaderColumns;
            copy.replace(QStringLiteral("R_LASTMODIFYTIME"), QStringLiteral("FUN_NOW()"));
            // The guard leaves a charged header uncopied without raising an error; the refusal
            // comes from the row check on the DELETE.
            Execute(QStringLiteral("INSERT INTO G_YIZHU_A1T2 (") + kHeaderColumns +
                        QStringLiteral(", CHEXIAOSHIJIAN, CHEXIAOZHESN, CHEXIAOBEIZHUXINXI) SELECT ") + copy +
                        QStringLiteral(", FUN_NOW(), :U, :BZ FROM G_YIZHU_A1 WHERE YIZHUJILUSN = :N"
                                       " AND NOT SHOUFEIBIAOZHI"),
                    {{QStringLiteral("N"), yizhujilusn},
                     {QStringLiteral("U"), usd.UserSN},
                     {QStringLiteral("BZ"), shanchubeizhuxinxi}});
            // Adds the special-price mark and the price changer, so the archive still shows who
            // set a price. Here the lines keep their own R_LASTMODIFYTIME.
            const QString archived = kLineColumns + QStringLiteral(", SHIFOUTEJIA, TIAOJIAZHESN");
            Execute(QStringLiteral("INSERT INTO G_YIZHU_A2T2 (") + archived + QStringLiteral(") SELECT ") + archived +
                        QStringLiteral(" FROM G_YIZHU_A2 WHERE YIZHUJILUSN = :N"),
                    key);
            // Repeats the charge guard, since the cashier may have charged the order after it was
            // copied. Zero deleted rows throws kChargedText, and that rolls back the archive rows
            // as well.
            ExpectRows(APPExeDelUpdSQLWithouParam(
                           QStringLiteral("DELETE FROM G_YIZHU_A1 WHERE YIZHUJILUSN = :N AND NOT SHOUFEIBIAOZHI"), key),
                       1, kChargedText);
            // Has no charge guard of its own and must stay after the header delete, which has
            // proved by now that the order was uncharged.
            Execute(QStringLiteral("DELETE FROM G_YIZHU_A2 WHERE YIZHUJILUSN = :N"), key);
            // Looks up the to-do items by type as well as number, because GUANLIANDANJUHAO alone
            // doesn't say which kind of document it points to. If one item can't be withdrawn, the
            // whole deletion is undone.
            const fb::DataSet items =
                Query(QStringLiteral("SELECT DANJUHAO FROM G_DAIBAN_A1 WHERE LEIXING = :LX AND GUANLIANDANJUHAO = :N"),
                      {{QStringLiteral("LX"), QStringLiteral("门诊医嘱")}, {QStringLiteral("N"), yizhujilusn}});
            for (int i = 0; i < items.rowCount(); ++i)
                if (!DaiBan_CheXiao(items.value(i, 0).toLongLong(), usd))
                    throw OperationError(QStringLiteral("Error Message"));
        },
        &error);
    // the order list shows the reason, so a failure travels as an error, never as false
    if (!ok)
        throw OperationError(error);
    return true;
}

// Marks an order as pushed. The WHERE carries all the conditions: uncharged, not yet pushed and
// written by the current user. If one of them fails, no row changes and the call fails, so a
// second push of the same order is refused.
bool TMyDataModule::MenZhenYiZhu_SheZhiDaiBanZhuangTai(const TmyUserSecurityData &usd, qint64 yizhujilusn)
{
    return RunOperation([&] {
        ExpectRows(Execute(QStringLiteral("UPDATE G_YIZHU_A1 SET SHIFOUDAIBAN = TRUE, R_LASTMODIFYTIME = FUN_NOW()"
                                          " WHERE YIZHUJILUSN = :N AND NOT SHOUFEIBIAOZHI AND NOT SHIFOUDAIBAN"
                                          " AND YIZHUZHESN = :U"),
                           {{QStringLiteral("N"), yizhujilusn}, {QStringLiteral("U"), usd.UserSN}}),
                   1);
    });
}

// Stores the case summary for examination requests. The order is matched by its number alone, so
// the charge mark plays no part here; an unknown number changes no row and fails.
bool TMyDataModule::MenZhenYiZhu_GengXinJianChaHuaYan_BingShiZhaiYao(const TmyUserSecurityData &, qint64 yizhujilusn,
                                                                     const QString &bingshizhaiyao)
{
    return RunOperation([&] {
        ExpectRows(Execute(QStringLiteral("UPDATE G_YIZHU_A1 SET JC_SHENQINGDAN_BINGSHIZHAIYAO = :ZY,"
                                          " R_LASTMODIFYTIME = FUN_NOW() WHERE YIZHUJILUSN = :N"),
                           {{QStringLiteral("ZY"), trimEnd(bingshizhaiyao)}, {QStringLiteral("N"), yizhujilusn}}),
                   1);
    });
}

// The doctor's own save: checks the writer, stores the order through MenZhenYiZhu_ZengJiaHuoFuGai
// and, if asked, pushes a to-do item, all in one operation. A failed push therefore also undoes
// the order save.
bool TMyDataModule::MenZhenYiZhu_CunPan(const TmyUserSecurityData &usd, qint64 yizhujilusn, qint64 bingrensn,
                                        const QDateTime &yizhushijian, const QString &yongyaoyizhu,
                                        const QString &linchuangzhenduan, const QString &icdbianma,
                                        const QString &yongyaoleixing, bool tuisongdaiban, const QString &zhaiyao,
                                        const TYiZhuMingXiList &shujubiao)
{
    QString error;
    const bool ok = RunOperation(
        [&] {
            RequireRight(usd, Right::OrderWriting);
            // the writer's save never takes over a colleague's order
            const std::optional<qint64> writer = storedWriter(*this, yizhujilusn);
            // A number not yet stored passes and becomes a new order. A stored order without a
            // writer reads as -1, which doesn't match an ordinary user number, so it is refused
            // too.
            if (writer && *writer != usd.UserSN)
                throw OperationError(QStringLiteral("该医嘱是他人开具,你不能更改!"));
            // The nested save reports failure as false; it has to be thrown on, or this operation
            // would go on and commit without the order. The current user is passed as the writer.
            if (!MenZhenYiZhu_ZengJiaHuoFuGai(usd, yizhujilusn, usd.UserSN, bingrensn, yizhushijian, yongyaoyizhu,
                                              linchuangzhenduan, icdbianma, yongyaoleixing, tuisongdaiban, shujubiao))
                throw OperationError(LastErrorText().isEmpty() ? QStringLiteral("Error Message") : LastErrorText());
            // Without a push the order is stored with SHIFOUDAIBAN false; to-do items that already
            // exist are not touched.
            if (!tuisongdaiban)
                return;
            const qint64 items =
                Query(QStringLiteral("SELECT COUNT(*) FROM G_DAIBAN_A1 WHERE GUANLIANDANJUHAO = :N AND LEIXING = :LX"),
                      {{QStringLiteral("N"), yizhujilusn}, {QStringLiteral("LX"), QStringLiteral("门诊医嘱")}})
                    .value(0, 0)
                    .toLongLong();
            // Pushes only when the order has no to-do item yet, so saving it again doesn't create
            // a second one. An existing item keeps its old summary text. The current user is both
            // sender and receiver arguments of the push.
            if (items == 0 &&
                !DaiBan_TuiSong(yizhujilusn, usd.UserSN, usd.UserSN, QStringLiteral("门诊医嘱"), zhaiyao, QString()))
                throw OperationError(LastErrorText().isEmpty() ? QStringLiteral("Error Message") : LastErrorText());
        },
        &error);
    return ok;
}

// An unknown order reads as not charged. The answer can be outdated at once, which is why the
// writes above test SHOUFEIBIAOZHI again in their own WHERE.
bool TMyDataModule::MenZhenYiZhu_YiShouFei(qint64 yizhujilusn)
{
    const TValue v = DBExecProc_LookupSingleton(
        QStringLiteral("SELECT SHOUFEIBIAOZHI FROM G_YIZHU_A1 WHERE YIZHUJILUSN = :N"), QStringLiteral("BOOLEAN"),
        {{QStringLiteral("N"), yizhujilusn}});
    return !v.isEmpty() && v.asBoolean();
}

// Reads the lines of a stored order or, with `zhengdan`, of a template in G_GERENDINGZHI_A4_B2, in
// the same columns either way. `sn` is matched with YIZHUJILUSN in both tables. The catalogue is
// left-joined, so its columns can be NULL when an item no longer exists there.
fb::DataSet TMyDataModule::MenZhenYiZhu_DuQuMingXi(bool zhengdan, qint64 sn, bool xinmingxihao, bool muluxinxi,
                                                    bool dangqianjiage, bool baohanxiajia)
{
    // The options choose among fixed pieces of text; the number and the flags are parameters.
    const QString source = zhengdan ? QStringLiteral("G_GERENDINGZHI_A4_B2") : QStringLiteral("G_YIZHU_A2");
    // At current prices, list and executed price are the same DJ_SJ, so such a line passes the
    // price check as a plain list price.
    const QString prices = dangqianjiage ? QStringLiteral("CAST(B.DJ_SJ AS DECIMAL(9,3)) AS DANJIA_K1,"
                                                          " CAST(B.DJ_SJ AS DECIMAL(9,3)) AS DANJIA_K2,")
                                         : QStringLiteral("A.DANJIA_K1, A.DANJIA_K2,");
    // New numbers are drawn from the sequence on each read and let the lines be saved into another
    // order. A line with a new number has no stored price behind it, so its price is checked
    // afresh on saving.
    const QString ids = xinmingxihao ? QStringLiteral("CAST(NEXT VALUE FOR SEQ_KB02 AS BIGINT) AS MINGXIJILUSN,")
                                     : QStringLiteral("A.MINGXIJILUSN,");
    // Takes the two flags either as the catalogue has them now or as they were stored with the
    // line.
    const QString flags = muluxinxi ? QStringLiteral("COALESCE(B.YPSFJY, FALSE) AS YPSFJY, B.YBLB,")
                                    : QStringLiteral("A.YPSFJY, A.YBLB,");
    // only a stored order at its stored prices keeps the stored special-price mark
    const QString tejia = (!zhengdan && !dangqianjiage) ? QStringLiteral("A.SHIFOUTEJIA,")
                                                        : QStringLiteral("FALSE AS SHIFOUTEJIA,");
    // An item missing from the catalogue, or one with a NULL lock flag, counts as withdrawn and is
    // left out unless `baohanxiajia` is set.
    const QString withdrawn = baohanxiajia ? QString() : QStringLiteral(" AND NOT COALESCE(B.ISLOCKED, TRUE)");
    // TEJIA_DANGQIAN is the special price valid at this moment, or 0 when there is none. It is
    // returned beside the line's own prices and doesn't change them.
    return Query(QStringLiteral("SELECT A.YIZHUJILUSN, ") + ids +
                     QStringLiteral(" A.MLSN, A.MC, A.GG, A.DW, A.FENLEI, A.YONGLIANG, A.PINDU, A.TIANSHU,"
                                    " A.LINCHUANGYONGLIANG, A.YONGFA, A.FENZUDADANHAO, A.ZUNEIPAIXUHAO, A.SHIFOUZIBEI,"
                                    " A.CAOYAOPAOZHI, A.SHIFOUZHENGDAN, A.ZHENGDANLEIXINGSN, ") +
                     prices + flags + tejia +
                     QStringLiteral(" B.LB_3MDLB, B.YPCFYF1 AS QT_YONGFA1, B.YPCFYF2 AS QT_YONGFA2,"
                                    " COALESCE((SELECT FIRST 1 T.TEJIA FROM G_3MMX_A4B1 T WHERE T.MLSN = A.MLSN"
                                    "   AND FUN_NOW() BETWEEN T.KAISHISHIJIAN AND T.JIEZHISHIJIAN), 0) AS TEJIA_DANGQIAN"
                                    " FROM ") +
                     source + QStringLiteral(" A LEFT JOIN G_3MMX B ON B.MLSN = A.MLSN WHERE A.YIZHUJILUSN = :SN") +
                     withdrawn + QStringLiteral(" ORDER BY A.ZUNEIPAIXUHAO, A.MINGXIJILUSN"),
                 {{QStringLiteral("SN"), sn}});
}

// An unknown number gives an empty result, so callers must check the row count before reading.
fb::DataSet TMyDataModule::MenZhenYiZhu_DuQuTouXinXi(qint64 yizhujilusn)
{
    return Query(QStringLiteral("SELECT ICDBIANMA, YONGYAOYIZHU, YONGYAOLEIXING, LINCHUANGZHENDUAN, YIZHUSHIJIAN"
                                " FROM G_YIZHU_A1 WHERE YIZHUJILUSN = :N"),
                 {{QStringLiteral("N"), yizhujilusn}});
}

// Lists the items that can be ordered, sorted by name and specification. Withdrawn items are left
// out; an item with a NULL lock flag is offered.
fb::DataSet TMyDataModule::MenZhenYiZhu_DuQuMuLu(bool zhixianshiyoukucun)
{
    QString sql = QStringLiteral(
        "SELECT L.LBMC, M.MLSN, M.MC, M.JX, M.GG, M.DW, M.DJ_JJ, M.DJ_SJ, M.YBLB, M.JSM, M.LB_3MDLB, M.SCDWDZ,"
        " M.YPSFCFY, M.YPSFJY, M.BZXX, M.YPCFYF1, M.YPCFYF2, M.KCSL, M.MRYL, M.LBSN"
        " FROM G_3MMX M LEFT JOIN G_3MLB L ON L.LBSN = M.LBSN WHERE NOT COALESCE(M.ISLOCKED, FALSE)");
    fb::Params p;
    // A herb with KCSL 0 fails both category tests and is hidden, while an item of a category
    // outside the four passes the second test whatever its stock. The IS NULL branch is needed
    // because NOT IN is not true for NULL, so items without a category would vanish.
    if (zhixianshiyoukucun) {
        // drugs, herbs and consumables need stock; every other category is always offered
        sql += QStringLiteral(" AND ((M.LB_3MDLB IN (:X1, :C1, :Z1, :W1) AND M.KCSL > 0)"
                              " OR M.LB_3MDLB NOT IN (:X2, :C2, :Z2, :W2) OR M.LB_3MDLB IS NULL)");
        const QStringList cats = {QStringLiteral("西药"), QStringLiteral("草药"), QStringLiteral("成药"),
                                  QStringLiteral("卫材")};
        const QStringList names = {QStringLiteral("X"), QStringLiteral("C"), QStringLiteral("Z"), QStringLiteral("W")};
        // Each category is bound twice, as X1 for the IN list and X2 for the NOT IN list, and so
        // on. Both lists must hold the same four categories, or an item could escape the stock
        // test or be lost.
        for (int i = 0; i < 4; ++i) {
            p.insert(names[i] + "1", cats[i]);
            p.insert(names[i] + "2", cats[i]);
        }
    }
    sql += QStringLiteral(" ORDER BY M.MC, M.GG");
    return Query(sql, p);
}

// Reads a prescription template with the catalogue's current price and flags. The inner joins
// leave out lines whose item no longer exists, and withdrawn items are dropped as well, so the
// result can be shorter than the template. YONGFA and YIZHUFENLEI come from the template's header
// and repeat on each row.
fb::DataSet TMyDataModule::YanFangChangYongYiZhu_DuQuMingXi(qint64 liushuisn)
{
    return Query(QStringLiteral("SELECT M.LB_3MDLB, M.DJ_SJ, M.YPSFJY, M.YBLB, M.YPCFYF1, M.YPCFYF2, H.YONGFA,"
                                " H.YIZHUFENLEI, B.MLSN, B.MC, B.GG, B.DW, B.YONGLIANG, B.CAOYAOPAOZHI"
                                " FROM G_GERENDINGZHI_A2_B2 B JOIN G_GERENDINGZHI_A2_B1 H ON H.LIUSHUISN = B.LIUSHUISN"
                                " JOIN G_3MMX M ON M.MLSN = B.MLSN"
                                " WHERE B.LIUSHUISN = :SN AND NOT COALESCE(M.ISLOCKED, FALSE)"
                                " ORDER BY B.ZUNEIPAIXUHAO, B.MINGXIJILUSN"),
                 {{QStringLiteral("SN"), liushuisn}});
}
