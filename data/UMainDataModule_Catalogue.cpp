// Catalogue writes: sub-categories, items, barcodes, insurance code matches, special prices
// and the bulk search codes.
#include "UMainDataModule.h"
#include "UMainDataModule_StockCommon.h"
#include "data/fb/FbError.h"
#include "data/UMainDataModule_Records_Catalogue.h"

namespace {
using P = fb::Params;

// Brings a price to a fixed number of decimals before it is bound, so the stored scale does not
// depend on how the value was typed: 12.5 at scale 4 goes in as 12.5000.
QVariant dec(const Decimal &d, int scale)
{
    return QVariant::fromValue(d.rescaled(scale));
}

// Every table that names an item keeps it: presets, maintenance, issues and their archive,
// stock-take, receipt corrections and batches, price changes, orders and charge bills with
// their archives, barcode and insurance match. The list is fixed here, never built from input.
const char *const kItemUsers[] = {
    "G_GERENDINGZHI_A2_B2", "G_GERENDINGZHI_A4_B2", "G_KCYH_A2", "G_KC_C2",   "G_KC_C2T2",
    "G_KC_P2",              "G_KC_R2_A2",           "G_KC_R2",   "G_KC_T2",   "G_YIZHU_A2T2",
    "G_YIZHU_A2",           "G_AE23_A2",            "G_AE23_A2T2", "G_3MMX_A2", "G_3MMX_A3",
};

// Builds a single DELETE with one NOT EXISTS for each table in kItemUsers, so a row in just one of
// them is enough to keep the item. A new table that refers to items by MLSN has to be added to
// that list, or its rows will not hold the item back.
QString itemDeleteSql()
{
    // COALESCE makes an unset system flag count as FALSE. Without it the comparison with NULL
    // would never be true, and such items could not be deleted.
    QString sql = QStringLiteral("DELETE FROM G_3MMX M WHERE M.MLSN = :MLSN AND COALESCE(M.SHIFOUXITONGGUANLI, FALSE) = FALSE");
    for (const char *t : kItemUsers)
        sql += QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM %1 X WHERE X.MLSN = M.MLSN)").arg(QLatin1String(t));
    return sql;
}

// Copies the item's current insurance match into the history and removes it.
void archiveInsuranceMatch(TMyDataModule &dm, qint64 mlsn, qint64 userSN)
{
    // The history row gets its own number from SEQ_KB02 but keeps the R_GUID of the match, with
    // the server time and userSN as the end of its validity. An item without a match copies 0 rows
    // and raises no complaint, so callers need not test for one first.
    dm.Execute(QStringLiteral(
                   "INSERT INTO G_3MMX_A3B2 (MINGXIJILUSN, MLSN, GUOJIA_FUMA, SHENGJI_FUMA, SHIZHOU_FUMA, JIWEI_FUMA, "
                   "CAOZUOYUANSN, BEIZHUXINXI, LIST_TYPE_VALUE, LIST_TYPE_LABEL, DUIMASHIJIAN, ZUOFEISHIJIAN, ZUOFEIZHESN, "
                   "R_GUID, R_LASTMODIFYTIME) "
                   "SELECT NEXT VALUE FOR SEQ_KB02, MLSN, GUOJIA_FUMA, SHENGJI_FUMA, SHIZHOU_FUMA, JIWEI_FUMA, "
                   "CAOZUOYUANSN, BEIZHUXINXI, LIST_TYPE_VALUE, LIST_TYPE_LABEL, DUIMASHIJIAN, FUN_NOW(), :USERSN, "
                   "R_GUID, FUN_NOW() FROM G_3MMX_A3 WHERE MLSN = :MLSN"),
               P{{"MLSN", mlsn}, {"USERSN", userSN}});
    // Has to follow the copy, which reads from this very table; the other way round the history
    // would stay empty.
    dm.Execute(QStringLiteral("DELETE FROM G_3MMX_A3 WHERE MLSN = :MLSN"), P{{"MLSN", mlsn}});
}

