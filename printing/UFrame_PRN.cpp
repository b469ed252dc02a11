/*
 * Runs the print and design jobs of the document frames. YunXingDaYin and YunXingSheJi check that
 * the report module exists, have the frame bind its tables to the report datasets, let the user
 * choose a template, load it, and then either output the pages or open the designer. Around this
 * sit a registry that creates a frame from its category name and helpers that build the frame's
 * tables from field lists and fill them from the database. The header fillers write to row 0 of
 * FR_MT_A and do not add that row themselves.
 */
#include "UFrame_PRN.h"
#include "UDaYinMuBanXuanZeDlg.h"
#include "UFRDataModule.h"
#include "UFrame_PRN_ChuKuDan.h"
#include "UFrame_PRN_GuaHaoDan.h"
#include "UFrame_PRN_MenZhenRiZhi.h"
#include "UFrame_PRN_MenZhenRiZhiDengJiBiao.h"
#include "UFrame_PRN_YiZhu.h"
#include "UFrame_PRN_JianChaJianYanDan.h"
#include "UFrame_PRN_JianYaoKa.h"
#include "UFrame_PRN_ShuYeDan.h"
#include "UFrame_PRN_YiZhuZhiLiaoDan.h"
#include "UFrame_PRN_PanDianDan.h"
#include "UFrame_PRN_PinMuTiaoJiaBiao.h"
#include "UFrame_PRN_RUKUDAN.h"
#include "UFrame_PRN_ShouFeiDan.h"
#include "UFrame_PRN_TuPianDaYin.h"
#include "UFrame_PRN_YaoPinYangHu.h"
#include "UFrame_PRN_YiXueZhengMingWenShu.h"
#include "printing/report/ReportOutput.h"

#include "core/UGlobalDefine.h"
#include "core/UmyUserSecurityData.h"
#include "core/UzqkFunPack.h"
#include "data/UMainDataModule.h"

#include <QApplication>
#include <QHash>
#include <QPrinterInfo>
#include <stdexcept>

namespace {
const char *const kNoPrinting = "打印模块没有启动,不能打印或设计打印样式。请重新启动程序后再试。";

QHash<QString, TFrame_PRN::Creator> &creators()
{
    // A function-local static is built on first use, so registration does not depend on the
    // initialisation order of other statics.
    static QHash<QString, TFrame_PRN::Creator> map;
    return map;
}

} // namespace

QString DaYinYinQingCuoWu(const QString &message)
{
    return QStringLiteral("打印引擎出现错误,错误信息是:\r\n\r\n") + message;
}

TFrame_PRN::TFrame_PRN(QWidget *owner) : QWidget(owner)
{
    // An explicit hide keeps Qt from showing this child widget when its parent is shown.
    hide();
}

// Only datasets that still point at this frame's own tables are released, so a binding made since
// by another frame survives. The member tables are still alive while this body runs, which makes
// comparing their addresses valid.
TFrame_PRN::~TFrame_PRN()
{
    // the report datasets must not point at tables that are gone
    if (TFRDataModule *fr = FRDataModule())
        for (report::ReportDataset &d : fr->Datasets)
            if (d.table == &FR_MT_A || d.table == &FR_MT_B || d.table == &FR_MT_C)
                d.table = nullptr;
}

const QStringList &TFrame_PRN::DaYinLeiBieLieBiao()
{
    static const QStringList list{
        QStringLiteral("门诊收费单"), QStringLiteral("门诊登记日志"), QStringLiteral("处方单"),
        QStringLiteral("输液单"), QStringLiteral("治疗单"), QStringLiteral("检查检验申请单"),
        QStringLiteral("中药煎药卡"), QStringLiteral("进货入库单"), QStringLiteral("出库单"),
        QStringLiteral("医学证明文书"), QStringLiteral("药品养护登记表"), QStringLiteral("库存盘点表"),
        QStringLiteral("药材调价单"), QStringLiteral("挂号单"), QStringLiteral("通用图片打印"),
        QStringLiteral("医保门诊结算单"), QStringLiteral("医保清算申请单及总对账单"), QStringLiteral("门诊日志登记表")};
    return list;
}

