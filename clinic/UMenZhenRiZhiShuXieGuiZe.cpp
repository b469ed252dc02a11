/*
 * Holds the rules for writing a log apart from the screen: it fills a form with defaults, a stored
 * log or a template, checks it, and stores it as a log or a new template. A form carries its
 * values as typed text, and vital signs become numbers only on the way to a record, with -1 for
 * not measured. CunPan is the main path: it takes the server's time, runs JianCha, draws a number
 * for a new log, writes the record and, for a push, adds a backlog entry. Loading and storing trim
 * the texts alike, so a log that is opened and saved again keeps its wording.
 */
#include "UMenZhenRiZhiShuXieGuiZe.h"
#include "UMenZhenRiZhiNeiRong.h"

#include "clinic/UGuaHaoDengJiCunPan.h"
#include "core/UmyUserSecurityData.h"
#include "core/UzqkFunPack_Text.h"
#include "data/UMainDataModule.h"
#include "data/UMainDataModule_Records_Clinical.h"

namespace {

// One permitted range, with both ends included, and the message shown when a value falls outside
// it. The message is a plain UTF-16 literal, so the table needs no QString objects at start-up.
struct FanWei {
    TRiZhiZiDuan ziduan;
    double low;
    double high;
    const char16_t *xiaoxi;
};

// The ranges a typed vital sign must lie in. Weight is checked by the card's own rule so the
// card and the log accept the same weights.
const FanWei kFanWei[] = {
    {TRiZhiZiDuan::TiWen, 35, 42, u"体温录入不正确!"},
    {TRiZhiZiDuan::XueYa1, 0, 300, u"血压录入不正确!"},
    {TRiZhiZiDuan::XueYa2, 0, 300, u"血压录入不正确!"},
    {TRiZhiZiDuan::XueTang, 0, 35, u"血糖录入不正确!"},
};

// Finds the typed text that belongs to a field. Any field not named here falls to the weight, so a
// new row in kFanWei needs its own case. The result refers into the form and is valid only as long
// as the form is.
const QString &wenBen(const TMenZhenRiZhiBiaoDan &f, TRiZhiZiDuan z)
{
    switch (z) {
    case TRiZhiZiDuan::TiWen: return f.tiWen;
    case TRiZhiZiDuan::XueYa1: return f.xueYa1;
    case TRiZhiZiDuan::XueYa2: return f.xueYa2;
    case TRiZhiZiDuan::XueTang: return f.xueTang;
    default: return f.tiZhong;
    }
}

} // namespace

// The list is built on the first call and shared afterwards. Its first entry is the default that
// MoRen puts into a new form, so the order matters.
const QStringList &TMenZhenRiZhiShuXieGuiZe::MenZhenLeiXingLieBiao()
{
    static const QStringList l{QStringLiteral("普通门诊"), QStringLiteral("发热门诊"), QStringLiteral("腹泻门诊"),
                               QStringLiteral("慢病门诊"), QStringLiteral("专科门诊")};
    return l;
}

// The first entry is the default here too.
const QStringList &TMenZhenRiZhiShuXieGuiZe::ChuZhenFuZhenLieBiao()
{
    static const QStringList l{QStringLiteral("初诊"), QStringLiteral("复诊")};
    return l;
}

const QStringList &TMenZhenRiZhiShuXieGuiZe::ZhiLiaoXiaoGuoLieBiao()
{
    static const QStringList l{QStringLiteral("治愈"), QStringLiteral("好转"), QStringLiteral("缓解"),
                               QStringLiteral("无效"), QStringLiteral("加重"), QStringLiteral("死亡")};
    return l;
}

// Blank and unreadable text both give -1: " 36.8 " becomes 36.8, while "" and "abc" become -1. A
// caller that must tell the two apart has to look at the text itself, as JianCha does.
double TMenZhenRiZhiShuXieGuiZe::ShengMingTiZheng(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return -1;
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok ? v : -1;
}

// The way back from number to form text. With two decimals 5.6 becomes "5.60", 0 becomes "0.00",
// and -1 becomes an empty field.
QString TMenZhenRiZhiShuXieGuiZe::XianShi(double v, int decimals)
{
    return v < 0 ? QString() : QString::number(v, 'f', decimals);
}

