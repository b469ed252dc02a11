/*
 * Supplies the choices for a registration form, interprets its typed fields and saves the result.
 * The entries picked from the lists come back in TDengJiShuRu, where an id below 1 means that
 * nothing was chosen. CunPan does not call JianCha or ChongFuShenFenZheng itself, so a caller that
 * wants those answers has to ask before saving. Inside the save, a step that fails throws, which
 * undoes the steps before it; the booking comes afterwards and reports its failure by return value
 * instead.
 */
#include "UGuaHaoDengJiCunPan.h"

#include "core/UzqkFunPack_Text.h"
#include "core/UmyUserSecurityData.h"
#include "data/UMainDataModule.h"
#include "data/UMainDataModule_Records_Clinical.h"

// A tag and not a stored type number: HuiYuanLeiXing offers it, and huiyuanBianGeng compares
// against it to tell joining, leaving and changing apart.
const QString TGuaHaoDengJiCunPan::FeiHuiYuan = QStringLiteral("(非会员)");

namespace {
const QString kWu = QStringLiteral("(无)");
}

QList<TGuaHaoFeiXiang> TGuaHaoDengJiCunPan::FeiXiangLieBiao()
{
    // The leading entry has MLSN -1, which JianCha refuses when a ticket is to be booked, so
    // leaving the list untouched cannot book without a fee item.
    QList<TGuaHaoFeiXiang> list{{-1, Decimal(), kWu}};
    const fb::DataSet ds = m_dm.Query(QStringLiteral("SELECT MLSN, MC, CAST(DJ_SJ AS DECIMAL(9,2)) AS DJ FROM G_3MMX "
                                                     "WHERE LB_3MDLB = :LB AND NOT ISLOCKED ORDER BY MLSN"),
                                      {{"LB", QStringLiteral("挂号")}});
    for (int r = 0; r < ds.rowCount(); ++r) {
        TGuaHaoFeiXiang f;
        f.MLSN = ds.value(r, 0).toLongLong();
        f.DJ_SJ = ds.tvalue(r, QStringLiteral("DJ")).asDecimal();
        // The two-argument arg fills both places in one pass, so a percent sign followed by a
        // digit in an item's name is not taken for a placeholder.
        f.text = QStringLiteral("(%1) %2").arg(f.DJ_SJ.toString(2), ds.value(r, 1).toString().trimmed());
        list.append(f);
    }
    return list;
}

// Each entry after the first sets either the doctor or the department and leaves the other id at
// -1. That is how JianCha and guaHao can take both fields as they are without asking which kind
// was picked.
QList<TGuaHaoMuBiao> TGuaHaoDengJiCunPan::MuBiaoLieBiao()
{
    QList<TGuaHaoMuBiao> list{{-1, -1, -1, kWu}};
    const fb::DataSet doctors = m_dm.Query(
        QStringLiteral("SELECT USERSN, USERNAME, GUAHAOFEISN FROM G_AE01_A1 WHERE ISDOCTORROLE AND NOT ISLOCKED "
                       "ORDER BY USERSN"));
    for (int r = 0; r < doctors.rowCount(); ++r) {
        TGuaHaoMuBiao t;
        t.YiShengSN = doctors.value(r, 0).toLongLong();
        // A doctor without a default fee gets -1, the same value as the empty fee entry; a plain
        // conversion of the null would give 0, which matches no such entry.
        t.FeiXiangMLSN = doctors.isNull(r, 2) ? -1 : doctors.value(r, 2).toLongLong();
        // The number behind the name keeps doctors of the same name apart in the list.
        t.text = QStringLiteral("%1  (%2)").arg(doctors.value(r, 1).toString().trimmed()).arg(t.YiShengSN);
        list.append(t);
    }
    const fb::DataSet depts = m_dm.Query(
        QStringLiteral("SELECT DEPTSN, DEPTNAME FROM G_AE02_A1 WHERE NOT ISLOCKED AND DEPTKIND = :K ORDER BY DEPTSN"),
        {{"K", QStringLiteral("临床")}});
    for (int r = 0; r < depts.rowCount(); ++r) {
        TGuaHaoMuBiao t;
        t.KeShiSN = depts.value(r, 0).toLongLong();
        t.text = depts.value(r, 1).toString().trimmed();
        list.append(t);
    }
    return list;
}