// A category outside DaYinLeiBieLieBiao is dropped without a message, and registering a category
// twice keeps the later creator.
void TFrame_PRN::ZhuCeDaYinLeiBie(const QString &leibie, Creator creator)
{
    if (DaYinLeiBieLieBiao().contains(leibie))
        creators().insert(leibie, std::move(creator));
}

// Gives null for a category that has no creator, so callers must test the result.
TFrame_PRN *TFrame_PRN::GouZaoDaYinDuiXiang(QWidget *Owner, const QString &leibie)
{
    const auto it = creators().constFind(leibie);
    if (it == creators().constEnd())
        return nullptr;
    return (*it)(Owner);
}

template <class Frame>
static void zhuCe(const QString &leibie)
{
    TFrame_PRN::ZhuCeDaYinLeiBie(leibie, [](QWidget *owner) -> TFrame_PRN * { return new Frame(owner); });
}

// Each name must match an entry of DaYinLeiBieLieBiao character for character. ZhuCeDaYinLeiBie
// ignores a misspelt one, and GouZaoDaYinDuiXiang then returns null for that category.
void RegisterAllPrintFrames()
{
    // each document area adds its frames here as they are built
    zhuCe<TFrame_PRN_MenZhenRiZhi>(QStringLiteral("门诊登记日志"));
    zhuCe<TFrame_PRN_YiXueZhengMingWenShu>(QStringLiteral("医学证明文书"));
    zhuCe<TFrame_PRN_GuaHaoDan>(QStringLiteral("挂号单"));
    zhuCe<TFrame_PRN_TuPianDaYin>(QStringLiteral("通用图片打印"));
    zhuCe<TFrame_PRN_MenZhenRiZhiDengJiBiao>(QStringLiteral("门诊日志登记表"));
    zhuCe<TFrame_PRN_YiZhu>(QStringLiteral("处方单"));
    zhuCe<TFrame_PRN_ShuYeDan>(QStringLiteral("输液单"));
    zhuCe<TFrame_PRN_YiZhuZhiLiaoDan>(QStringLiteral("治疗单"));
    zhuCe<TFrame_PRN_JianChaJianYanDan>(QStringLiteral("检查检验申请单"));
    zhuCe<TFrame_PRN_JianYaoKa>(QStringLiteral("中药煎药卡"));
    zhuCe<TFrame_PRN_RUKUDAN>(QStringLiteral("进货入库单"));
    zhuCe<TFrame_PRN_ChuKuDan>(QStringLiteral("出库单"));
    zhuCe<TFrame_PRN_PinMuTiaoJiaBiao>(QStringLiteral("药材调价单"));
    zhuCe<TFrame_PRN_PanDianDan>(QStringLiteral("库存盘点表"));
    zhuCe<TFrame_PRN_YaoPinYangHu>(QStringLiteral("药品养护登记表"));
    zhuCe<TFrame_PRN_ShouFeiDan>(QStringLiteral("门诊收费单"));
}

const QStringList &TFrame_PRN::KeYongDaYinJiLieBiao()
{
    // The first non-empty answer is kept for the rest of the run, so a printer installed later is
    // not seen until restart. While the list is empty, each call asks the system again. Names are
    // trimmed because the template chooser compares them with trimmed stored names.
    static QStringList names;
    if (names.isEmpty())
        for (const QString &n : QPrinterInfo::availablePrinterNames())
            names << n.trimmed();
    return names;
}

// Assigning a fresh DataSet drops the old rows and fields together. The object keeps its address,
// so a report dataset already bound to it stays bound.
void TFrame_PRN::ChongJianBiao(fb::DataSet &t, const QVector<QPair<QString, fb::FieldType>> &fields)
{
    t = fb::DataSet();
    for (const auto &f : fields) {
        fb::Field fld;
        fld.name = f.first;
        fld.type = f.second;
        t.addField(fld);
    }
}

QVector<QPair<QString, fb::FieldType>> TFrame_PRN::JiGouZiDuan()
{
    return {{"JIGOUMINGCHENG", fb::FieldType::String}, {"JIGOUDIANHUA", fb::FieldType::String},
            {"JIGOUDIZHI", fb::FieldType::String}};
}

