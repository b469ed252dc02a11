/*
 * Prints a single outpatient log by putting the patient, the log, the institution and the
 * signature into one row of FR_MT_A. DaYinShuJu takes the patient from the extras and the log from
 * the database, turns both into hashes keyed by field name, merges them and writes the row before
 * it starts the print. The static helpers that build these hashes and format ages, texts and vital
 * signs hold no state, and the log register calls them too, so a change to them alters both
 * documents.
 */
#include "UFrame_PRN_MenZhenRiZhi.h"

#include "core/UGlobalDefine.h"
#include "core/UzqkFunPack.h"
#include "data/UDataAccess.h"
#include "data/UMainDataModule_Instance.h"

namespace {

// Texts are as wide as the columns they show, so nothing stored is cut off.
const QVector<TFrame_PRN::TZiDuan> &bingRenRiZhi()
{
    // Each name is also a key in BingRenZhi or RiZhiZhi, spelled with the same letter case because
    // QHash tells cases apart. Renaming a field means renaming its key there, and in the register,
    // which builds the patient keys itself.
    static const QVector<TFrame_PRN::TZiDuan> fields{
        {"BINGRENXINGMING", fb::FieldType::String, 100, "BINGRENXINGMING=病人姓名"},
        {"BINGRENXINGBIE", fb::FieldType::String, 10, "BINGRENXINGBIE=病人性别"},
        {"BINGRENNIANLING", fb::FieldType::String, 20, "BINGRENNIANLING=病人年龄"},
        {"BINGRENBIANHAO", fb::FieldType::BigInt, 0, "BINGRENBIANHAO=病人编号"},
        {"BingRenDiZhi", fb::FieldType::String, 100, "BingRenDiZhi=病人地址"},
        {"BINGRENZHIYE", fb::FieldType::String, 20, "BINGRENZHIYE=病人职业"},
        {"BINGRENDIANHUA", fb::FieldType::String, 50, "BINGRENDIANHUA=病人电话"},
        {"BM1", fb::FieldType::String, 50, "BM1=自定码1"},
        {"BM2", fb::FieldType::String, 50, "BM2=自定码2"},
        {"YISHENGXINGMING", fb::FieldType::String, 50, "YISHENGXINGMING=医生姓名"},
        {"MenZhenDengJiHao", fb::FieldType::BigInt, 0, "MenZhenDengJiHao=门诊登记号"},
        {"FABINGSHIJIAN", fb::FieldType::Timestamp, 0, "FABINGShiJian=发病时间"},
        {"MenZhenShiJian", fb::FieldType::Timestamp, 0, "MenZhenShiJian=门诊时间"},
        {"MenZhenLeiXing", fb::FieldType::String, 20, "MenZhenLeiXing=门诊类型"},
        {"ChuZhenFuZhen", fb::FieldType::String, 20, "ChuZhenFuZhen=出诊复诊"},
        {"ZhiLiaoXiaoGuo", fb::FieldType::String, 50, "ZhiLiaoXiaoGuo=治疗效果"},
        {"ZhuShu", fb::FieldType::String, 500, "ZhuShu=主诉"},
        {"BingShi", fb::FieldType::String, 2000, "BingShi=病史"},
        {"TiGeJianCha", fb::FieldType::String, 2000, "TiGeJianCha=体格检查_望闻诊切"},
        {"FuZhuJianCha", fb::FieldType::String, 2000, "FuZhuJianCha=辅助检查"},
        {"MenZhenZhenDuan", fb::FieldType::String, 2000, "MenZhenZhenDuan=门诊诊断"},
        {"MenZhenChuLi", fb::FieldType::String, 2000, "MenZhenChuLi=门诊处理_中医治法"},
        {"BianZhengFenXi", fb::FieldType::String, 2000, "BianZhengFenXi=辩证分析"},
        {"MenZhenYiZhu", fb::FieldType::String, 2000, "MenZhenYiZhu=门诊医嘱"},
        {"XueYa1", fb::FieldType::String, 10, "XueYa1=收缩压"},
        {"XueYa2", fb::FieldType::String, 10, "XueYa2=舒张压"},
        {"TiWen", fb::FieldType::String, 10, "TiWen=体温"},
        {"XueTang", fb::FieldType::String, 10, "XueTang=血糖"},
        {"TiZhong", fb::FieldType::String, 10, "TiZhong=体重"},
    };
    return fields;
}

const QVector<TFrame_PRN::TZiDuan> &daYinRiQi()
{
    static const QVector<TFrame_PRN::TZiDuan> fields{{"DAYINRIQI", fb::FieldType::Timestamp, 0, "DAYINRIQI=打印日期"}};
    return fields;
}

const QVector<TFrame_PRN::TZiDuan> &qianMing()
{
    static const QVector<TFrame_PRN::TZiDuan> fields{
        {"QIANMINGTUPIAN", fb::FieldType::Blob, 0, "QIANMINGTUPIAN=医生签名图片"}};
    return fields;
}

// The log with its writer's name under the register's column name, so that one reader
// serves both documents.
const char *const kRiZhiSql =
    "SELECT A.MENZHENJILUSN, A.SHUXIEZHESN, A.FABINGSHIJIAN, A.MENZHENSHIJIAN, A.MENZHENLEIXING, A.CHUZHENFUZHEN, "
    "A.ZHILIAOXIAOGUO, A.ZHUSHU, A.BINGSHI, A.TIGEJIANCHA, A.FUZHUJIANCHA, A.MENZHENZHENDUAN, A.MENZHENCHULI, "
    "A.MENZHENYIZHU, A.BIANZHENGFENXI, A.TIWEN, A.XUEYA1, A.XUEYA2, A.XUETANG, A.TIZHONG, "
    "C.USERNAME AS SHUXIEZHE FROM G_MR_A1 A LEFT JOIN G_AE01_A1 C ON A.SHUXIEZHESN = C.USERSN "
    "WHERE A.MENZHENJILUSN = :SQLMENZHENJILUSN";

} // namespace

