/*
 * Prints one goods issue by running three queries on the same document number: the head row, the
 * sale total and the detail lines. The head values and the lines then go to the inherited
 * TianChongBingDaYin, together with a callback that works out what a single line needs beyond its
 * columns. TouZiDuan and MingXiZiDuan list the printed fields, and the column names in the queries
 * have to agree with them.
 */
#include "UFrame_PRN_ChuKuDan.h"

#include "core/UzqkFunPack_Text.h"
#include "data/UDataAccess.h"
#include "data/UMainDataModule_Instance.h"

using F = fb::FieldType;

QString TFrame_PRN_ChuKuDan::DaYinLeiBie() const
{
    return QStringLiteral("出库单");
}

// DuHang copies a head column only when its name matches one listed here, which is why the query
// renames HUAJIASHIJIAN to CHUKUSHIJIAN and XM to KEHUXINGMING. CHUKUZONGJINE and
// CHUKUZONGJINE_DAXIE have no column in that query and are added afterwards.
const QVector<TFrame_PRN::TZiDuan> &TFrame_PRN_ChuKuDan::TouZiDuan() const
{
    static const QVector<TZiDuan> fields{
        {"CHUKUDANJUHAO", F::BigInt, 0, "CHUKUDANJUHAO=出库单据号"},
        {"CHUKUDANLEIXING", F::String, 50, "CHUKUDANLEIXING=出库单类型"},
        {"CHUKUSHIJIAN", F::Timestamp, 0, "CHUKUSHIJIAN=出库时间"},
        {"CHUKUCAOZUOYUAN", F::String, 50, "CHUKUCAOZUOYUAN=出库操作员"},
        {"CHUKUZONGJINE", F::Decimal, 0, "CHUKUZONGJINE=出库单总金额"},
        {"CHUKUZONGJINE_DAXIE", F::String, 50, "CHUKUZONGJINE_DAXIE=出库单总金额_大写"},
        {"KEHUSN", F::BigInt, 0, "KEHUSN=客户ID"},
        {"KEHUXINGMING", F::String, 50, "KEHUXINGMING=客户姓名"},
        {"KEHUXINGBIE", F::String, 10, "KEHUXINGBIE=客户性别"},
    };
    return fields;
}

// XIAOJIJINE has no column in the line query, and YPSFJY is declared as text although it is read
// as a flag; the callback in DaYinShuJu supplies both.
const QVector<TFrame_PRN::TZiDuan> &TFrame_PRN_ChuKuDan::MingXiZiDuan() const
{
    static const QVector<TZiDuan> fields{
        {"MLSN", F::BigInt, 0, "MLSN=目录ID"},
        {"LB_3MDLB", F::String, 50, "LB_3MDLB=大类别"},
        {"MC", F::String, 100, "MC=名称"},
        {"GG", F::String, 50, "GG=规格"},
        {"DW", F::String, 50, "DW=单位"},
        {"JJ", F::Decimal, 0, "JJ=进价"},
        {"SJ", F::Decimal, 0, "SJ=售价"},
        {"SL", F::BigInt, 0, "SL=数量"},
        {"XIAOJIJINE", F::Decimal, 0, "XIAOJIJINE=小计金额"},
        {"YPSFJY", F::String, 10, "YPSFJY=药品是否基药"},
        {"YBLB", F::String, 10, "YBLB=医保类别"},
        {"SCDWDZ", F::String, 50, "SCDWDZ=生产单位地址"},
        {"JX", F::String, 50, "JX=剂型"},
        {"PZWH", F::String, 50, "PZWH=批准文号"},
        {"CHANPINPIHAO", F::String, 100, "CHANPINPIHAO=批号"},
        {"SHENGCHANRIQI", F::Timestamp, 0, "SHENGCHANRIQI=生产日期"},
        {"YOUXIAORIQI", F::Timestamp, 0, "YOUXIAORIQI=有效日期"},
        {"GUOJIA_FUMA", F::String, 200, "GUOJIA_FUMA=国家医保码"},
        {"SHENGJI_FUMA", F::String, 200, "SHENGJI_FUMA=省医保码"},
        {"SHIZHOU_FUMA", F::String, 200, "SHIZHOU_FUMA=市州医保码"},
        {"MINGXIJILUSN", F::BigInt, 0, nullptr},
    };
    return fields;
}