// Tells whether a value deserves a warning, which is separate from being refused: a temperature of
// 38 warns here but passes JianCha, whose limit is 42. Blank or unreadable text does not warn, and
// weight has no threshold.
bool TMenZhenRiZhiShuXieGuiZe::JingGao(TRiZhiZiDuan ziduan, const QString &text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok)
        return false;
    switch (ziduan) {
    case TRiZhiZiDuan::TiWen: return v >= 37.3;
    case TRiZhiZiDuan::XueYa1: return v >= 140;
    case TRiZhiZiDuan::XueYa2: return v >= 90;
    case TRiZhiZiDuan::XueTang: return v >= 7;
    default: return false;
    }
}

// Returns the message of the first rule broken, or an empty text when the form is accepted. The
// optional ziduan receives the field to blame. The checks run in order of visit time, vital signs,
// weight and complaint, so one message appears at a time.
QString TMenZhenRiZhiShuXieGuiZe::JianCha(const TMenZhenRiZhiBiaoDan &f, const QDateTime &serverNow, bool push,
                                          TRiZhiZiDuan *ziduan)
{
    auto refuse = [&](TRiZhiZiDuan z, const QString &msg) {
        if (ziduan)
            *ziduan = z;
        return msg;
    };
    // Reset first, so an accepted form does not leave the field of an earlier refusal behind.
    if (ziduan)
        *ziduan = TRiZhiZiDuan::Wu;
    // A push takes the form as it is, even without a complaint, so that an unfinished log can go
    // to the backlog. CunPan then stores an unreadable vital sign as -1.
    if (push)
        return QString();
    // Compared with the server's clock, so a wrong clock on the workstation does not matter. A
    // visit at exactly the current time is accepted.
    if (QDateTime(f.jiuZhenRiQi, f.jiuZhenShiJian) > serverNow)
        return refuse(TRiZhiZiDuan::JiuZhenShiJian, QStringLiteral("就诊日期不能晚于系统当前日期!"));
    for (const FanWei &w : kFanWei) {
        const QString &t = wenBen(f, w.ziduan);
        if (t.trimmed().isEmpty())
            continue;
        const double v = ShengMingTiZheng(t);
        // The text is parsed once more because ShengMingTiZheng hides a failure behind -1. That
        // value lies below every lower bound in the table today, but this test keeps unreadable
        // text refused whatever the bounds are. With the present table a temperature of 42 passes
        // and 42.1 is refused.
        bool ok = false;
        t.trimmed().toDouble(&ok);
        if (!ok || v < w.low || v > w.high)
            return refuse(w.ziduan, QString::fromUtf16(w.xiaoxi));
    }
    // A blank weight counts as not measured and passes; a negative result from the card's rule
    // means the text was refused.
    if (!f.tiZhong.trimmed().isEmpty() && TGuaHaoDengJiCunPan::TiZhongOf(f.tiZhong) < 0)
        return refuse(TRiZhiZiDuan::TiZhong, QStringLiteral("体重录入不正确!"));
    if (f.zhuSu.trimmed().isEmpty())
        return refuse(TRiZhiZiDuan::ZhuSu, QStringLiteral("至少需要录入主诉内容!"));
    return QString();
}

// This text identifies the kind of a backlog entry. CunPan both searches by it and writes it, so
// after a change of wording entries already stored would no longer be found and a second one would
// be added.
QString TMenZhenRiZhiShuXieGuiZe::DaiBanLeiXing(bool zhongYi)
{
    return zhongYi ? QStringLiteral("中医门诊日志") : QStringLiteral("西医门诊日志");
}