QList<THuiYuanLeiXingXiang> TGuaHaoDengJiCunPan::HuiYuanLeiXing(qint64 aac001, QString &dangqian)
{
    // Set before the lookup, so a new patient (id below 1) leaves with the non-member tag.
    dangqian = FeiHuiYuan;
    if (aac001 > 0) {
        QString mingcheng;
        Decimal bili;
        m_dm.HuiYuan_HuoQuGeRenXinXi(aac001, mingcheng, dangqian, bili);
    }
    QList<THuiYuanLeiXingXiang> list{{FeiHuiYuan, FeiHuiYuan}};
    // The OR brings in the patient's present type even when it is no longer in use. Without it the
    // chooser could not show that type, and a save might look like a change of membership.
    const fb::DataSet ds = m_dm.Query(
        QStringLiteral("SELECT HUIYUANLEIXINGHAO, HUIYUANLEIXINGMINGCHENG FROM G_JCXXB_A3C1 "
                       "WHERE SHIYONGBIAOZHI OR HUIYUANLEIXINGHAO = :HUIYUANLEIXINGHAO ORDER BY HUIYUANLEIXINGHAO"),
        {{"HUIYUANLEIXINGHAO", dangqian}});
    // Tags are trimmed because huiyuanBianGeng compares them as whole strings; padding on one side
    // would count as a change.
    for (int r = 0; r < ds.rowCount(); ++r)
        list.append({ds.value(r, 0).toString().trimmed(), ds.value(r, 1).toString().trimmed()});
    return list;
}

fb::DataSet TGuaHaoDengJiCunPan::DiZhiYuShe()
{
    // The brackets around the OR matter: AND binds tighter, so without them shared presets of
    // other subjects would come in too.
    return m_dm.Query(QStringLiteral("SELECT LIUSHUISN, DALEI, ZHONGLEI, XIAOLEI, NEIRONG FROM G_GERENDINGZHI_A1 "
                                     "WHERE (GONGXIANG OR USERSN = :USERSN) AND DINGZHIKEMU = :KEMU "
                                     "ORDER BY DALEI DESC, ZHONGLEI DESC, XIAOLEI DESC"),
                      {{"USERSN", m_usd.UserSN}, {"KEMU", QStringLiteral("人员地址")}});
}

// Upper case lets a typed lower-case x pass as the check character. In an 18-character number the
// eight characters from index 6 are the date, such as 19800506; a 15-digit number holds 800506
// there and gets 19 put in front.
QString TGuaHaoDengJiCunPan::ChuShengRiQiOfId(const QString &sfzh)
{
    const QString s = sfzh.trimmed().toUpper();
    if (TzqkFunPack_Text::IDVerifyOK(s) != QLatin1String("OK"))
        return QString();
    // the old 15-digit numbers carry the year without its century: all of them are 19xx
    return s.size() == 18 ? s.mid(6, 8) : QStringLiteral("19") + s.mid(6, 6);
}

QString TGuaHaoDengJiCunPan::XingBieOfId(const QString &sfzh)
{
    const QString s = sfzh.trimmed().toUpper();
    if (TzqkFunPack_Text::IDVerifyOK(s) != QLatin1String("OK"))
        return QString();
    // The deciding digit is the 17th of 18 or the last of 15, hence index 16 or 14. Odd means
    // male: 3 gives 男, 4 gives 女.
    const int digit = s.at(s.size() == 18 ? 16 : 14).digitValue();
    return digit % 2 == 1 ? QStringLiteral("男") : QStringLiteral("女");
}

// Both limits are included and text that is no number gives -1, which cannot be mistaken for a
// result because both callers use positive lower limits. For a weight, "200" gives 200 while
// "200.5" gives -1.
static double inRangeOrMinus1(const QString &text, double low, double high)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok && v >= low && v <= high ? v : -1;
}

double TGuaHaoDengJiCunPan::TiZhongOf(const QString &text)
{
    return inRangeOrMinus1(text, 1, 200);
}

double TGuaHaoDengJiCunPan::ShenGaoOf(const QString &text)
{
    return inRangeOrMinus1(text, 20, 250);
}

