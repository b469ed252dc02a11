/*
 * Prints a list of outpatient logs that the caller has already read, one row of FR_MT_B per log
 * under a single head row in FR_MT_A. DaYinShuJu checks the shape of the list first, then rebuilds
 * the tables, fills the head and walks the rows in the order given. Log values, ages and the
 * shared columns come from the static helpers of TFrame_PRN_MenZhenRiZhi, while the patient values
 * are read from the list's own columns.
 */
#include "UFrame_PRN_MenZhenRiZhiDengJiBiao.h"
#include "UFrame_PRN_MenZhenRiZhi.h"

#include "data/UDataAccess.h"
#include "data/UMainDataModule_Instance.h"
#include "data/fb/FbError.h"

namespace {

const QVector<TFrame_PRN::TZiDuan> &daYinRiQi()
{
    static const QVector<TFrame_PRN::TZiDuan> fields{{"DAYINRIQI", fb::FieldType::Timestamp, 0, "DAYINRIQI=打印日期"}};
    return fields;
}

// One listed log: the log's patient and log fields, then two of the register's own.
const QVector<TFrame_PRN::TZiDuan> &hang()
{
    // Passing true selects the register's caption for the visit kind. RiZhiZhi does not supply the
    // two added fields, so DaYinShuJu sets them itself.
    static const QVector<TFrame_PRN::TZiDuan> fields = TFrame_PRN_MenZhenRiZhi::BingRenRiZhiZiDuan(true) +
                                                       QVector<TFrame_PRN::TZiDuan>{
                                                           {"SHIFOUZHONGYI", fb::FieldType::String, 10, "SHIFOUZHONGYI=是否中医"},
                                                           {"ICDBIANMA", fb::FieldType::String, 50, "ICDBIANMA=诊断ICD编码"},
                                                       };
    return fields;
}

QString text(const fb::DataSet &ds, int row, const char *column)
{
    return ds.value(row, QString::fromLatin1(column)).toString();
}

} // namespace

TFrame_PRN_MenZhenRiZhiDengJiBiao::TFrame_PRN_MenZhenRiZhiDengJiBiao(QWidget *owner) : TFrame_PRN(owner) {}

QString TFrame_PRN_MenZhenRiZhiDengJiBiao::DaYinLeiBie() const
{
    return QStringLiteral("门诊日志登记表");
}

const QStringList &TFrame_PRN_MenZhenRiZhiDengJiBiao::BiXuLieMing()
{
    // These are the columns read by DaYinShuJu and by RiZhiZhi on its behalf. A column newly read
    // in either place has to be added here, or a list lacking it passes the check.
    static const QStringList columns{
        "aac003", "xb", "csrq", "aac001", "lxdh", "lxdz_txdz", "Professional", "bm1", "bm2", "SHUXIEZHE",
        "MENZHENJILUSN", "FABINGSHIJIAN", "MENZHENSHIJIAN", "MENZHENLEIXING", "CHUZHENFUZHEN", "ZHILIAOXIAOGUO",
        "ZHUSHU", "BINGSHI", "TIGEJIANCHA", "FUZHUJIANCHA", "MENZHENZHENDUAN", "MENZHENCHULI", "MENZHENYIZHU",
        "BIANZHENGFENXI", "TIWEN", "XueYa1", "XueYa2", "XueTang", "TiZhong", "SHIFOUZHONGYI", "ICDBIANMA"};
    return columns;
}

void TFrame_PRN_MenZhenRiZhiDengJiBiao::BangDingShuJuJi()
{
    const QStringList codes = ErWeiMaBieMing();
    BangDing(JiGouBieMing() + codes.mid(0, 1) + BieMingLieBiao(daYinRiQi()) + codes.mid(1), BieMingLieBiao(hang()), {},
             true);
}

void TFrame_PRN_MenZhenRiZhiDengJiBiao::ChongJianBiaoGe()
{
    const auto codes = ErWeiMaZiDuan();
    ChongJianBiao(FR_MT_A, JiGouZiDuan() + codes.mid(0, 1) + ZiDuanLieBiao(daYinRiQi()) + codes.mid(1));
    ChongJianBiao(FR_MT_B, ZiDuanLieBiao(hang()));
}

bool TFrame_PRN_MenZhenRiZhiDengJiBiao::DaYinShuJu(const TmyUserSecurityData *usd, qint64, const QList<TValue> &ext_val)
{
    if (ext_val.size() != 1 || !ext_val.at(0).holdsRecord<fb::DataSet>())
        return false;
    const fb::DataSet logs = ext_val.at(0).asRecord<fb::DataSet>();
    // Runs before the tables are touched and looks at columns, not rows, so an empty list must
    // still carry the full set.
    for (const QString &column : BiXuLieMing())
        if (logs.fieldIndex(column) < 0)
            throw fb::Error(QStringLiteral("数据集中没有字段 %1").arg(column));

    ChongJianBiaoGe();
    FR_MT_A.appendRow();
    TianJiGouXinXi(usd);
    TianZhiFuErWeiMa();
    FR_MT_A.setValue(0, "DAYINRIQI", dataaccess::serverNow(*MyDataModule()));

    for (int r = 0; r < logs.rowCount(); ++r) {
        // The age is taken at the visit of this row, so two visits of one patient years apart show
        // different ages.
        const QDateTime visit = logs.value(r, "MENZHENSHIJIAN").toDateTime();
        const QVariant id = logs.value(r, "aac001");
        // SHIFOUZHONGYI prints "v" when true and nothing when false or NULL. A missing aac001
        // stays without a value, since toLongLong would turn it into 0.
        QHash<QString, QVariant> values{
            {"BINGRENXINGMING", text(logs, r, "aac003")},
            {"BINGRENXINGBIE", text(logs, r, "xb")},
            {"BINGRENNIANLING", TFrame_PRN_MenZhenRiZhi::NianLing(logs.value(r, "csrq").toDateTime(), visit)},
            {"BINGRENBIANHAO", id.isValid() ? QVariant(id.toLongLong()) : QVariant()},
            {"BingRenDiZhi", text(logs, r, "lxdz_txdz")},
            {"BINGRENZHIYE", text(logs, r, "Professional")},
            {"BINGRENDIANHUA", text(logs, r, "lxdh")},
            {"BM1", text(logs, r, "bm1")},
            {"BM2", text(logs, r, "bm2")},
            {"SHIFOUZHONGYI", logs.value(r, "SHIFOUZHONGYI").toBool() ? QStringLiteral("v") : QString()},
            {"ICDBIANMA", text(logs, r, "ICDBIANMA").trimmed()},
        };
        values.insert(TFrame_PRN_MenZhenRiZhi::RiZhiZhi(logs, r));
        // The new row is addressed as r, which holds because FR_MT_B is rebuilt above and gains
        // exactly one row per pass.
        FR_MT_B.appendRow();
        TianZhi(FR_MT_B, r, hang(), values);
    }
    return YunXingDaYin(usd);
}

bool TFrame_PRN_MenZhenRiZhiDengJiBiao::SheJiDaYinMuBan(const TmyUserSecurityData *usd)
{
    ChongJianBiaoGe();
    FR_MT_A.appendRow();
    TianJiGouXinXi(nullptr); // the name only; no listed logs
    return YunXingSheJi(usd);
}
