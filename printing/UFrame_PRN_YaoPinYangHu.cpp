/*
 * Prints a drug maintenance register by supplying the parts that differ per document: the
 * category, two field lists, the queries and a sample value. DaYinShuJu reads head and lines and
 * passes both to TianChongBingDaYin of the base class, which fills the tables and prints. It
 * returns false before that call when either query finds nothing.
 */
#include "UFrame_PRN_YaoPinYangHu.h"

#include "data/UDataAccess.h"
#include "data/UMainDataModule_Instance.h"

using F = fb::FieldType;

QString TFrame_PRN_YaoPinYangHu::DaYinLeiBie() const
{
    return QStringLiteral("药品养护登记表");
}

// Apart from letter case, the head query gives its columns these same names. The unusual spelling
// of CauoZuoYuanMingCheng is repeated there, so both must change together.
const QVector<TFrame_PRN::TZiDuan> &TFrame_PRN_YaoPinYangHu::TouZiDuan() const
{
    // the head carries no document number
    static const QVector<TZiDuan> fields{
        {"YangHuShiJian", F::Timestamp, 0, "YangHuShiJian=养护时间"},
        {"CauoZuoYuanMingCheng", F::String, 50, "CauoZuoYuanMingCheng=操作员名称"},
    };
    return fields;
}

// The line query selects a column for each of these names; a field added here needs its column in
// that query too.
const QVector<TFrame_PRN::TZiDuan> &TFrame_PRN_YaoPinYangHu::MingXiZiDuan() const
{
    static const QVector<TZiDuan> fields{
        {"MLSN", F::BigInt, 0, "MLSN=目录ID"},
        {"MC", F::String, 100, "MC=名称"},
        {"GG", F::String, 50, "GG=规格"},
        {"DW", F::String, 50, "DW=单位"},
        {"CUNFANGWEIZHI", F::String, 50, "CUNFANGWEIZHI=存放位置"},
        {"WENDU", F::Decimal, 0, "WENDU=温度"},
        {"SHIDU", F::Decimal, 0, "SHIDU=湿度"},
        {"WAIGUAN", F::String, 50, "WAIGUAN=外观"},
        {"BAOZHUANG", F::String, 50, "BAOZHUANG=包装"},
        {"CHUCUNQINGKUANG", F::String, 50, "CHUCUNQINGKUANG=存储情况"},
        {"YANGHUJIELUN", F::String, 50, "YANGHUJIELUN=养护结论"},
        {"SCDWDZ", F::String, 50, "SCDWDZ=生产单位地址"},
        {"JX", F::String, 50, "JX=剂型"},
    };
    return fields;
}

bool TFrame_PRN_YaoPinYangHu::DaYinShuJu(const TmyUserSecurityData *usd, qint64 dayin_danjuhao, const QList<TValue> &)
{
    TMyDataModule &dm = *MyDataModule();
    const fb::Params key{{"YANGHUDANJUHAO", dayin_danjuhao}};
    // The left join keeps a register whose operator account no longer exists; the operator's name
    // is then null.
    const fb::DataSet head = dataaccess::query(dm, QStringLiteral("SELECT A.YANGHUSHIJIAN AS YANGHUSHIJIAN, "
                                                     "U.USERNAME AS CAUOZUOYUANMINGCHENG FROM G_KCYH_A1 A "
                                                     "LEFT JOIN G_AE01_A1 U ON U.USERSN = A.CAOZUOYUANSN "
                                                     "WHERE A.YANGHUDANJUHAO = :YANGHUDANJUHAO"),
                                      key);
    if (head.isEmpty())
        return false;
    // Item data comes from the register line, while SCDWDZ and JX come from the catalogue and are
    // null when the item is gone. Sorting by MINGXIJILUHAO fixes the row order.
    const fb::DataSet lines = dataaccess::query(dm,
        QStringLiteral("SELECT B.MLSN, B.MC, B.GG, B.DW, B.CUNFANGWEIZHI, B.WENDU, B.SHIDU, B.WAIGUAN, B.BAOZHUANG, "
                       "B.CHUCUNQINGKUANG, B.YANGHUJIELUN, M.SCDWDZ, M.JX FROM G_KCYH_A1 A "
                       "INNER JOIN G_KCYH_A2 B ON B.YANGHUDANJUHAO = A.YANGHUDANJUHAO "
                       "LEFT JOIN G_3MMX M ON M.MLSN = B.MLSN WHERE A.YANGHUDANJUHAO = :YANGHUDANJUHAO "
                       "ORDER BY B.MINGXIJILUHAO"),
        key);
    // a register without lines has nothing to print
    if (lines.isEmpty())
        return false;
    return TianChongBingDaYin(usd, DuHang(head, 0, TouZiDuan()), lines);
}

void TFrame_PRN_YaoPinYangHu::SheJiMoNiZhi()
{
    // Writes to row 0, so a row must already be in FR_MT_B when this runs. The cast matches the
    // BigInt type of the column.
    FR_MT_B.setValue(0, "MLSN", qint64(-1));
}