// A new form starts with the server's date and time. An exception from that call is not caught
// here, unlike in CunPan, so the caller has to expect it.
TMenZhenRiZhiBiaoDan TMenZhenRiZhiShuXieGuiZe::MoRen(bool zhongYi)
{
    TMenZhenRiZhiBiaoDan f;
    f.zhongYi = zhongYi;
    f.menZhenLeiXing = MenZhenLeiXingLieBiao().first();
    f.chuZhenFuZhen = ChuZhenFuZhenLieBiao().first();
    const QDateTime now = m_dm.DBExecProc_GetDBServerDateTime();
    f.jiuZhenRiQi = now.date();
    // Seconds are dropped: 10:15:42 becomes 10:15. Cutting down instead of rounding keeps the
    // default from lying after the server's time, which JianCha would refuse.
    f.jiuZhenShiJian = QTime(now.time().hour(), now.time().minute());
    f.faBingRiQi = now.date();
    return f;
}

// Returns false and leaves the form untouched when no log has this number. A NULL visit or onset
// date keeps whatever the form already held.
bool TMenZhenRiZhiShuXieGuiZe::DuQu(qint64 sn, TMenZhenRiZhiBiaoDan &f)
{
    const fb::DataSet r = m_dm.Query(
        QStringLiteral("SELECT MENZHENJILUSN, SHUXIEZHESN, MENZHENSHIJIAN, BINGRENSN, MENZHENLEIXING, CHUZHENFUZHEN,"
                       " FABINGSHIJIAN, ZHILIAOXIAOGUO, ZHUSHU, BINGSHI, TIGEJIANCHA, FUZHUJIANCHA, MENZHENZHENDUAN,"
                       " MENZHENCHULI, TIWEN, XUEYA1, XUEYA2, XUETANG, TIZHONG, SHUXIESHIJIAN, SHIFOUDAIBAN,"
                       " MENZHENYIZHU, BIANZHENGFENXI, SHIFOUZHONGYI, ICDBIANMA FROM G_MR_A1"
                       " WHERE MENZHENJILUSN = :SQLMENZHENJILUSN"),
        {{QStringLiteral("SQLMENZHENJILUSN"), sn}});
    if (r.rowCount() == 0)
        return false;
    const TMenZhenRiZhiHang h = TMenZhenRiZhiHang::FromRow(r, 0);
    f.menZhenLeiXing = h.MENZHENLEIXING.trimmed();
    f.chuZhenFuZhen = h.CHUZHENFUZHEN.trimmed();
    if (h.MENZHENSHIJIAN.isValid()) {
        f.jiuZhenRiQi = h.MENZHENSHIJIAN.date();
        f.jiuZhenShiJian = h.MENZHENSHIJIAN.time();
    }
    if (h.FABINGSHIJIAN.isValid())
        f.faBingRiQi = h.FABINGSHIJIAN.date();
    f.zhiLiaoXiaoGuo = h.ZHILIAOXIAOGUO.trimmed();
    // a measured 0 loads as 0, so saving again keeps it measured
    f.tiWen = XianShi(h.TIWEN, 1);
    f.xueYa1 = XianShi(h.XUEYA1, 0);
    f.xueYa2 = XianShi(h.XUEYA2, 0);
    // Two decimals, although the popups show one: what is loaded here is written back on the next
    // save, so 5.55 shown as one decimal would lose its last digit.
    f.xueTang = XianShi(h.XUETANG, 2);
    f.tiZhong = XianShi(h.TIZHONG, 1);
    f.zhuSu = h.ZHUSHU.trimmed();
    f.bingShi = QuWeiKongGe(h.BINGSHI);
    f.tiGeJianCha = QuWeiKongGe(h.TIGEJIANCHA);
    f.fuZhuJianCha = QuWeiKongGe(h.FUZHUJIANCHA);
    f.bianZhengFenXi = QuWeiKongGe(h.BIANZHENGFENXI);
    f.menZhenZhenDuan = QuWeiKongGe(h.MENZHENZHENDUAN);
    // The shared record has no field for this code, so it is read from the row itself.
    f.icdBianMa = r.value(0, QStringLiteral("ICDBIANMA")).toString().trimmed();
    f.menZhenChuLi = QuWeiKongGe(h.MENZHENCHULI);
    f.menZhenYiZhu = h.MENZHENYIZHU.trimmed();
    return true;
}

