/*
 * Prints a registration ticket from two one-row tables: FR_MT_A holds the institution and payment
 * codes, FR_MT_B the ticket itself. Printing and designing both recreate the tables first, add the
 * rows and end in the shared YunXingDaYin or YunXingSheJi. The field list in piaoJu drives the
 * columns of FR_MT_B, their aliases and the copying from the query. An unknown ticket ends the
 * print before FR_MT_B gets a row.
 */
#include "UFrame_PRN_GuaHaoDan.h"

#include "data/UDataAccess.h"
#include "data/UMainDataModule_Instance.h"

namespace {

// The ticket row. Texts are as wide as the columns they show, so nothing stored is cut off.
const QVector<TFrame_PRN::TZiDuan> &piaoJu()
{
    // DuHang and TianZhi match by name, so a field added here also needs a column of the same name
    // in kPiaoJuSql to be filled.
    static const QVector<TFrame_PRN::TZiDuan> fields{
        {"DANJUHAO", fb::FieldType::BigInt, 0, "DANJUHAO=单据号"},
        {"CAOZUOSHIJIAN", fb::FieldType::Timestamp, 0, "CAOZUOSHIJIAN=操作时间"},
        {"YUYUESHIJIAN", fb::FieldType::Date, 0, "YUYUESHIJIAN=预约时间"},
        {"YUYUEBEIZHU", fb::FieldType::String, 200, "YUYUEBEIZHU=预约备注"},
        {"YINGSHOUJINE", fb::FieldType::Decimal, 0, "YINGSHOUJINE=挂号费金额"},
        {"GUAHAOFEIMINGCHENG", fb::FieldType::String, 100, "GUAHAOFEIMINGCHENG=挂号项目"},
        {"YUYUEYISHENGSN", fb::FieldType::BigInt, 0, "YUYUEYISHENGSN=医生编号"},
        {"YUYUEYISHENGXINGMING", fb::FieldType::String, 50, "YUYUEYISHENGXINGMING=医生名称"},
        {"YUYUEKESHISN", fb::FieldType::BigInt, 0, "YUYUEKESHISN=科室编号"},
        {"YUYUEKESHIMINGCHENG", fb::FieldType::String, 100, "YUYUEKESHIMINGCHENG=科室名称"},
        {"ZHENDUANSHI", fb::FieldType::String, 50, "ZHENDUANSHI=诊断室"},
        {"BINGRENSN", fb::FieldType::BigInt, 0, "BINGRENSN=人员编号"},
        {"AAC003", fb::FieldType::String, 100, "AAC003=姓名"},
        {"XB", fb::FieldType::String, 10, "XB=性别"},
        {"BM1", fb::FieldType::String, 50, "BM1=自定码1"},
        {"BM2", fb::FieldType::String, 50, "BM2=自定码2"},
        {"DAYINCISHU", fb::FieldType::Integer, 0, "DAYINCISHU=打印次数"},
        {"ZUIHOUDAYINSHIJIAN", fb::FieldType::Timestamp, 0, "ZUIHOUDAYINSHIJIAN=最后打印时间"},
        {"JIUZHENSHUNXUHAO", fb::FieldType::BigInt, 0, "JIUZHENSHUNXUHAO=顺序号"},
        {"JIUZHENYOUXIANJIBIE", fb::FieldType::String, 10, "JIUZHENYOUXIANJIBIE=分类"},
        {"JIUZHENSHIJIANDUAN", fb::FieldType::String, 20, "JIUZHENSHIJIANDUAN=时间段"},
        {"BH", fb::FieldType::String, 63, "BH=挂号单统一号码"},
    };
    return fields;
}

// The queue label BH: the registration prefix of the department (of the doctor when the
// ticket names no department), the priority class and the queue number, run together. A
// missing prefix leaves the label empty. The ticket is open or already accepted (a patient may
// ask for it again). The print count and time are those of this print: callers count a print
// only once it was sent.
const char *const kPiaoJuSql =
    "SELECT A.DANJUHAO, A.CAOZUOSHIJIAN, A.YUYUESHIJIAN, A.YUYUEBEIZHU, A.YINGSHOUJINE, "
    "E.MC AS GUAHAOFEIMINGCHENG, A.YUYUEYISHENGSN, C.USERNAME AS YUYUEYISHENGXINGMING, A.YUYUEKESHISN, "
    "D.DEPTNAME AS YUYUEKESHIMINGCHENG, C.ZHENDUANSHI, A.BINGRENSN, B.AAC003, B.XB, B.BM1, B.BM2, "
    "COALESCE(A.DAYINCISHU, 0) + 1 AS DAYINCISHU, FUN_NOW() AS ZUIHOUDAYINSHIJIAN, A.JIUZHENSHUNXUHAO, "
    "A.JIUZHENYOUXIANJIBIE, A.JIUZHENSHIJIANDUAN, "
    "TRIM(CASE WHEN A.YUYUEKESHISN <= 0 THEN C.GUAHAODANQIANZHUI ELSE D.GUAHAODANQIANZHUI END) "
    "|| TRIM(COALESCE(A.JIUZHENYOUXIANJIBIE, '')) || CAST(A.JIUZHENSHUNXUHAO AS VARCHAR(20)) AS BH "
    "FROM (SELECT DANJUHAO, CAOZUOSHIJIAN, YUYUESHIJIAN, YUYUEBEIZHU, YINGSHOUJINE, YUYUEYISHENGSN, YUYUEKESHISN,"
    " BINGRENSN, DAYINCISHU, JIUZHENSHUNXUHAO, JIUZHENYOUXIANJIBIE, JIUZHENSHIJIANDUAN, SHOUFEIXIANGMU_3MLSN"
    " FROM G_GUAHAO_A1 WHERE DANJUHAO = :DANJUHAO UNION ALL"
    " SELECT DANJUHAO, CAOZUOSHIJIAN, YUYUESHIJIAN, YUYUEBEIZHU, YINGSHOUJINE, YUYUEYISHENGSN, YUYUEKESHISN,"
    " BINGRENSN, DAYINCISHU, JIUZHENSHUNXUHAO, JIUZHENYOUXIANJIBIE, JIUZHENSHIJIANDUAN, SHOUFEIXIANGMU_3MLSN"
    " FROM G_GUAHAO_A2 WHERE DANJUHAO = :DANJUHAO AND NOT SHIFOUTUIHAO) A "
    "LEFT JOIN G_JCXXB B ON A.BINGRENSN = B.AAC001 "
    "LEFT JOIN G_AE01_A1 C ON A.YUYUEYISHENGSN = C.USERSN "
    "LEFT JOIN G_AE02_A1 D ON A.YUYUEKESHISN = D.DEPTSN "
    "LEFT JOIN G_3MMX E ON A.SHOUFEIXIANGMU_3MLSN = E.MLSN";

} // namespace