bool TFrame_PRN_ChuKuDan::DaYinShuJu(const TmyUserSecurityData *usd, qint64 dayin_danjuhao, const QList<TValue> &)
{
    TMyDataModule &dm = *MyDataModule();
    const fb::Params key{{"CHUKUDANJUHAO", dayin_danjuhao}};
    const fb::DataSet head = dataaccess::query(dm,
        QStringLiteral("SELECT A.CHUKUDANJUHAO, A.CHUKUDANLEIXING, A.HUAJIASHIJIAN AS CHUKUSHIJIAN, "
                       "U.USERNAME AS CHUKUCAOZUOYUAN, A.BINGRENSN AS KEHUSN, A.XM AS KEHUXINGMING, A.XB AS KEHUXINGBIE "
                       "FROM G_KC_C1 A LEFT JOIN G_AE01_A1 U ON U.USERSN = A.CAOZUOYUANSN "
                       "WHERE A.CHUKUDANJUHAO = :CHUKUDANJUHAO"),
        key);
    // The head decides whether the document exists: the total below is 0 for an unknown number as
    // well as for an issue without lines, so it could not tell them apart.
    if (head.isEmpty())
        return false;
    QHash<QString, QVariant> values = DuHang(head, 0, TouZiDuan());
    // Summed over G_KC_C2 alone, so the joins of the line query cannot inflate it. Lines of 3 at
    // 12.50 and 2 at 4.00 give 45.50; COALESCE turns the null sum of an issue without lines into
    // 0.
    const Decimal total = dataaccess::lookupSingleton(dm, QStringLiteral("SELECT COALESCE(SUM(SL * SJ), 0) FROM G_KC_C2 "
                                                                       "WHERE CHUKUDANJUHAO = :CHUKUDANJUHAO"),
                                                        QStringLiteral("DECIMAL"), key)
                              .asDecimal();
    values.insert(QStringLiteral("CHUKUZONGJINE"), QVariant::fromValue(total));
    values.insert(QStringLiteral("CHUKUZONGJINE_DAXIE"), TzqkFunPack_Text::MoneySmallToBig(total));
    // the batch a line came from may be gone since: its batch number and dates print empty
    const fb::DataSet lines = dataaccess::query(dm,
        QStringLiteral("SELECT C.MINGXIJILUSN, C.MLSN, M.LB_3MDLB, C.MC, C.GG, C.DW, C.JJ, C.SJ, C.SL, C.YPSFJY, C.YBLB, "
                       "M.SCDWDZ, M.JX, M.PZWH, R.CHANPINPIHAO, R.SHENGCHANRIQI, R.YOUXIAORIQI, Y.GUOJIA_FUMA, "
                       "Y.SHENGJI_FUMA, Y.SHIZHOU_FUMA FROM G_KC_C2 C LEFT JOIN G_3MMX M ON M.MLSN = C.MLSN "
                       "LEFT JOIN G_3MMX_A3 Y ON Y.MLSN = C.MLSN "
                       "LEFT JOIN G_KC_R2 R ON R.MINGXIJILUSN = C.RUKU_MINGXIJILUSN "
                       "WHERE C.CHUKUDANJUHAO = :CHUKUDANJUHAO ORDER BY C.MINGXIJILUSN"),
        key);
    // The subtotal uses the sale price SJ, as the head total does: 3 at 12.50 gives 37.50.
    // Inserting YPSFJY replaces any value already under that key, and a value that converts to
    // false prints as 非基药.
    return TianChongBingDaYin(usd, values, lines, [](const fb::DataSet &ds, int r, QHash<QString, QVariant> &v) {
        const Decimal sj = ds.tvalue(r, QStringLiteral("SJ")).asDecimal();
        v.insert(QStringLiteral("XIAOJIJINE"),
                 QVariant::fromValue(sj * Decimal::fromInt(ds.value(r, QStringLiteral("SL")).toLongLong())));
        v.insert(QStringLiteral("YPSFJY"), ds.value(r, QStringLiteral("YPSFJY")).toBool() ? QStringLiteral("基药")
                                                                                        : QStringLiteral("非基药"));
    });
}