// Copies special prices into the history with the operator who ended them, then removes them.
// `where` is one of the fixed conditions of this file.
void archiveSpecialPrices(TMyDataModule &dm, const QString &where, const P &params, qint64 userSN)
{
    // Only the copy runs here. Each caller issues the DELETE itself afterwards, with the same
    // condition and inside the same operation. USERSN goes into a copy of the parameters, so the
    // caller can pass its own set unchanged to that DELETE, which has no such placeholder.
    P p = params;
    p.insert(QStringLiteral("USERSN"), userSN);
    // Unlike the insurance history, the row keeps its MINGXIJILUSN, so a price can be followed
    // from the live table into the history by the same number. The condition is appended as text,
    // so its placeholders must be named as in params.
    dm.Execute(QStringLiteral("INSERT INTO G_3MMX_A4B2 (MINGXIJILUSN, MLSN, KAISHISHIJIAN, JIEZHISHIJIAN, DENGJIRENSN, "
                              "BEIZHUXINXI, DENGJISHIJIAN, YUANJIA, TEJIA, BIANGENGRENSN, BIANGENGSHIJIAN, R_GUID, "
                              "R_LASTMODIFYTIME) "
                              "SELECT MINGXIJILUSN, MLSN, KAISHISHIJIAN, JIEZHISHIJIAN, DENGJIRENSN, BEIZHUXINXI, "
                              "DENGJISHIJIAN, YUANJIA, TEJIA, :USERSN, FUN_NOW(), R_GUID, FUN_NOW() "
                              "FROM G_3MMX_A4B1 WHERE ") +
                   where,
               p);
}
} // namespace

// Returns the number of the new sub-category, or -1 on failure.
qint64 TMyDataModule::SanDaMuluXiaoLeiBie_ZengJia(const TmyUserSecurityData &usd, const QString &mc,
                                                   bool shifouxitongguanli)
{
    qint64 lbsn = -1;
    const bool ok = RunOperation([&] {
        RequireRight(usd, Right::Catalogue);
        // The number is drawn before the insert so that it can be returned. Firebird sequences do
        // not roll back, so a failed insert leaves a gap in the numbers.
        lbsn = DBExecProc_GetSequenceValue(QStringLiteral("SEQ_G_3MLBSN"));
        ExpectRows(Execute(QStringLiteral("INSERT INTO G_3MLB (LBSN, LBMC, SHIFOUXITONGGUANLI, R_GUID, R_LASTMODIFYTIME) "
                                          "VALUES (:LBSN, :LBMC, :XTGL, FUN_GENUUID_D(), FUN_NOW())"),
                           P{{"LBSN", lbsn}, {"LBMC", mc.trimmed()}, {"XTGL", shifouxitongguanli}}),
                   1);
    });
    return ok ? lbsn : -1;
}

// An unknown lbsn updates 0 rows and fails the operation, so a sub-category deleted meanwhile is
// noticed.
bool TMyDataModule::SanDaMuluXiaoLeiBie_XiuGai(const TmyUserSecurityData &usd, qint64 lbsn, const QString &mc,
                                                bool shifouxitongguanli)
{
    return RunOperation([&] {
        RequireRight(usd, Right::Catalogue);
        ExpectRows(Execute(QStringLiteral("UPDATE G_3MLB SET LBMC = :LBMC, SHIFOUXITONGGUANLI = :XTGL, "
                                          "R_LASTMODIFYTIME = FUN_NOW() WHERE LBSN = :LBSN"),
                           P{{"LBSN", lbsn}, {"LBMC", mc.trimmed()}, {"XTGL", shifouxitongguanli}}),
                   1);
    });
}