// Returns the log's number, or -1 with the reason in errormsg. The parameter sn goes both ways: a
// value below 1 means a new log, and the number drawn for it is handed back.
qint64 TMenZhenRiZhiShuXieGuiZe::CunPan(const TMenZhenRiZhiBiaoDan &f, const TPatientData &pd, qint64 &sn, bool push,
                                        QString &errormsg, TRiZhiZiDuan *ziduan)
{
    errormsg.clear();
    QDateTime now;
    try {
        // One reading of the clock serves both the check of the visit time and the stored writing
        // time.
        now = m_dm.DBExecProc_GetDBServerDateTime();
    } catch (const std::exception &e) {
        errormsg = TMyDataModule::UserErrorText(e);
        return -1;
    }
    errormsg = JianCha(f, now, push, ziduan);
    if (!errormsg.isEmpty())
        return -1;
    // The number is drawn only after the checks, so a refused form uses none up. It stays in sn
    // even if the write below fails, and a second attempt with the same variable then reuses it.
    if (sn < 1) {
        try {
            sn = m_dm.DBExecProc_GetSequenceValue(QStringLiteral("SEQ_G_MZRZ_SN"));
        } catch (const std::exception &e) {
            errormsg = TMyDataModule::UserErrorText(e);
            return -1;
        }
    }
    _MenZhenRiZhiRec r;
    r.MENZHENJILUSN = sn;
    r.SHUXIEZHESN = m_usd.UserSN;
    r.MENZHENSHIJIAN = TzqkFunPack_Text::MixDateWithTimeToNewDateTime(QDateTime(f.jiuZhenRiQi, QTime(0, 0)),
                                                                      QDateTime(f.jiuZhenRiQi, f.jiuZhenShiJian));
    r.BINGRENSN = pd.aac001.asInt64();
    r.MENZHENLEIXING = f.menZhenLeiXing;
    r.CHUZHENFUZHEN = f.chuZhenFuZhen;
    // Only the day of onset is known, so it is stored as midnight.
    r.FABINGSHIJIAN = QDateTime(f.faBingRiQi, QTime(0, 0));
    r.ZHILIAOXIAOGUO = f.zhiLiaoXiaoGuo.trimmed();
    r.ZHUSU = f.zhuSu.trimmed();
    r.BINGSHI = QuWeiKongGe(f.bingShi);
    r.TIGEJIANCHA = QuWeiKongGe(f.tiGeJianCha);
    r.FUZHUJIANCHA = QuWeiKongGe(f.fuZhuJianCha);
    r.MENZHENZHENDUAN = QuWeiKongGe(f.menZhenZhenDuan);
    r.MENZHENCHULI = QuWeiKongGe(f.menZhenChuLi);
    r.TIWEN = ShengMingTiZheng(f.tiWen);
    r.XUEYA1 = ShengMingTiZheng(f.xueYa1);
    r.XUEYA2 = ShengMingTiZheng(f.xueYa2);
    r.XUETANG = ShengMingTiZheng(f.xueTang);
    r.TIZHONG = ShengMingTiZheng(f.tiZhong);
    r.SHUXIESHIJIAN = now;
    r.SHIFOUDAIBAN = push;
    r.MENZHENYIZHU = QuWeiKongGe(f.menZhenYiZhu);
    // The analysis belongs to the Chinese-medicine form alone; for a Western log any text left in
    // it is not stored.
    r.BIANZHENGFENXI = f.zhongYi ? QuWeiKongGe(f.bianZhengFenXi) : QString();
    r.SHIFOUZHONGYI = f.zhongYi;
    r.ICDBIANMA = f.icdBianMa;
    if (!m_dm.MenZhenRiZhi_ZengJiaHuoFuGai(m_usd, r)) {
        // The error text is fetched before the lookup below makes another database call.
        const QString why = m_dm.LastErrorText();
        // Finds out whether the write failed because the log has been signed: a signer's number of
        // 1 or more means yes, and NULL is read as -1. If the lookup itself fails, this stays
        // false and the messages below apply.
        bool signedMeanwhile = false;
        try {
            signedMeanwhile = m_dm.DBExecProc_LookupSingleton(
                                      QStringLiteral("SELECT COALESCE(SHENQIANZHESN, -1) FROM G_MR_A1"
                                                     " WHERE MENZHENJILUSN = :N"),
                                      QStringLiteral("INTEGER"), {{QStringLiteral("N"), sn}})
                                  .asInt64() >= 1;
        } catch (const std::exception &) {
        }
        if (signedMeanwhile)
            errormsg = QStringLiteral("该门诊日志已被审签,不能再修改存盘。你录入的内容仍保留在窗口中。");
        else if (why == m_usd.NoPermitWarning(Right::OtherLogDelete)
                 || why == m_usd.NoPermitWarning(Right::LogWriting))
            errormsg = why; // a missing right says which one
        else
            errormsg = QStringLiteral("操作失败!");
        return -1;
    }
    // The log is already stored at this point. A backlog entry is added only if none with this
    // number and kind exists, so pushing the same log twice leaves one entry.
    if (push) {
        const QString lx = DaiBanLeiXing(f.zhongYi);
        // Starting from 0 means that a count which fails leads to a push and not to a missing
        // entry.
        qint64 existing = 0;
        try {
            existing = m_dm.DBExecProc_LookupSingleton(
                               QStringLiteral("SELECT COUNT(*) FROM G_DAIBAN_A1 WHERE GUANLIANDANJUHAO = :N"
                                              " AND LEIXING = :LX"),
                               QStringLiteral("INTEGER"), {{QStringLiteral("N"), sn}, {QStringLiteral("LX"), lx}})
                           .asInt64();
        } catch (const std::exception &) {
        }
        if (existing <= 0) {
            // The summary puts name, sex and complaint on one line, so the entry can be recognised
            // without opening the log.
            const QString zhaiyao = QStringLiteral("姓名:") + pd.aac003.asString().trimmed() + QStringLiteral("  ") +
                                    QStringLiteral("性别:") + pd.xb.asString().trimmed() + QStringLiteral("  ") +
                                    QStringLiteral("【主诉】:") + f.zhuSu.trimmed();
            m_dm.DaiBan_TuiSong(sn, m_usd.UserSN, m_usd.UserSN, lx, zhaiyao, QString());
        }
    }
    return sn;
}