TFrame_PRN_MenZhenRiZhi::TFrame_PRN_MenZhenRiZhi(QWidget *owner) : TFrame_PRN(owner) {}

QString TFrame_PRN_MenZhenRiZhi::DaYinLeiBie() const
{
    return QStringLiteral("门诊登记日志");
}

QVector<TFrame_PRN::TZiDuan> TFrame_PRN_MenZhenRiZhi::BingRenRiZhiZiDuan(bool dengJiBiao)
{
    // Works on a copy: changing the alias through the non-const loop detaches it, so the shared
    // static list keeps the log's own caption.
    QVector<TZiDuan> fields = bingRenRiZhi();
    if (dengJiBiao)
        for (TZiDuan &f : fields)
            if (qstrcmp(f.name, "ChuZhenFuZhen") == 0)
                f.alias = "ChuZhenFuZhen=初诊复诊";
    return fields;
}

void TFrame_PRN_MenZhenRiZhi::BangDingShuJuJi()
{
    // The first code alias follows the institution block and the others follow the print date.
    // ChongJianBiaoGe lays out its columns in the same order, so a field added here belongs at the
    // same place there.
    const QStringList codes = ErWeiMaBieMing();
    BangDing(JiGouBieMing() + codes.mid(0, 1) + BieMingLieBiao(bingRenRiZhi()) + BieMingLieBiao(daYinRiQi()) +
             codes.mid(1) + BieMingLieBiao(qianMing()));
}

void TFrame_PRN_MenZhenRiZhi::ChongJianBiaoGe()
{
    const auto codes = ErWeiMaZiDuan();
    ChongJianBiao(FR_MT_A, JiGouZiDuan() + codes.mid(0, 1) + ZiDuanLieBiao(bingRenRiZhi()) +
                               ZiDuanLieBiao(daYinRiQi()) + codes.mid(1) + ZiDuanLieBiao(qianMing()));
}