// Writes the item under the MLSN that the caller supplies: inserts it when the number is unknown,
// updates it otherwise. It does not compare modification times; SanDaMulu_PinMuCunPan does that
// before it calls this as a nested step.
bool TMyDataModule::SanDaMulu_JiChuXinXiZengJiaHuoXiuGai(const TmyUserSecurityData &usd, const _T3MLRec &_rec)
{
    return RunOperation(RetryPolicy::itemQueue(), [&] {
        RequireRight(usd, Right::Catalogue);
        // the item row is shared with the stock writers: take it the way they do
        stockops::lockCatalogueItems(*this, {_rec.MLSN});
        // texts go in as the window passes them (it trims them)
        const P p{{"MLSN", _rec.MLSN},       {"LB_3MDLB", _rec.LB_3MDLB},   {"LBSN", _rec.LBSN},
                  {"MC", _rec.MC},           {"MC_K1", _rec.MC_K1},         {"GG", _rec.GG},
                  {"DW", _rec.DW},           {"DJ_JJ", dec(_rec.DJ_JJ, 4)}, {"DJ_SJ", dec(_rec.DJ_SJ, 4)},
                  {"YBLB", _rec.YBLB},       {"JSM", _rec.JSM},             {"SCDWDZ", _rec.SCDWDZ},
                  {"PZWH", _rec.PZWH},       {"YPCFYF1", _rec.YPCFYF1},     {"YPCFYF2", _rec.YPCFYF2},
                  {"YPSLBJ", _rec.YPSLBJ},   {"BZXX", _rec.BZXX},           {"ISLOCKED", _rec.ISLOCKED},
                  {"YPSFCFY", _rec.YPSFCFY}, {"YPSFJY", _rec.YPSFJY},       {"XTGL", _rec.SHIFOUXITONGGUANLI},
                  {"JX", _rec.JX},           {"BAIFANGWEIZHI", _rec.BAIFANGWEIZHI}, {"MRYL", _rec.MRYL},
                  {"YPSFJK", _rec.YPSFJK}};
        // Counted after the lock is taken, so an existing item cannot be changed by another holder
        // of that lock between this choice and the write.
        const fb::DataSet ds = Query(QStringLiteral("SELECT COUNT(*) FROM G_3MMX WHERE MLSN = :MLSN"), P{{"MLSN", _rec.MLSN}});
        qint64 rows = 0;
        if (ds.value(0, 0).toLongLong() == 0) {
            // A new item starts with KCSL at 0 and without an insurance code. Neither value comes
            // from _rec, so the window cannot set them through this method.
            rows = Execute(QStringLiteral(
                               "INSERT INTO G_3MMX (MLSN, LB_3MDLB, LBSN, MC, MC_K1, GG, DW, DJ_JJ, DJ_SJ, YBLB, JSM, SCDWDZ, "
                               "PZWH, YPCFYF1, YPCFYF2, YPSLBJ, BZXX, ISLOCKED, YPSFCFY, YPSFJY, SHIFOUXITONGGUANLI, JX, "
                               "BAIFANGWEIZHI, MRYL, YPSFJK, YBJKBM, KCSL, R_GUID, R_LASTMODIFYTIME) VALUES (:MLSN, "
                               ":LB_3MDLB, :LBSN, :MC, :MC_K1, :GG, :DW, :DJ_JJ, :DJ_SJ, :YBLB, :JSM, :SCDWDZ, :PZWH, "
                               ":YPCFYF1, :YPCFYF2, :YPSLBJ, :BZXX, :ISLOCKED, :YPSFCFY, :YPSFJY, :XTGL, :JX, "
                               ":BAIFANGWEIZHI, :MRYL, :YPSFJK, NULL, 0, FUN_GENUUID_D(), FUN_NOW())"),
                           p);
        } else {
            // KCSL, YBJKBM and R_GUID are left out on purpose of this list: saving an edit must
            // not overwrite a quantity or an insurance code that other methods maintain. A column
            // added to the insert needs a decision here too.
            rows = Execute(QStringLiteral(
                               "UPDATE G_3MMX SET LB_3MDLB = :LB_3MDLB, LBSN = :LBSN, MC = :MC, MC_K1 = :MC_K1, GG = :GG, "
                               "DW = :DW, DJ_JJ = :DJ_JJ, DJ_SJ = :DJ_SJ, YBLB = :YBLB, JSM = :JSM, SCDWDZ = :SCDWDZ, "
                               "PZWH = :PZWH, YPCFYF1 = :YPCFYF1, YPCFYF2 = :YPCFYF2, YPSLBJ = :YPSLBJ, BZXX = :BZXX, "
                               "ISLOCKED = :ISLOCKED, YPSFCFY = :YPSFCFY, YPSFJY = :YPSFJY, SHIFOUXITONGGUANLI = :XTGL, "
                               "JX = :JX, BAIFANGWEIZHI = :BAIFANGWEIZHI, MRYL = :MRYL, YPSFJK = :YPSFJK, "
                               "R_LASTMODIFYTIME = FUN_NOW() WHERE MLSN = :MLSN"),
                           p);
        }
        // One check serves both branches, since either statement must touch exactly one row.
        ExpectRows(rows, 1);
    });
}

// True only when the item was really deleted. An item that is in use, built in or unknown matches
// 0 rows; the operation itself then succeeds, and the result is still false.
bool TMyDataModule::SanDaMulu_JiChuXinXiShanChu(const TmyUserSecurityData &usd, qint64 mlsn)
{
    // Declared outside the operation because the result depends on the count as well as on
    // success.
    qint64 rows = 0;
    // the guard is part of the DELETE itself, so a document written meanwhile keeps the item
    const bool ok = RunOperation(RetryPolicy::itemQueue(), [&] {
        RequireRight(usd, Right::Catalogue);
        stockops::lockCatalogueItems(*this, {mlsn});
        rows = Execute(itemDeleteSql(), P{{"MLSN", mlsn}});
    });
    return ok && rows == 1;
}