QStringList TFrame_PRN::JiGouBieMing()
{
    return {QStringLiteral("JIGOUMINGCHENG=机构名称"), QStringLiteral("JIGOUDIANHUA=机构电话"),
            QStringLiteral("JIGOUDIZHI=机构地址")};
}

// The order matters: TianZhiFuErWeiMa matches these fields by position with the columns of its
// SELECT. Reordering one side alone would put a payment code under the wrong name.
QVector<QPair<QString, fb::FieldType>> TFrame_PRN::ErWeiMaZiDuan()
{
    return {{"JIGOUERWEIMA_FUWU", fb::FieldType::Blob}, {"JIGOUERWEIMA_WEIXINZHIFU", fb::FieldType::Blob},
            {"JIGOUERWEIMA_ZHIFUBAOZHIFU", fb::FieldType::Blob}, {"JIGOUERWEIMA_QITAZHIFU", fb::FieldType::Blob}};
}

QStringList TFrame_PRN::ErWeiMaBieMing()
{
    return {QStringLiteral("JIGOUERWEIMA_FUWU=机构咨询服务二维码图片"),
            QStringLiteral("JIGOUERWEIMA_WEIXINZHIFU=微信支付二维码图片"),
            QStringLiteral("JIGOUERWEIMA_ZHIFUBAOZHIFU=支付宝支付二维码图片"),
            QStringLiteral("JIGOUERWEIMA_QITAZHIFU=其他支付二维码图片")};
}

// The width counts QString characters, not bytes: cutting "ABCDE" to 3 gives "ABC", and a shorter
// text comes back whole.
static QString cut(const QString &s, int width)
{
    return s.left(width);
}

QVector<QPair<QString, fb::FieldType>> TFrame_PRN::ZiDuanLieBiao(const QVector<TZiDuan> &fields)
{
    QVector<QPair<QString, fb::FieldType>> out;
    for (const TZiDuan &f : fields)
        out.append({QString::fromLatin1(f.name), f.type});
    return out;
}

// Aliases contain Chinese text and are decoded as UTF-8, while the field names are plain ASCII,
// for which Latin-1 is enough.
QStringList TFrame_PRN::BieMingLieBiao(const QVector<TZiDuan> &fields)
{
    QStringList out;
    for (const TZiDuan &f : fields)
        out << QString::fromUtf8(f.alias);
    return out;
}

// A field without an entry in values keeps what its cell already holds. A width above 0 turns the
// value into text and cuts it, so a 25-character BINGRENXINGMING (width 20) keeps its first 20.
// Width 0 stores the value with its type, as for YiZhuHao. Nulls skip the cut, because toString
// would turn them into empty text.
void TFrame_PRN::TianZhi(fb::DataSet &t, int row, const QVector<TZiDuan> &fields,
                         const QHash<QString, QVariant> &values)
{
    for (const TZiDuan &f : fields) {
        const QString name = QString::fromLatin1(f.name);
        const auto it = values.constFind(name);
        if (it == values.constEnd())
            continue;
        if (f.width > 0 && it->isValid() && !it->isNull())
            t.setValue(row, name, cut(it->toString(), f.width));
        else
            t.setValue(row, name, *it);
    }
}

// Columns that the query did not return are left out of the result instead of being entered as
// null, so TianZhi then leaves those cells alone. Only texts are trimmed; other types pass through
// unchanged.
QHash<QString, QVariant> TFrame_PRN::DuHang(const fb::DataSet &ds, int row, const QVector<TZiDuan> &fields)
{
    QHash<QString, QVariant> out;
    for (const TZiDuan &f : fields) {
        const QString name = QString::fromLatin1(f.name);
        const int col = ds.fieldIndex(name);
        if (col < 0)
            continue;
        const QVariant v = ds.value(row, col);
        out.insert(name, v.metaType().id() == QMetaType::QString ? QVariant(v.toString().trimmed()) : v);
    }
    return out;
}

// The index counts from 0 but the message counts from 1, so a missing index 2 is reported as
// parameter 3. The result refers into ext_val and is valid only as long as that list is.
const TValue &TFrame_PRN::CanShu(const QList<TValue> &ext_val, int index)
{
    if (index < 0 || index >= ext_val.size())
        throw TValueCastError(QStringLiteral("打印参数不足:缺少第%1个参数").arg(index + 1).toStdString());
    return ext_val.at(index);
}