QDate TGuaHaoDengJiCunPan::ChuShengRiQiOf(const QString &text)
{
    QDateTime dt;
    if (!TzqkFunPack_Text::CombineDateStrAndTTimeToTDateTime(text.trimmed(), QDateTime(), dt))
        return QDate();
    return dt.date();
}

// The order counts: empty text is allowed and leaves first, then the form is checked, then the
// future. With today at 2024-05-10, 20240510 passes and 20240511 is refused.
QString TGuaHaoDengJiCunPan::ChuShengRiQiCuoWu(const QString &text, const QDate &today)
{
    if (text.trimmed().isEmpty())
        return QString();
    const QDate d = ChuShengRiQiOf(text);
    if (!d.isValid())
        return QStringLiteral("出生日期错误，请按年月日输入8位数字，例如19800506");
    if (d > today)
        return QStringLiteral("出生日期不能晚于今天");
    return QString();
}

QString TGuaHaoDengJiCunPan::ChuShengRiQiJuJue(const QString &text)
{
    if (text.trimmed().isEmpty())
        return QString();
    try {
        return ChuShengRiQiCuoWu(text, m_dm.DBExecProc_GetDBServerDateTime().date());
    } catch (const std::exception &) {
        // Without a server date just the comparison with today is dropped. Text that is no date
        // still gets its refusal, and for such text the 9999 date is not compared, because the
        // format check returns first.
        return ChuShengRiQiOf(text).isValid() ? QString() : ChuShengRiQiCuoWu(text, QDate(9999, 12, 31));
    }
}

QString TGuaHaoDengJiCunPan::ChuShengRiQiWenBen(const TValue &csrq)
{
    if (csrq.isEmpty())
        return QString();
    const QDate d = csrq.asDateTime().date();
    // The year test hides the zero day and with it anything before 1900; 1900-01-01 is the
    // earliest date shown, as 19000101.
    return d.isValid() && d.year() > 1899 ? d.toString(QStringLiteral("yyyyMMdd")) : QString();
}

QString TGuaHaoDengJiCunPan::NianLingWenBen(const QString &text)
{
    if (text.trimmed().isEmpty())
        return QString();
    const QDate d = ChuShengRiQiOf(text);
    return d.isValid() ? TzqkFunPack_Text::zqkConvertBirthdayToAge(d) : QStringLiteral("出生日期错误");
}

// Returns at the first failure, so one control is named at a time. The id changes the wording
// about name and sex but not the checks, and the last two apply only when a ticket is booked along
// with the save.
TGuaHaoDengJiCunPan::JianChaJieGuo TGuaHaoDengJiCunPan::JianCha(const TDengJiShuRu &in)
{
    const QString nameOrSex = in.aac001 < 1 ? QStringLiteral("至少需要输入人员的姓名、性别才能建立新档案!")
                                            : QStringLiteral("至少需要输入人员的姓名、性别才能修改存盘!");
    if (in.pd.aac003.asString().trimmed().isEmpty())
        return {KongJian::XingMing, nameOrSex};
    if (in.pd.xb.asString().trimmed().isEmpty())
        return {KongJian::XingBie, nameOrSex};
    if (in.tongbuGuaHao && in.feixiang.MLSN < 1)
        return {KongJian::FeiXiang, QStringLiteral("你选择同步挂号,必须要选择挂号收费项目!")};
    // One of the two is enough; only when both ids are below 1 is the target missing.
    if (in.tongbuGuaHao && in.mubiao.YiShengSN < 1 && in.mubiao.KeShiSN < 1)
        return {KongJian::MuBiao, QStringLiteral("你选择同步挂号,请指定一个科室或一名医生!")};
    return {};
}

// The patient's own archive is excluded, so saving an unchanged ID does not count as a duplicate.
// A new patient comes with an id below 1, which excludes no stored archive with a positive number.
qint64 TGuaHaoDengJiCunPan::ChongFuShenFenZheng(const QString &sfzh, qint64 aac001)
{
    const QString id = sfzh.trimmed();
    if (id.isEmpty())
        return 0;
    return m_dm
        .DBExecProc_LookupSingleton(QStringLiteral("SELECT COUNT(*) FROM G_JCXXB WHERE AAC002 = :AAC002 AND AAC001 <> :AAC001"),
                                    QStringLiteral("INTEGER"), {{"AAC002", id}, {"AAC001", aac001}})
        .asInt64();
}