// Gives the item a barcode or replaces the one it has. A code shorter than two characters or a
// quantity below 1 is refused before any operation starts, so nothing is read or written.
bool TMyDataModule::SanDaMulu_TiaoXingMaZengJiaHuoXiuGai(const TmyUserSecurityData &usd, qint64 mlsn,
                                                          int dancishuliang, const QString &tiaoxingma)
{
    // a barcode of blanks only would be stored empty: measured after trimming
    const QString code = tiaoxingma.trimmed();
    // The length is that of the trimmed code: " 6 " becomes "6" with size 1 and is refused, while
    // " 69 " passes with size 2.
    if (code.size() < 2 || dancishuliang < 1)
        return false;
    return RunOperation([&] {
        RequireRight(usd, Right::Catalogue);
        const P p{{"MLSN", mlsn}, {"TIAOXINGMA", code}, {"SHULIANG", dancishuliang}};
        // Decides between insert and update by item, not by code: a second barcode for the same
        // item overwrites the first.
        const fb::DataSet ds = Query(QStringLiteral("SELECT COUNT(*) FROM G_3MMX_A2 WHERE MLSN = :MLSN"), P{{"MLSN", mlsn}});
        qint64 rows = 0;
        if (ds.value(0, 0).toLongLong() == 0)
            // only for an item that exists
            rows = Execute(QStringLiteral("INSERT INTO G_3MMX_A2 (MLSN, TIAOXINGMA, SHULIANG, R_GUID, R_LASTMODIFYTIME) "
                                          "SELECT MLSN, :TIAOXINGMA, :SHULIANG, FUN_GENUUID_D(), FUN_NOW() "
                                          "FROM G_3MMX WHERE MLSN = :MLSN"),
                           p);
        else
            rows = Execute(QStringLiteral("UPDATE G_3MMX_A2 SET TIAOXINGMA = :TIAOXINGMA, SHULIANG = :SHULIANG, "
                                          "R_LASTMODIFYTIME = FUN_NOW() WHERE MLSN = :MLSN"),
                           p);
        // 0 rows here means that the item does not exist, as the INSERT takes its MLSN from G_3MMX
        // and then selects nothing.
        ExpectAtLeastOneRow(rows, QStringLiteral("操作失败!"));
    });
}

// Stricter than the deletion inside SanDaMulu_PinMuCunPan, which accepts an item that has no
// barcode.
bool TMyDataModule::SanDaMulu_TiaoXingMaShanChu(const TmyUserSecurityData &usd, qint64 mlsn)
{
    // an item without a barcode has nothing to delete: that is reported, not passed as done
    return RunOperation([&] {
        RequireRight(usd, Right::Catalogue);
        ExpectAtLeastOneRow(
            APPExeDelUpdSQLWithouParam(QStringLiteral("DELETE FROM G_3MMX_A2 WHERE MLSN = :MLSN"), P{{"MLSN", mlsn}}));
    });
}

// Saves the item and its barcode as one operation. A valid duQuShiJian marks an edit and holds the
// R_LASTMODIFYTIME the window read with the item; an invalid one marks a new item. The order is
// fixed: lock, compare with the stored row, write the item, then the barcode, which can be
// inserted only for an item that exists.
bool TMyDataModule::SanDaMulu_PinMuCunPan(const TmyUserSecurityData &usd, const _T3MLRec &_rec,
                                          const QDateTime &duQuShiJian, const _T3MLTiaoMaRec &tiaoma)
{
    // a nested operation that fails has rolled its own savepoint back: stop the whole save
    auto must = [this](bool ok) {
        // Nested methods report failure only through their result. Throwing here makes the outer
        // operation fail too, so the item is never kept without its barcode change; the nested
        // error text is passed on when there is one.
        if (!ok)
            throw OperationError(m_lastErrorText.isEmpty() ? QStringLiteral("操作失败!") : m_lastErrorText);
    };
    return RunOperation(RetryPolicy::itemQueue(), [&] {
        RequireRight(usd, Right::Catalogue);
        stockops::lockCatalogueItems(*this, {_rec.MLSN});
        // Read after the lock, so the time, the system flag and the name belong to the state that
        // is about to be overwritten.
        const fb::DataSet now = Query(QStringLiteral("SELECT R_LASTMODIFYTIME, COALESCE(SHIFOUXITONGGUANLI, FALSE), MC "
                                                     "FROM G_3MMX WHERE MLSN = :MLSN"),
                                      P{{"MLSN", _rec.MLSN}});
        if (duQuShiJian.isValid()) {
            // Tested first, because the checks below read row 0 of the result.
            if (now.isEmpty())
                throw OperationError(QStringLiteral("这个品目已被其他工作站删除,请刷新列表!"));
            if (now.value(0, 1).toBool())
                throw OperationError(QStringLiteral("<%1> 是系统内置管理项目,不允许修改!").arg(now.value(0, 2).toString().trimmed()));
            // The writes to G_3MMX in these methods set R_LASTMODIFYTIME, so any difference means
            // somebody saved in between: read at 10:00, saved elsewhere at 10:02, and this save is
            // refused. An insurance match registered meanwhile counts as well. The caller must
            // hand the time back exactly as read, without rounding it.
            if (now.value(0, 0).toDateTime() != duQuShiJian)
                throw OperationError(QStringLiteral("这个品目已被其他工作站修改,请刷新列表后重新修改!"));
        } else if (!now.isEmpty()) {
            // Without this test the nested call would find the number in use, choose its update
            // branch and overwrite a foreign item.
            throw OperationError(QStringLiteral("品目ID已被占用,请重新添加!"));
        }
        // Repeats the right check and the lock, because the method can also be called alone.
        must(SanDaMulu_JiChuXinXiZengJiaHuoXiuGai(usd, _rec));
        const QString code = tiaoma.TIAOXINGMA.trimmed();
        // A write request whose code is shorter than two characters is skipped: the item is saved
        // and an existing barcode stays. A long enough code with a quantity below 1 is passed on,
        // refused there, and fails the whole save. The delete has no row check, so an item without
        // a barcode is fine.
        if (tiaoma.dongzuo == _T3MLTiaoMaRec::DongZuo::XieRu && code.size() >= 2)
            must(SanDaMulu_TiaoXingMaZengJiaHuoXiuGai(usd, _rec.MLSN, tiaoma.SHULIANG, code));
        else if (tiaoma.dongzuo == _T3MLTiaoMaRec::DongZuo::ShanChu)
            Execute(QStringLiteral("DELETE FROM G_3MMX_A2 WHERE MLSN = :MLSN"), P{{"MLSN", _rec.MLSN}});
    });
}