namespace {
// The order header's fields, in alias order.
const QVector<TFrame_PRN::TZiDuan> &yiZhuTou()
{
    // Each entry holds name, type, width and alias, where width 0 means no cut. The alias must
    // repeat the field name before the equals sign, since YiZhuTouBieMing takes the name from
    // there to filter and rename.
    static const QVector<TFrame_PRN::TZiDuan> fields{
        {"BINGRENXINGMING", fb::FieldType::String, 20, "BINGRENXINGMING=病人姓名"},
        {"BINGRENXINGBIE", fb::FieldType::String, 10, "BINGRENXINGBIE=病人性别"},
        {"BINGRENNIANLING", fb::FieldType::String, 20, "BINGRENNIANLING=病人年龄"},
        {"BINGRENBIANHAO", fb::FieldType::BigInt, 0, "BINGRENBIANHAO=病人编号"},
        {"BINGRENDIZHI", fb::FieldType::String, 100, "BINGRENDIZHI=病人地址"},
        {"BINGRENDIANHUA", fb::FieldType::String, 50, "BINGRENDIANHUA=病人电话"},
        {"BINGRENZHIYE", fb::FieldType::String, 20, "BINGRENZHIYE=病人职业"},
        {"SHEBAOKAHAO", fb::FieldType::String, 50, "SHEBAOKAHAO=社保卡号"},
        {"ALLERGYDRUG", fb::FieldType::String, 200, "ALLERGYDRUG=过敏史"},
        {"PASTILLNESS", fb::FieldType::String, 200, "PASTILLNESS=既往病史"},
        {"LinChuangZhenDuan", fb::FieldType::String, 100, "LinChuangZhenDuan=临床诊断"},
        {"YONGYAOLEIXING", fb::FieldType::String, 20, "YONGYAOLEIXING=用药类型"},
        {"YONGYAOYIZHU", fb::FieldType::String, 200, "YONGYAOYIZHU=用药医嘱"},
        {"YISHENGXINGMING", fb::FieldType::String, 20, "YISHENGXINGMING=医生"},
        {"KESHIMINGCHENG", fb::FieldType::String, 20, "KESHIMINGCHENG=科室"},
        {"YiZhuRiQi", fb::FieldType::Timestamp, 0, "YiZhuRiQi=处方医嘱日期"},
        {"YiZhuHao", fb::FieldType::BigInt, 0, "YiZhuHao=处方医嘱号"},
        {"DAYINRIQI", fb::FieldType::Timestamp, 0, "DAYINRIQI=打印日期"},
    };
    return fields;
}
} // namespace

QVector<QPair<QString, fb::FieldType>> TFrame_PRN::YiZhuTouZiDuan()
{
    return ZiDuanLieBiao(yiZhuTou());
}

QStringList TFrame_PRN::YiZhuTouBieMing()
{
    return BieMingLieBiao(yiZhuTou());
}

// Names in without are compared case-sensitively, so LinChuangZhenDuan has to be spelt as in
// yiZhuTou. Pass the same list to YiZhuTouBieMing, or the aliases will name fields that the table
// lacks.
QVector<QPair<QString, fb::FieldType>> TFrame_PRN::YiZhuTouZiDuan(const QStringList &without)
{
    QVector<QPair<QString, fb::FieldType>> out;
    for (const auto &f : YiZhuTouZiDuan())
        if (!without.contains(f.first))
            out << f;
    return out;
}

QStringList TFrame_PRN::YiZhuTouBieMing(const QStringList &without, const QHash<QString, QString> &captions)
{
    QStringList out;
    for (const QString &a : YiZhuTouBieMing()) {
        // The part before the equals sign is the key for both lookups. With a caption "X" for
        // YISHENGXINGMING, the alias "YISHENGXINGMING=医生" becomes "YISHENGXINGMING=X"; without one
        // the alias is kept as it is.
        const QString name = a.section(QLatin1Char('='), 0, 0);
        if (!without.contains(name))
            out << (captions.contains(name) ? name + QLatin1Char('=') + captions.value(name) : a);
    }
    return out;
}