// Compares the chosen tag with the remembered one. From non-member to type 02 opens a membership,
// from 02 to 03 changes it, from 02 to non-member closes it. The separate aac001 is the real
// archive number, while in.aac001 still tells whether the patient was new.
void TGuaHaoDengJiCunPan::huiyuanBianGeng(const TDengJiShuRu &in, qint64 aac001)
{
    // in a new archive the chooser's remembered tag is "(非会员)"
    const QString yuanyou = in.aac001 < 1 ? FeiHuiYuan : in.huiyuanYuanYou;
    // An empty tag means that nothing was selected in the chooser and must not be read as leaving
    // the membership.
    if (in.huiyuanXuanZe == yuanyou || in.huiyuanXuanZe.isEmpty())
        return;
    bool ok;
    if (in.huiyuanXuanZe == FeiHuiYuan)
        ok = m_dm.HuiYuan_GuanBi(m_usd, aac001);
    else if (yuanyou == FeiHuiYuan)
        ok = m_dm.HuiYuan_XinDengJiHuoDaKai(m_usd, aac001, in.huiyuanXuanZe, QString());
    else
        ok = m_dm.HuiYuan_XiuGaiXinXi(m_usd, aac001, TValue(in.huiyuanXuanZe), TValue(QString()));
    // Throwing, not returning, makes RunOperation fail, so the archive written just before is
    // undone too.
    if (!ok)
        throw OperationError(QStringLiteral("会员信息保存失败"));
}

// Runs after the patient is committed, so it does not throw for a failed sequence or booking: it
// returns -1 and puts the reason in why for CunPan to show.
qint64 TGuaHaoDengJiCunPan::guaHao(const TDengJiShuRu &in, qint64 aac001, QString &why)
{
    _TGuaHaoDanDengJiRec rec;
    try {
        // The number is drawn before the record is written. Sequence values are not given back, so
        // a booking that fails afterwards leaves a gap in the ticket numbers.
        rec.DANJUHAO = m_dm.DBExecProc_GetSequenceValue(QStringLiteral("SEQ_G_GUAHAO_A1_DANJUHAO"));
    } catch (const std::exception &e) {
        why = TMyDataModule::UserErrorText(e);
        return -1;
    }
    rec.SHOUFEIBIAOZHI = in.shifouFuKuan;
    rec.CAOZUOYUANSN = m_usd.UserSN;
    rec.YUYUESHIJIAN = QDateTime(in.yuyueRiQi, QTime(0, 0));
    rec.YUYUEYISHENGSN = in.mubiao.YiShengSN;
    rec.YUYUEKESHISN = in.mubiao.KeShiSN;
    rec.YUYUEBEIZHU = in.beizhu.trimmed();
    rec.BINGRENSN = aac001;
    rec.JIUZHENYOUXIANJIBIE = in.youxianji;
    rec.SHOUFEIXIANGMU_3MLSN = in.feixiang.MLSN;
    rec.JIUZHENSHIJIANDUAN = in.shijianduan;
    // The amount comes from the list entry the person saw when choosing; the price is not read
    // again here.
    rec.YINGSHOUJINE = in.feixiang.DJ_SJ;
    if (!m_dm.GuaHaoDan_DengJi(rec.DANJUHAO, m_usd, rec)) {
        why = m_dm.LastErrorText();
        return -1;
    }
    return rec.DANJUHAO;
}