QString TFrame_PRN_MenZhenRiZhi::YouXiuJian(const QString &text)
{
    // Steps back from the end over whitespace, line breaks included. "  a b \n" becomes "  a b",
    // where trimmed() would also remove the indentation; a text of blanks alone becomes empty.
    int end = text.size();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    return text.left(end);
}

QString TFrame_PRN_MenZhenRiZhi::TiZhengWenBen(const QString &field, const QVariant &value)
{
    // A missing value was never measured, like a negative one: printing it as 0 would
    // state a measurement nobody took.
    bool ok = false;
    // A temperature of 36.5 gives "36.5 C" and a systolic pressure of 120 gives "120". A value of
    // -1, a NULL or something that does not convert gives the empty text, while 0 passes the check
    // and is printed.
    const Decimal d = TValue::fromVariant(value).asDecimal(&ok);
    if (!value.isValid() || value.isNull() || !ok || d.isNegative())
        return QString();
    if (field.compare(QLatin1String("TiWen"), Qt::CaseInsensitive) == 0)
        return d.toString(1) + QStringLiteral(" C");
    if (field.compare(QLatin1String("XueTang"), Qt::CaseInsensitive) == 0)
        return d.toString(1) + QStringLiteral(" mmol/L");
    if (field.compare(QLatin1String("TiZhong"), Qt::CaseInsensitive) == 0)
        return d.toString(1) + QStringLiteral(" Kg");
    return d.toString(0); // blood pressure
}

QString TFrame_PRN_MenZhenRiZhi::NianLing(const QDateTime &csrq, const QDateTime &at)
{
    // The patient file keeps "no birth date" as the zero day 1899-12-30; such a patient has
    // no age to print.
    if (!csrq.isValid() || csrq.date() <= QDate(1899, 12, 30))
        return QString();
    // Counts up to the date of `at`, not today, so printing an old log again shows the same age as
    // the first time.
    return TzqkFunPack::zqkConvertBirthdayToAgeByDate(csrq.date(), at.date());
}

QHash<QString, QVariant> TFrame_PRN_MenZhenRiZhi::BingRenZhi(const TPatientData &pd, const QDateTime &menZhenShiJian)
{
    // An empty aac001 is passed on as an invalid QVariant, not converted to a number, so a log
    // without a patient shows no made-up patient number.
    return {
        {"BINGRENXINGMING", pd.aac003.asString()},
        {"BINGRENXINGBIE", pd.xb.asString()},
        {"BINGRENNIANLING", NianLing(pd.csrq.asDateTime(), menZhenShiJian)},
        {"BINGRENBIANHAO", pd.aac001.isEmpty() ? QVariant() : QVariant(pd.aac001.asInt64())},
        {"BingRenDiZhi", pd.lxdz_txdz.asString()},
        {"BINGRENZHIYE", pd.Professional.asString()},
        {"BINGRENDIANHUA", pd.lxdh.asString()},
        {"BM1", pd.bm1.asString()},
        {"BM2", pd.bm2.asString()},
    };
}