// Replaces the insurance match of an item. The national code is stored twice, in YBJKBM of the
// item and in the match row, so both writes belong in one operation; the previous match moves to
// the history.
bool TMyDataModule::SanDaMulu_YiBaoFuMaXinXiDengJi(const TmyUserSecurityData &usd, qint64 mlsn, const QString &guojia_bm,
                                                    const QString &shengji_bm, const QString &yibao_list_type_value,
                                                    const QString &yibao_list_type_label, const QString &jiwei_bm,
                                                    const QString &beizhuxinxi)
{
    return RunOperation(RetryPolicy::itemQueue(), [&] {
        RequireRight(usd, Right::InsuranceCodeMatching);
        stockops::lockCatalogueItems(*this, {mlsn});
        // Must come before the insert below, or the new match would itself be archived and
        // removed.
        archiveInsuranceMatch(*this, mlsn, usd.UserSN);
        // Also serves as the test that the item exists: an unknown mlsn updates 0 rows and stops
        // the operation before a match is written.
        ExpectRows(Execute(QStringLiteral("UPDATE G_3MMX SET YBJKBM = :YBJKBM, R_LASTMODIFYTIME = FUN_NOW() "
                                          "WHERE MLSN = :MLSN"),
                           P{{"MLSN", mlsn}, {"YBJKBM", guojia_bm.trimmed()}}),
                   1);
        // YBJK_FUMA_SHIFOUSHANGCHUAN starts at FALSE for every match registered here, even when
        // the codes equal those of the match just archived.
        ExpectRows(Execute(QStringLiteral(
                               "INSERT INTO G_3MMX_A3 (MLSN, GUOJIA_FUMA, SHENGJI_FUMA, SHIZHOU_FUMA, JIWEI_FUMA, "
                               "CAOZUOYUANSN, BEIZHUXINXI, LIST_TYPE_VALUE, LIST_TYPE_LABEL, DUIMASHIJIAN, "
                               "YBJK_FUMA_SHIFOUSHANGCHUAN, R_GUID, R_LASTMODIFYTIME) VALUES (:MLSN, :GUOJIA, :SHENGJI, "
                               "NULL, :JIWEI, :USERSN, :BEIZHU, :LTV, :LTL, FUN_NOW(), FALSE, FUN_GENUUID_D(), FUN_NOW())"),
                           P{{"MLSN", mlsn},
                             {"GUOJIA", guojia_bm.trimmed()},
                             {"SHENGJI", shengji_bm.trimmed()},
                             {"JIWEI", jiwei_bm},
                             {"USERSN", usd.UserSN},
                             {"BEIZHU", beizhuxinxi.trimmed()},
                             {"LTV", yibao_list_type_value.trimmed()},
                             {"LTL", yibao_list_type_label.trimmed()}}),
                   1);
    });
}

