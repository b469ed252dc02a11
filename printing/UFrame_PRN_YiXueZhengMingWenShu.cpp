/*
 * Prints one medical certificate from a single row of FR_MT_A. Institution data and service code
 * go into the row first, then the certificate is read, and its signature and texts follow. The
 * query runs after the row has been built, so a missing certificate returns false with a partly
 * filled table but without starting a print.
 */
#include "UFrame_PRN_YiXueZhengMingWenShu.h"

#include "data/UMainDataModule.h"

namespace {

// After the institution block. Texts are as wide as the columns they show, so nothing of a
// certificate is cut off.
const QVector<TFrame_PRN::TZiDuan> &wenShu()
{
    static const QVector<TFrame_PRN::TZiDuan> fields{
        {"JIGOUERWEIMA_FUWU", fb::FieldType::Blob, 0, "JIGOUERWEIMA_FUWU=机构咨询服务二维码图片"},
        {"WENSHUJILUHAO", fb::FieldType::BigInt, 0, "WENSHUJILUHAO=文书编号"},
        {"BINGRENSN", fb::FieldType::BigInt, 0, "BINGRENSN=人员ID"},
        {"AAC002", fb::FieldType::String, 50, "AAC002=身份证号码"},
        {"AAC003", fb::FieldType::String, 100, "AAC003=姓名"},
        {"XB", fb::FieldType::String, 10, "XB=性别"},
        {"CSRQ", fb::FieldType::Timestamp, 0, "CSRQ=出生日期"},
        {"LXDZ_TXDZ", fb::FieldType::String, 100, "LXDZ_TXDZ=通讯地址"},
        {"LXDH", fb::FieldType::String, 50, "LXDH=联系电话"},
        {"WORKPLACE", fb::FieldType::String, 100, "WORKPLACE=工作单位"},
        {"SHUXIEZHESN", fb::FieldType::BigInt, 0, "SHUXIEZHESN=书写者编号"},
        {"SHUXIEZHEMINGCHENG", fb::FieldType::String, 50, "SHUXIEZHEMINGCHENG=书写者名称"},
        {"SHUXIESHIJIAN", fb::FieldType::Timestamp, 0, "SHUXIESHIJIAN=书写时间"},
        {"WENSHUBIAOTI", fb::FieldType::String, 100, "WENSHUBIAOTI=文书标题"},
        {"BINGQING", fb::FieldType::String, 2000, "BINGQING=基本病情"},
        {"ZHENDUANJICHULI", fb::FieldType::String, 2000, "ZHENDUANJICHULI=诊断及处理建议"},
        {"BEIZHUXINXI", fb::FieldType::String, 500, "BEIZHUXINXI=备注信息"},
        {"QIANMINGTUPIAN", fb::FieldType::Blob, 0, "QIANMINGTUPIAN=医生签名图片"},
    };
    return fields;
}

// Certificate texts come from G_YXZMWS, patient data and the writer's name from joined tables. The
// left joins still return the certificate when patient or writer is gone, with those columns null.
// Its column names equal the names in wenShu, which lets DaYinShuJu copy the row without mapping.
const char *const kWenShuSql =
    "SELECT A.WENSHUJILUHAO, A.BINGRENSN, B.AAC002, B.AAC003, B.XB, B.CSRQ, B.LXDZ_TXDZ, B.LXDH, B.WORKPLACE, "
    "A.SHUXIEZHESN, C.USERNAME AS SHUXIEZHEMINGCHENG, A.SHUXIESHIJIAN, A.WENSHUBIAOTI, A.BINGQING, "
    "A.ZHENDUANJICHULI, A.BEIZHUXINXI FROM G_YXZMWS A LEFT JOIN G_JCXXB B ON A.BINGRENSN = B.AAC001 "
    "LEFT JOIN G_AE01_A1 C ON A.SHUXIEZHESN = C.USERSN WHERE A.WENSHUJILUHAO = :WENSHUJILUHAO";

} // namespace

TFrame_PRN_YiXueZhengMingWenShu::TFrame_PRN_YiXueZhengMingWenShu(QWidget *owner) : TFrame_PRN(owner) {}

QString TFrame_PRN_YiXueZhengMingWenShu::DaYinLeiBie() const
{
    return QStringLiteral("医学证明文书");
}

void TFrame_PRN_YiXueZhengMingWenShu::BangDingShuJuJi()
{
    BangDing(JiGouBieMing() + BieMingLieBiao(wenShu()));
}

// Puts the institution fields ahead of the certificate's own, in the same order as the aliases in
// BangDingShuJuJi.
void TFrame_PRN_YiXueZhengMingWenShu::ChongJianBiaoGe()
{
    ChongJianBiao(FR_MT_A, JiGouZiDuan() + ZiDuanLieBiao(wenShu()));
}

bool TFrame_PRN_YiXueZhengMingWenShu::DaYinShuJu(const TmyUserSecurityData *usd, qint64 dayin_danjuhao,
                                                 const QList<TValue> &)
{
    ChongJianBiaoGe();
    FR_MT_A.appendRow();
    TianJiGouXinXi(usd);
    QByteArray code; // the service code alone, not the payment codes
    // FIRST 1 with the ordering picks the row with the lowest LIUSHUISN when there are several. If
    // the read reports failure, the field is left unset and printing goes on without the code.
    if (MyDataModule()->BLOB_DuShuJu(QStringLiteral("SELECT FIRST 1 FUWUERWEIMA FROM G_AC01_A1 ORDER BY LIUSHUISN"), code))
        FR_MT_A.setValue(0, "JIGOUERWEIMA_FUWU", code);

    const fb::DataSet ds = MyDataModule()->Query(QString::fromUtf8(kWenShuSql), {{"WENSHUJILUHAO", dayin_danjuhao}});
    if (ds.isEmpty())
        return false;
    // Looks the signature up by the writer's number. The certificate query does not return the
    // image, so it has to be set separately.
    TianQianMingTuPian(ds.value(0, "SHUXIEZHESN").toLongLong());
    // The two blob fields are absent from this query; the service code and the signature were set
    // by the steps above.
    TianZhi(FR_MT_A, 0, wenShu(), DuHang(ds, 0, wenShu()));
    return YunXingDaYin(usd);
}

// Offers a row with the institution's name but no certificate data, so no certificate number is
// needed to design.
bool TFrame_PRN_YiXueZhengMingWenShu::SheJiDaYinMuBan(const TmyUserSecurityData *usd)
{
    ChongJianBiaoGe();
    FR_MT_A.appendRow();
    TianJiGouXinXi(nullptr); // the name only
    return YunXingSheJi(usd);
}