bool TFrame_PRN::TianYiZhuTou(qint64 yizhujilusn)
{
    // A patient without a birth date is aged from the server's present moment.
    const fb::DataSet ds = MyDataModule()->Query(
        QStringLiteral("SELECT B.AAC003, B.XB, COALESCE(B.CSRQ, FUN_NOW()) AS CSRQ, B.AAC001, B.LXDZ_TXDZ, B.LXDH, "
                       "B.PROFESSIONAL, B.CARD_SBK, B.ALLERGYDRUG, B.PASTILLNESS, A.LINCHUANGZHENDUAN, "
                       "A.YONGYAOLEIXING, A.YONGYAOYIZHU, C.USERNAME, D.DEPTNAME, A.YIZHUSHIJIAN "
                       "FROM G_YIZHU_A1 A INNER JOIN G_JCXXB B ON A.BINGRENSN = B.AAC001 "
                       "LEFT JOIN G_AE01_A1 C ON A.YIZHUZHESN = C.USERSN "
                       "LEFT JOIN G_AE02_A1 D ON C.DEPTSN = D.DEPTSN WHERE A.YIZHUJILUSN = :YIZHUJILUSN"),
        {{"YIZHUJILUSN", yizhujilusn}});
    // No row means that the order does not exist or its patient record is missing, because the
    // patient is inner joined; FR_MT_A is then left unchanged. The order's writer and department
    // are left joined, so an order without them still prints, with those fields null.
    if (ds.isEmpty())
        return false;
    // The age is worked out at the order's date, not at the print date, so with a stored birth
    // date a later reprint shows the same age.
    const QDateTime orderTime = ds.value(0, "YIZHUSHIJIAN").toDateTime();
    // The keys must equal the names in yiZhuTou exactly, including the mixed-case ones, because
    // TianZhi looks them up by that spelling.
    const QHash<QString, QVariant> values{
        {"BINGRENXINGMING", ds.value(0, "AAC003")},
        {"BINGRENXINGBIE", ds.value(0, "XB")},
        {"BINGRENNIANLING", TzqkFunPack::zqkConvertBirthdayToAgeByDate(ds.value(0, "CSRQ").toDateTime().date(),
                                                                       orderTime.date())},
        {"BINGRENBIANHAO", ds.value(0, "AAC001")},
        {"BINGRENDIZHI", ds.value(0, "LXDZ_TXDZ")},
        {"BINGRENDIANHUA", ds.value(0, "LXDH")},
        {"BINGRENZHIYE", ds.value(0, "PROFESSIONAL")},
        {"SHEBAOKAHAO", ds.value(0, "CARD_SBK")},
        {"ALLERGYDRUG", ds.value(0, "ALLERGYDRUG")},
        {"PASTILLNESS", ds.value(0, "PASTILLNESS")},
        {"LinChuangZhenDuan", ds.value(0, "LINCHUANGZHENDUAN")},
        {"YONGYAOLEIXING", ds.value(0, "YONGYAOLEIXING")},
        {"YONGYAOYIZHU", ds.value(0, "YONGYAOYIZHU")},
        {"YISHENGXINGMING", ds.value(0, "USERNAME")},
        {"KESHIMINGCHENG", ds.value(0, "DEPTNAME")},
        {"YiZhuRiQi", orderTime},
        {"YiZhuHao", yizhujilusn},
        {"DAYINRIQI", MyDataModule()->DBExecProc_GetDBServerDateTime()},
    };
    // TianZhi walks the full header list, so without this filter it would also write fields that a
    // frame left out of FR_MT_A through the without list.
    QHash<QString, QVariant> present; // only the fields this frame prints, texts trimmed
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        if (FR_MT_A.fieldIndex(it.key()) >= 0)
            present.insert(it.key(), it->metaType().id() == QMetaType::QString ? QVariant(it->toString().trimmed()) : *it);
    TianZhi(FR_MT_A, 0, yiZhuTou(), present);
    return true;
}