TFrame_PRN_GuaHaoDan::TFrame_PRN_GuaHaoDan(QWidget *owner) : TFrame_PRN(owner) {}

QString TFrame_PRN_GuaHaoDan::DaYinLeiBie() const
{
    return QStringLiteral("挂号单");
}

void TFrame_PRN_GuaHaoDan::BangDingShuJuJi()
{
    // The trailing true brings FR_MT_B into the binding; FR_MT_C stays out through its default
    // flag. The alias lists join the same blocks in the same order as ChongJianBiaoGe.
    BangDing(JiGouBieMing() + ErWeiMaBieMing(), BieMingLieBiao(piaoJu()), {}, true);
}

// Has to run before the rows are added: it discards the tables of an earlier run, and the
// institution and code blocks need their fields to exist in FR_MT_A.
void TFrame_PRN_GuaHaoDan::ChongJianBiaoGe()
{
    ChongJianBiao(FR_MT_A, JiGouZiDuan() + ErWeiMaZiDuan());
    ChongJianBiao(FR_MT_B, ZiDuanLieBiao(piaoJu()));
}

bool TFrame_PRN_GuaHaoDan::DaYinShuJu(const TmyUserSecurityData *usd, qint64 dayin_danjuhao, const QList<TValue> &)
{
    ChongJianBiaoGe();
    FR_MT_A.appendRow();
    TianJiGouXinXi(usd);
    TianZhiFuErWeiMa();

    // The query looks for the number in G_GUAHAO_A1 and in G_GUAHAO_A2, where a row counts only if
    // SHIFOUTUIHAO is false. A stored print count of 2 comes back as 3, a null one as 1. With
    // prefix A, class P and queue number 7, BH is AP7; with a null class it is A7. A department
    // number of 0 or below selects the doctor's prefix.
    const fb::DataSet ds = dataaccess::query(*MyDataModule(), QString::fromUtf8(kPiaoJuSql), {{"DANJUHAO", dayin_danjuhao}});
    if (ds.isEmpty())
        return false;
    QHash<QString, QVariant> values = DuHang(ds, 0, piaoJu());
    // Replaces the value read from the column, so the printed number is the one the caller asked
    // for.
    values.insert("DANJUHAO", dayin_danjuhao);
    FR_MT_B.appendRow();
    TianZhi(FR_MT_B, 0, piaoJu(), values);
    return YunXingDaYin(usd);
}

// No ticket is read: FR_MT_B gets one blank row and the payment codes are not filled, so a
// template can be laid out without an existing ticket.
bool TFrame_PRN_GuaHaoDan::SheJiDaYinMuBan(const TmyUserSecurityData *usd)
{
    ChongJianBiaoGe();
    FR_MT_A.appendRow();
    TianJiGouXinXi(nullptr); // the name only
    FR_MT_B.appendRow();
    return YunXingSheJi(usd);
}