TDengJiJieGuo TGuaHaoDengJiCunPan::CunPan(const TDengJiShuRu &in)
{
    TDengJiJieGuo out;
    // A working copy, captured by reference, so the number of a newly created archive reaches the
    // code after the transaction.
    qint64 aac001 = in.aac001;
    const bool stored = m_dm.RunOperation([&] {
        // Comes before any write, so a user without the right fails with nothing to undo.
        m_dm.RequireRight(m_usd, m_right);
        // the card keeps the member type with the record: the window's right covers the membership
        const TMyDataModule::RightsLent lent(m_dm, {Right::Members});
        // The input is const, and the archive number has to be put into the record before an
        // update.
        TPatientData pd = in.pd;
        // a birth date after today gives no age and a wrong record, whichever window sent it
        if (!pd.csrq.isEmpty() && pd.csrq.asDateTime().date() > m_dm.DBExecProc_GetDBServerDateTime().date())
            throw OperationError(QStringLiteral("出生日期不能晚于今天"));
        if (aac001 < 1) {
            aac001 = m_dm.RenYuan_ZengJiaDangAn(pd, m_usd, m_right);
            if (aac001 < 1)
                throw OperationError(QStringLiteral("新建人员档案失败"));
        } else {
            pd.aac001 = TValue(aac001);
            if (!m_dm.RenYuan_XiuGaiDangAn(pd, m_usd, m_right))
                throw OperationError(QStringLiteral("人员档案修改失败"));
        }
        huiyuanBianGeng(in, aac001);
        // The flag decides, not the byte array: an empty photo without the flag leaves the stored
        // one alone, while with the flag a null pointer is passed to remove it.
        if (in.touxiangGaiBian) {
            const bool ok = in.touxiangJpeg.isEmpty() ? m_dm.RenYuan_TouXiangXiuGai(m_usd, aac001, nullptr)
                                                      : m_dm.RenYuan_TouXiangXiuGai(m_usd, aac001, &in.touxiangJpeg);
            if (!ok)
                throw OperationError(QStringLiteral("头像保存失败"));
        }
    });
    if (!stored) {
        // The result keeps its defaults here. A new archive number may already sit in the local
        // aac001, but it was rolled back and must not reach the caller.
        out.xiaoxi = m_dm.FailureMessage();
        return out;
    }
    out.aac001 = aac001;
    if (!in.tongbuGuaHao) {
        out.zhuangtai = TDengJiJieGuo::Zhuangtai::ChengGong;
        out.xiaoxi = QStringLiteral("操作成功!");
        return out;
    }
    QString why;
    out.danjuhao = guaHao(in, aac001, why);
    // The patient is already stored at this point, so the result keeps the archive number and has
    // its own state. A caller that treated this as a full failure and saved again as new would
    // create a second archive.
    if (out.danjuhao < 1) {
        out.zhuangtai = TDengJiJieGuo::Zhuangtai::GuaHaoShiBai;
        out.xiaoxi = QStringLiteral("人员档案已存盘，但挂号失败，没有生成挂号单。");
        if (!why.isEmpty())
            out.xiaoxi += QStringLiteral("\r\n") + why;
        return out;
    }
    out.zhuangtai = TDengJiJieGuo::Zhuangtai::ChengGong;
    out.xiaoxi = QStringLiteral("操作成功!");
    return out;
}

const QStringList &TGuaHaoDengJiCunPan::MinZuLieBiao()
{
    // Built at the first call and kept until the program ends, so the returned reference stays
    // valid for callers that hold on to it.
    static const QStringList list = {
        QString(), "汉族", "蒙族", "回族", "藏族", "维吾尔族", "苗族", "彝族", "壮族", "布依族", "朝鲜族", "满族", "侗族", "瑶族",
        "白族", "土家族", "哈尼族", "哈萨克族", "傣族", "黎族", "僳僳族", "佤族", "畲族", "高山族", "拉祜族", "水族", "东乡族",
        "纳西族", "景颇族", "柯尔克孜族", "土族", "达翰尔族", "仫佬族", "羌族", "布朗族", "撒拉族", "毛难族", "仡栳族", "锡伯族",
        "阿昌族", "普米族", "塔克族", "怒族", "乌孜别克族", "俄罗斯族", "鄂温克族", "崩龙族", "保安族", "裕固族", "京族",
        "塔塔尔族", "独龙族", "鄂伦春族", "赫哲族", "门巴族", "珞巴族", "基诺族", "其它", "外国血统"};
    return list;
}

QString TGuaHaoDengJiCunPan::ShenTiShuJuWenBen(const TValue &v)
{
    bool ok = false;
    const double d = v.asString().toDouble(&ok);
    // Zero, negative values and text that is no number show as empty, which covers the -1 from
    // TiZhongOf and ShenGaoOf. A stored 65.5 shows as 65.50.
    return ok && d > 0 ? QString::number(d, 'f', 2) : QString();
}