QHash<QString, QVariant> TFrame_PRN_MenZhenRiZhi::RiZhiZhi(const fb::DataSet &ds, int row)
{
    const auto text = [&](const char *column) { return ds.value(row, QString::fromLatin1(column)).toString(); };
    // Keeps a missing time as an invalid QVariant. Converting it regardless would wrap an invalid
    // QDateTime in a QVariant that itself counts as valid.
    const auto dateTime = [&](const char *column) {
        const QVariant v = ds.value(row, QString::fromLatin1(column));
        return v.isValid() ? QVariant(v.toDateTime()) : QVariant();
    };
    QHash<QString, QVariant> out{
        {"YISHENGXINGMING", text("SHUXIEZHE").trimmed()},
        {"MenZhenDengJiHao", ds.value(row, QStringLiteral("MENZHENJILUSN"))},
        {"FABINGSHIJIAN", dateTime("FABINGSHIJIAN")},
        {"MenZhenShiJian", dateTime("MENZHENSHIJIAN")},
        {"MenZhenLeiXing", text("MENZHENLEIXING").trimmed()},
        {"ChuZhenFuZhen", text("CHUZHENFUZHEN").trimmed()},
        {"ZhiLiaoXiaoGuo", text("ZHILIAOXIAOGUO").trimmed()},
        {"ZhuShu", text("ZHUSHU").trimmed()},
        {"BingShi", YouXiuJian(text("BINGSHI"))},
        {"TiGeJianCha", YouXiuJian(text("TIGEJIANCHA"))},
        {"FuZhuJianCha", YouXiuJian(text("FUZHUJIANCHA"))},
        {"MenZhenZhenDuan", YouXiuJian(text("MENZHENZHENDUAN"))},
        {"MenZhenChuLi", YouXiuJian(text("MENZHENCHULI"))},
        {"BianZhengFenXi", YouXiuJian(text("BIANZHENGFENXI"))},
        {"MenZhenYiZhu", YouXiuJian(text("MENZHENYIZHU"))},
    };
    // The same name serves as column and as key. Firebird returns the unquoted column XUEYA1 in
    // upper case, so this read depends on the data set finding columns in any letter case.
    for (const char *sign : {"XueYa1", "XueYa2", "TiWen", "XueTang", "TiZhong"})
        out.insert(QString::fromLatin1(sign), TiZhengWenBen(QString::fromLatin1(sign),
                                                            ds.value(row, QString::fromLatin1(sign))));
    return out;
}

bool TFrame_PRN_MenZhenRiZhi::DaYinShuJu(const TmyUserSecurityData *usd, qint64 dayin_danjuhao,
                                         const QList<TValue> &ext_val)
{
    // Read first, so that an extra of the wrong kind raises before the tables are rebuilt.
    const TPatientData pd = CanShu(ext_val, 0).asRecord<TPatientData>();

    ChongJianBiaoGe();
    FR_MT_A.appendRow();
    TianJiGouXinXi(usd);
    TianZhiFuErWeiMa();

    // The LEFT JOIN keeps a log whose writer has no user record; the doctor's name is then empty.
    // When no log is found the method returns with the institution and codes already in FR_MT_A,
    // but nothing is printed.
    const fb::DataSet ds = dataaccess::query(*MyDataModule(), QString::fromUtf8(kRiZhiSql), {{"SQLMENZHENJILUSN", dayin_danjuhao}});
    if (ds.isEmpty())
        return false;
    // The picture is filled separately because the field list given to TianZhi below leaves out
    // qianMing(). A NULL writer number arrives here as 0.
    TianQianMingTuPian(ds.value(0, "SHUXIEZHESN").toLongLong());
    QHash<QString, QVariant> values = BingRenZhi(pd, ds.value(0, "MENZHENSHIJIAN").toDateTime());
    // The patient and log hashes have no key in common, so merging them overwrites nothing.
    values.insert(RiZhiZhi(ds, 0));
    values.insert("DAYINRIQI", dataaccess::serverNow(*MyDataModule()));
    TianZhi(FR_MT_A, 0, bingRenRiZhi() + daYinRiQi(), values);
    return YunXingDaYin(usd);
}

// Reads neither patient nor log: the designer gets the full set of columns with a single row in
// which those values stay unfilled.
bool TFrame_PRN_MenZhenRiZhi::SheJiDaYinMuBan(const TmyUserSecurityData *usd)
{
    ChongJianBiaoGe();
    FR_MT_A.appendRow();
    TianJiGouXinXi(nullptr); // the name only
    return YunXingSheJi(usd);
}