// Returns the preset texts of one subject: the user's own, whether shared or not, and those that
// others share.
fb::DataSet TMenZhenRiZhiShuXieGuiZe::YuShe(const QString &kemu)
{
    return m_dm.Query(QStringLiteral("SELECT LIUSHUISN, USERSN, GONGXIANG, JSM, DALEI, ZHONGLEI, XIAOLEI, R_GUID,"
                                     " R_LASTMODIFYTIME, DINGZHIKEMU, NEIRONG FROM G_GERENDINGZHI_A1"
                                     " WHERE (GONGXIANG OR USERSN = :SQLUSERSN) AND DINGZHIKEMU = :SQLDINGZHIKEMU"
                                     " ORDER BY DALEI DESC, ZHONGLEI DESC, XIAOLEI DESC"),
                      {{QStringLiteral("SQLUSERSN"), m_usd.UserSN}, {QStringLiteral("SQLDINGZHIKEMU"), kemu}});
}

// Offers the user's own templates and the shared ones of one kind. FromRow reads these columns by
// name and treats an absent one as empty, so a column dropped here would blank its field without
// any error.
fb::DataSet TMenZhenRiZhiShuXieGuiZe::MuBan(bool zhongYi)
{
    return m_dm.Query(QStringLiteral("SELECT LIUSHUISN, R_GUID, R_LASTMODIFYTIME, USERSN, GONGXIANG, SHIFOUZHONGYI,"
                                     " DALEI, ZHONGLEI, XIAOLEI, ZHUSHU, BINGSHI, TIGEJIANCHA, FUZHUJIANCHA,"
                                     " BIANZHENGFENXI, MENZHENZHENDUAN, MENZHENCHULI, MENZHENYIZHU, MINGCHENG"
                                     " FROM G_GERENDINGZHI_A3 WHERE (USERSN = :SQLUSERSN OR GONGXIANG)"
                                     " AND SHIFOUZHONGYI = :ZY ORDER BY DALEI, ZHONGLEI, XIAOLEI, MINGCHENG"),
                      {{QStringLiteral("SQLUSERSN"), m_usd.UserSN}, {QStringLiteral("ZY"), zhongYi}});
}