// Reverses the registration: the match goes to the history and YBJKBM of the item back to NULL, so
// the two places stay in step.
bool TMyDataModule::SanDaMulu_YiBaoFuMaXinXiCeXiao(const TmyUserSecurityData &usd, qint64 mlsn)
{
    return RunOperation(RetryPolicy::itemQueue(), [&] {
        RequireRight(usd, Right::InsuranceCodeMatching);
        stockops::lockCatalogueItems(*this, {mlsn});
        archiveInsuranceMatch(*this, mlsn, usd.UserSN);
        // an existing item without a match is cancelled without complaint; an unknown item is not
        ExpectRows(Execute(QStringLiteral("UPDATE G_3MMX SET YBJKBM = NULL, R_LASTMODIFYTIME = FUN_NOW() WHERE MLSN = :MLSN"),
                           P{{"MLSN", mlsn}}),
                   1);
    });
}

// Registers a special price under the MINGXIJILUSN the caller supplies. It replaces whatever the
// item had, even a price whose period does not overlap the new one, so an item has one registered
// price after this call. Start and end may be equal; an invalid date, a start after the end or a
// price of 0 or less returns false before any operation starts.
bool TMyDataModule::SanDaMulu_TeJiaZengJia(const TmyUserSecurityData &usd, qint64 MINGXIJILUSN, qint64 mlsn,
                                            const QDateTime &kaishishijian, const QDateTime &jiezhishijian,
                                            const Decimal &yuanjia, const Decimal &tejia, const QString &beizhuxinxi)
{
    // a special price is above 0: pricing takes any price it finds as the one to charge
    if (!kaishishijian.isValid() || !jiezhishijian.isValid() || kaishishijian > jiezhishijian || tejia.sign() <= 0)
        return false;
    return RunOperation([&] {
        RequireRight(usd, Right::SpecialPrices);
        // Copy, delete and insert stay in this order, all keyed by MLSN; after the insert the same
        // condition would also catch the new row.
        archiveSpecialPrices(*this, QStringLiteral("MLSN = :MLSN"), P{{"MLSN", mlsn}}, usd.UserSN);
        // No row check, because the first special price of an item has no predecessor.
        Execute(QStringLiteral("DELETE FROM G_3MMX_A4B1 WHERE MLSN = :MLSN"), P{{"MLSN", mlsn}});
        // Takes MLSN from G_3MMX, so an unknown item inserts 0 rows and the operation fails
        // instead of leaving a price without an item.
        ExpectRows(Execute(QStringLiteral("INSERT INTO G_3MMX_A4B1 (MINGXIJILUSN, MLSN, KAISHISHIJIAN, JIEZHISHIJIAN, "
                                          "DENGJIRENSN, BEIZHUXINXI, DENGJISHIJIAN, YUANJIA, TEJIA, R_GUID, R_LASTMODIFYTIME) "
                                          "SELECT :ID, MLSN, :KSSJ, :JZSJ, :USERSN, :BEIZHU, FUN_NOW(), :YUANJIA, :TEJIA, "
                                          "FUN_GENUUID_D(), FUN_NOW() FROM G_3MMX WHERE MLSN = :MLSN"),
                           P{{"ID", MINGXIJILUSN},
                             {"MLSN", mlsn},
                             {"KSSJ", kaishishijian},
                             {"JZSJ", jiezhishijian},
                             {"USERSN", usd.UserSN},
                             {"BEIZHU", beizhuxinxi.trimmed()},
                             {"YUANJIA", dec(yuanjia, 4)},
                             {"TEJIA", dec(tejia, 4)}}),
                   1);
    });
}

// Works in two ways: a MINGXIJILUSN above 0 ends that one price, even before its period is over,
// while 0 or less archives and deletes all expired ones.
bool TMyDataModule::SanDaMulu_TeJiaTingZhi(const TmyUserSecurityData &usd, qint64 MINGXIJILUSN)
{
    return RunOperation([&] {
        if (MINGXIJILUSN > 0) {
            RequireRight(usd, Right::SpecialPrices);
            const P p{{"ID", MINGXIJILUSN}};
            archiveSpecialPrices(*this, QStringLiteral("MINGXIJILUSN = :ID"), p, usd.UserSN);
            // A price that another workstation has already ended matches 0 rows, and the operation
            // fails rather than reporting success twice.
            ExpectRows(Execute(QStringLiteral("DELETE FROM G_3MMX_A4B1 WHERE MINGXIJILUSN = :ID"), p), 1);
            return;
        }
        // The clean-up when the special-price window opens: only prices whose end has passed.
        // One server time for both statements, so nothing expires between copy and delete; a
        // price whose start lies ahead stays registered.
        const P p{{"NOW", DBExecProc_GetDBServerDateTime()}};
        // The comparison is strict because the price lookup uses BETWEEN, which includes the end:
        // a price ending at 18:00:00 still applies at that instant and stays, and with a server
        // time of 18:00:01 it is archived.
        archiveSpecialPrices(*this, QStringLiteral("JIEZHISHIJIAN < :NOW"), p, usd.UserSN);
        // Nothing having expired is the normal case, so the count is not checked.
        Execute(QStringLiteral("DELETE FROM G_3MMX_A4B1 WHERE JIEZHISHIJIAN < :NOW"), p);
    });
}