void TFrame_PRN::TianJiGouXinXi(const TmyUserSecurityData *usd)
{
    // The institution's name is a setting of the clinic's rules row, not of the program.
    const QString name = MyDataModule()
                             ->DBExecProc_LookupSingleton(
                                 QStringLiteral("SELECT FIRST 1 JIGOUMINGCHENG FROM G_AC01 ORDER BY LIUSHUISN"),
                                 QStringLiteral("VARCHAR"))
                             .asString();
    FR_MT_A.setValue(0, "JIGOUMINGCHENG", cut(name, 50));
    // Without user data the telephone and address cells keep their previous content; the name
    // above comes from the database in either case.
    if (usd) {
        FR_MT_A.setValue(0, "JIGOUDIANHUA", cut(usd->XiTongGuiZeCanShuRec.GLO_JIGOUDIANHUA, 50));
        FR_MT_A.setValue(0, "JIGOUDIZHI", cut(usd->XiTongGuiZeCanShuRec.GLO_JIGOUDIZHI, 50));
    }
}

void TFrame_PRN::TianZhiFuErWeiMa()
{
    const fb::DataSet ds = MyDataModule()->Query(QStringLiteral(
        "SELECT FIRST 1 FUWUERWEIMA, SHOUKUANERWEIMA_WEIXIN, SHOUKUANERWEIMA_ZHIFUBAO, SHOUKUANERWEIMA_QITA "
        "FROM G_AC01_A1"));
    if (ds.isEmpty())
        return;
    // Column i of the query goes to field i of this list: column 1, SHOUKUANERWEIMA_WEIXIN, fills
    // JIGOUERWEIMA_WEIXINZHIFU. A null image leaves its cell as it was.
    const auto fields = ErWeiMaZiDuan();
    for (int i = 0; i < fields.size(); ++i)
        if (!ds.isNull(0, i))
            FR_MT_A.setValue(0, fields[i].first, ds.value(0, i).toByteArray());
}

// The shared field lists here do not contain QIANMINGTUPIAN, so a frame that calls this has to add
// the field to FR_MT_A itself. The cell is written only when the read reports success.
void TFrame_PRN::TianQianMingTuPian(qint64 writerUserSN)
{
    QByteArray pic;
    if (MyDataModule()->BLOB_DuShuJu(QStringLiteral("SELECT QIANMINGTUPIAN FROM G_AE01_A1 WHERE USERSN = :SN"), pic,
                                     {{"SN", writerUserSN}}))
        FR_MT_A.setValue(0, "QIANMINGTUPIAN", pic);
}

void TFrame_PRN::BangDing(const QStringList &aliasesA, const QStringList &aliasesB, const QStringList &aliasesC,
                          bool withB, bool withC)
{
    TFRDataModule *fr = FRDataModule();
    // The run methods check for the module beforehand and show a message, so this exception
    // concerns code that binds directly.
    if (!fr)
        throw std::runtime_error(kNoPrinting);
    // Unbinding everything first removes tables and aliases left by the previous frame. Without
    // it, a frame that uses only A would still offer templates the old B and C data.
    fr->UnbindAll();
    fr->F_A().table = &FR_MT_A;
    fr->F_A().aliases = aliasesA;
    if (withB) {
        fr->F_B().table = &FR_MT_B;
        fr->F_B().aliases = aliasesB;
    }
    if (withC) {
        fr->F_C().table = &FR_MT_C;
        fr->F_C().aliases = aliasesC;
    }
}

// Printing needs the report engine's module, which the program makes at start.
static bool printingReady()
{
    if (FRDataModule())
        return true;
    TzqkFunPack::MessageBox_Error(QString::fromUtf8(kNoPrinting));
    return false;
}

static bool obtainTemplate(const TmyUserSecurityData *usd, const QString &leibie, QByteArray &ms, QString &printer)
{
    // The parameter object is global and shared. The chooser puts the printer name into val1,
    // which is copied out right after the dialog closes, before other code can overwrite it.
    TzqkParam &param = GlobalZqkParam();
    // every print needs the chooser, also in a program that registered no other window
    if (!TMyDataModule::DialogLaunchers().daYinMuBan)
        InstallDaYinMuBanXuanZeDlg();
    // Only the result 1 counts as a choice; any other ends the job quietly, with printer left
    // unset.
    if (MyDataModule()->ShowDaYinMuBanXuanZeFrm(usd, leibie, ms, true, param) != 1)
        return false;
    printer = param.val1.asString().trimmed();
    return true;
}