// Searches the list the user may see instead of asking for the number directly. A colleague's
// private template or one of the other kind is therefore not found, and the form stays unchanged.
// A match replaces the text fields even where the template is empty, while dates and vital signs
// stay.
bool TMenZhenRiZhiShuXieGuiZe::TaoYongMuBan(qint64 n, TMenZhenRiZhiBiaoDan &f)
{
    const fb::DataSet t = MuBan(f.zhongYi);
    for (int i = 0; i < t.rowCount(); ++i) {
        if (t.value(i, QStringLiteral("LIUSHUISN")).toLongLong() != n)
            continue;
        const TMenZhenRiZhiHang h = TMenZhenRiZhiHang::FromRow(t, i);
        f.zhuSu = h.ZHUSHU.trimmed();
        f.bingShi = QuWeiKongGe(h.BINGSHI);
        f.tiGeJianCha = QuWeiKongGe(h.TIGEJIANCHA);
        f.fuZhuJianCha = QuWeiKongGe(h.FUZHUJIANCHA);
        // The analysis is touched only in the Chinese-medicine form, which is the one that stores
        // it.
        if (f.zhongYi)
            f.bianZhengFenXi = QuWeiKongGe(h.BIANZHENGFENXI);
        f.menZhenZhenDuan = QuWeiKongGe(h.MENZHENZHENDUAN);
        f.menZhenChuLi = QuWeiKongGe(h.MENZHENCHULI);
        f.menZhenYiZhu = h.MENZHENYIZHU.trimmed();
        return true;
    }
    return false;
}

// Stores the form's texts as a new template; the patient, the dates and the vital signs are left
// out.
bool TMenZhenRiZhiShuXieGuiZe::ShouCangMuBan(const TMenZhenRiZhiBiaoDan &f, const QString &mingcheng,
                                             const QString &dalei, QString &errormsg, qint64 *liushuisn)
{
    errormsg.clear();
    // Checked before a number is drawn, so a missing name costs none.
    if (mingcheng.trimmed().isEmpty()) {
        errormsg = QStringLiteral("必须给模板命名,才能收藏保存");
        return false;
    }
    _MenZhenRiZhiMuBanRec t;
    try {
        t.LIUSHUISN = m_dm.DBExecProc_GetSequenceValue(QStringLiteral("SEQ_KB02"));
    } catch (const std::exception &e) {
        errormsg = TMyDataModule::UserErrorText(e);
        return false;
    }
    t.USERSN = m_usd.UserSN;
    // A new template starts private, and MuBan then offers it to its owner only.
    t.GONGXIANG = false;
    t.SHIFOUZHONGYI = f.zhongYi;
    t.DALEI = dalei.trimmed();
    t.ZHUSU = f.zhuSu.trimmed();
    t.BINGSHI = QuWeiKongGe(f.bingShi);
    t.TIGEJIANCHA = QuWeiKongGe(f.tiGeJianCha);
    t.FUZHUJIANCHA = QuWeiKongGe(f.fuZhuJianCha);
    t.BIANZHENGFENXI = f.zhongYi ? QuWeiKongGe(f.bianZhengFenXi) : QString();
    t.MENZHENZHENDUAN = QuWeiKongGe(f.menZhenZhenDuan);
    t.MENZHENCHULI = QuWeiKongGe(f.menZhenChuLi);
    t.MENZHENYIZHU = f.menZhenYiZhu.trimmed();
    t.MINGCHENG = mingcheng.trimmed();
    if (!m_dm.MenZhenRiZhiMuBan_ZengJia(m_usd, t)) {
        errormsg = QStringLiteral("操作失败!");
        return false;
    }
    // Written only after success, so on a failure the caller's variable keeps its old value.
    if (liushuisn)
        *liushuisn = t.LIUSHUISN;
    return true;
}