// Returns the special price in force by the server's clock, or -1 when there is none. Callers must
// test for that before using the result as an amount.
Decimal TMyDataModule::SanDaMulu_TeJiaHuoQuJinE(qint64 mlsn)
{
    TValue v;
    RunOperation([&] {
        // a price of 0 is no special price (registration refuses it; an older row of 0 is ignored),
        // so order writing, charging and scanning all charge the sale price then
        v = DBExecProc_LookupSingleton(QStringLiteral("SELECT TEJIA FROM G_3MMX_A4B1 WHERE MLSN = :MLSN AND TEJIA > 0 "
                                                      "AND FUN_NOW() BETWEEN KAISHISHIJIAN AND JIEZHISHIJIAN"),
                                       QStringLiteral("DECIMAL"), P{{"MLSN", mlsn}});
    });
    // v also stays empty when the operation fails, so an error looks the same as having no special
    // price. The value -1 cannot be mistaken for a price, since the query returns only prices
    // above 0.
    return v.isEmpty() ? Decimal::fromInt(-1) : v.asDecimal();
}

// Fills the search codes of items, of persons, or of both, using the pinyinCode function passed
// in. With bHuLueYiYou false, only rows with an empty code are filled; with true, existing codes
// are overwritten as well.
void TMyDataModule::PiLiangDaoRu_ShengChengJianSuoMa(const TmyUserSecurityData &usd, bool bRenYuanXinXi,
                                                      bool bMuLuXinXi, bool bHuLueYiYou,
                                                      const std::function<QString(const QString &)> &pinyinCode)
{
    Q_UNUSED(usd);
    // Tested before the first query, so a missing function is reported while no row has been
    // changed.
    if (!pinyinCode)
        throw std::invalid_argument("PiLiangDaoRu_ShengChengJianSuoMa: no pinyin code function");
    // no transaction of our own: each row's update commits by itself, an error stops the run
    if (bMuLuXinXi) {
        // The whole list is fetched first, and the updates then run from this copy.
        const fb::DataSet ds = Query(QStringLiteral("SELECT MLSN, MC, JSM FROM G_3MMX"));
        for (int r = 0; r < ds.rowCount(); ++r) {
            // Blanks count as empty. After a run that stopped halfway, a new run with bHuLueYiYou
            // false therefore passes over the rows already filled and continues with the rest.
            if (!bHuLueYiYou && !ds.value(r, 2).toString().trimmed().isEmpty())
                continue;
            // Moves R_LASTMODIFYTIME too, so an item open for editing elsewhere during the run has
            // to be reloaded before it can be saved.
            Execute(QStringLiteral("UPDATE G_3MMX SET JSM = :JSM, R_LASTMODIFYTIME = FUN_NOW() WHERE MLSN = :MLSN"),
                    P{{"MLSN", ds.value(r, 0)}, {"JSM", pinyinCode(ds.value(r, 1).toString().trimmed())}});
        }
    }
    if (bRenYuanXinXi) {
        const fb::DataSet ds = Query(QStringLiteral("SELECT AAC001, AAC003, JSM FROM G_JCXXB"));
        for (int r = 0; r < ds.rowCount(); ++r) {
            if (!bHuLueYiYou && !ds.value(r, 2).toString().trimmed().isEmpty())
                continue;
            // The code of a person is cut to ten characters, while item codes above are stored at
            // full length.
            Execute(QStringLiteral("UPDATE G_JCXXB SET JSM = :JSM, R_LASTMODIFYTIME = FUN_NOW() WHERE AAC001 = :AAC001"),
                    P{{"AAC001", ds.value(r, 0)}, {"JSM", pinyinCode(ds.value(r, 1).toString().trimmed()).left(10)}});
        }
    }
}