// Binds the data, has the template chosen and loaded, and runs `use` on the loaded report; an
// engine error is shown with the engine's text and gives false.
static bool withChosenTemplate(const QString &leibie, const TmyUserSecurityData *usd,
                               const std::function<bool(TfrxReport &, const QString &printer)> &use)
{
    QByteArray ms;
    QString printer;
    if (!obtainTemplate(usd, leibie, ms, printer))
        return false;
    // The module pointer is used unchecked here, so callers must have passed printingReady first.
    TfrxReport &rep = FRDataModule()->frxReport1;
    try {
        rep.Clear();
        rep.LoadFromStream(ms);
        return use(rep, printer);
    } catch (const report::ReportCancelled &) {
        // This handler has to stay ahead of the general one below, which would otherwise show a
        // cancellation as an engine error.
        return false; // the person stopped it: nothing to tell
    } catch (const std::exception &e) {
        // The engine's own error carries its message in text(). Other exceptions offer only the
        // bytes of what(), which are read as UTF-8.
        const auto *re = dynamic_cast<const report::ReportError *>(&e);
        TzqkFunPack::MessageBox_Error(DaYinYinQingCuoWu(re ? re->text() : QString::fromUtf8(e.what())));
        return false;
    }
}

bool TFrame_PRN::YunXingDaYin(const TmyUserSecurityData *usd)
{
    if (!printingReady())
        return false;
    // Binding comes before the template is loaded because PrepareReport reads whatever is bound at
    // the moment it runs.
    BangDingShuJuJi();
    return withChosenTemplate(DaYinLeiBie(), usd, [usd](TfrxReport &rep, const QString &printer) {
        rep.PrinterName = printer;
        // Without user data both the printer dialog and the preview are on, so nothing goes to a
        // printer unasked.
        rep.ShowPrinterDialog = usd ? usd->XiTongGuiZeCanShuRec.LOCAL_DAYIN_SHIFOUXIANSHIDAYINJIXUANZE : true;
        const bool preview = usd ? usd->XiTongGuiZeCanShuRec.LOCAL_DAYIN_SHIFOUXIANSHIDAYINYULAN : true;
        // Fetched before the progress window opens; that window could otherwise be the active one
        // and would be gone by the time the preview needs a parent.
        QWidget *window = QApplication::activeWindow();
        const QDateTime now = MyDataModule()->DBExecProc_GetDBServerDateTime();
        // Declared outside the block so that the pages outlive the progress window, which closes
        // at the end of the block, before the preview appears.
        report::PreparedReport prepared;
        {
            report::ProgressWindow wait(window, QStringLiteral("正在生成打印页面..."));
            prepared = rep.PrepareReport(now, wait.progress());
        }
        // true only when the pages went to a printer (from the preview or directly): callers
        // count a print once it was sent
        if (preview)
            return rep.ShowPreparedReport(prepared, window);
        // This second progress window stays until Print returns. Cancelling through it raises
        // ReportCancelled, which withChosenTemplate turns into a silent false.
        report::ProgressWindow wait(window, QStringLiteral("正在打印..."));
        return rep.Print(prepared, window, wait.progress());
    });
}

// Follows the same path as printing but ignores the template's printer. Outside tests, true says
// that the designer was opened and closed again, not that the template was changed or saved.
bool TFrame_PRN::YunXingSheJi(const TmyUserSecurityData *usd)
{
    if (!printingReady())
        return false;
    BangDingShuJuJi();
    return withChosenTemplate(DaYinLeiBie(), usd, [](TfrxReport &rep, const QString &) {
        return rep.DesignReport(QApplication::activeWindow());
    });
}

void InstallDaYinMuBanXuanZeDlg()
{
    TMyDataModule::DialogLaunchers().daYinMuBan = [](QWidget *owner, const TmyUserSecurityData *usd,
                                                     const QString &fenlei, QByteArray &ms, TzqkParam &param) {
        // The dialog keeps references to ms and param. That holds because it runs modally on this
        // stack frame and is destroyed before the caller's objects.
        TDaYinMuBanXuanZeDlg dlg(owner, usd, fenlei, ms, param);
        return dlg.ShowModal();
    };
}