// Returns the number of the new supplier, or -1 on failure. An empty or duplicate name is raised
// as an error inside the operation, so it takes the same path as a database failure.
qint64 TMyDataModule::GongHuoShang_ZengJia(const TmyUserSecurityData &usd, const QString &mingcheng, const QString &jsm)
{
    const QString name = mingcheng.trimmed();
    const QString taken = QStringLiteral("输入的供货商名字同已有的供货商信息重复,供货商名称必须唯一,不能重复!");
    qint64 id = -1;
    const bool ok = RunOperation([&] {
        RequireRight(usd, Right::Suppliers);
        if (name.isEmpty())
            throw OperationError(QStringLiteral("必须录入供货商名称"));
        // Catches the ordinary duplicate with a readable message. It compares the trimmed name,
        // which is also the form that is stored, but it cannot see a name another workstation has
        // not yet committed; the catch below covers that case.
        if (Query(QStringLiteral("SELECT COUNT(*) FROM G_GONGHUOSHANG WHERE MINGCHENG = :MC"), P{{"MC", name}})
                .value(0, 0)
                .toLongLong() > 0)
            throw OperationError(taken);
        try {
            fb::Statement &ins = Command(QStringLiteral(
                "INSERT INTO G_GONGHUOSHANG (MINGCHENG, JSM, ISLOCKED, SHIFOUXITONGGUANLI, R_GUID, R_LASTMODIFYTIME) "
                "VALUES (:MC, :JSM, FALSE, FALSE, FUN_GENUUID_D(), FUN_NOW()) RETURNING GONGHUOSHANGSN"));
            // Only the search code is shortened, to 100 characters; the name goes in whole.
            ins.setParams(P{{"MC", name}, {"JSM", jsm.trimmed().left(100)}});
            ExpectRows(ins.execute(), 1);
            id = ins.returned().value(0, 0).toLongLong();
        } catch (const fb::Error &e) {
            // another workstation added the same name between the count and the insert
            if (e.gdsCode() == isc_unique_key_violation || e.gdsCode() == isc_no_dup)
                throw OperationError(taken);
            // Any other database error keeps its own type and text.
            throw;
        }
    });
    return ok ? id : -1;
}

// Updates the details of a supplier if nobody changed them since duQuShiJian. The name is not
// among the written columns, so its uniqueness needs no check here.
bool TMyDataModule::GongHuoShang_XiuGai(const TmyUserSecurityData &usd, const _TGongHuoShangRec &r,
                                        const QDateTime &duQuShiJian)
{
    return RunOperation([&] {
        RequireRight(usd, Right::Suppliers);
        // WITH LOCK holds the row until the transaction ends, so no other workstation can change
        // it between these checks and the update.
        const fb::DataSet now = Query(QStringLiteral("SELECT MINGCHENG, COALESCE(SHIFOUXITONGGUANLI, FALSE), "
                                                     "R_LASTMODIFYTIME FROM G_GONGHUOSHANG WHERE GONGHUOSHANGSN = :ID "
                                                     "WITH LOCK"),
                                      P{{"ID", r.GONGHUOSHANGSN}});
        // Comes before the other checks, which need a row to read from.
        if (now.isEmpty())
            throw OperationError(QStringLiteral("这个供货商已不存在,请刷新列表!"));
        if (now.value(0, 1).toBool())
            throw OperationError(
                QStringLiteral("<%1> 是系统内置管理项目,不允许修改!").arg(now.value(0, 0).toString().trimmed()));
        // The stored time must equal the one read with the supplier, exactly. Each successful save
        // sets a new time, so the window has to read the supplier again before it can save a
        // second time.
        if (now.value(0, 2).toDateTime() != duQuShiJian)
            throw OperationError(QStringLiteral("这个供货商已被其他工作站修改,请刷新列表后重新修改!"));
        // The search code is stored in upper case, the other texts only trimmed.
        ExpectRows(Execute(QStringLiteral(
                               "UPDATE G_GONGHUOSHANG SET DIZHI = :DIZHI, DIANHUA = :DIANHUA, LIANXIREN = :LXR, "
                               "LIANXIRENDIANHUA = :LXRDH, KAIHUYINHANG = :YH, KAIHUMINGCHENG = :HM, KAIHUZHANGHAO = :ZH, "
                               "ISLOCKED = :ISLOCKED, CHUANZHENHAOMA = :CZ, DIANZIYOUJIAN = :YJ, BEIZHUXINXI = :BZ, "
                               "JSM = :JSM, R_LASTMODIFYTIME = FUN_NOW() WHERE GONGHUOSHANGSN = :ID"),
                           P{{"ID", r.GONGHUOSHANGSN},
                             {"DIZHI", r.DIZHI.trimmed()},
                             {"DIANHUA", r.DIANHUA.trimmed()},
                             {"LXR", r.LIANXIREN.trimmed()},
                             {"LXRDH", r.LIANXIRENDIANHUA.trimmed()},
                             {"YH", r.KAIHUYINHANG.trimmed()},
                             {"HM", r.KAIHUMINGCHENG.trimmed()},
                             {"ZH", r.KAIHUZHANGHAO.trimmed()},
                             {"ISLOCKED", r.ISLOCKED},
                             {"CZ", r.CHUANZHENHAOMA.trimmed()},
                             {"YJ", r.DIANZIYOUJIAN.trimmed()},
                             {"BZ", r.BEIZHUXINXI.trimmed()},
                             {"JSM", r.JSM.trimmed().toUpper()}}),
                   1);
    });
}
