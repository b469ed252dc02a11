// The daily sign-in (9001) and sign-out (9002). The day's number and time live in the
// configuration row, so all workstations of the clinic share one sign-in per day; the process
// keeps the number it sends in every request head.
#include "UYBJK_HuNan.h"
#include "UYBJK_JieXi.h"

#include "core/URightsCatalogue.h"
#include "core/UmyUserSecurityData.h"
#include "data/UMainDataModule.h"

namespace {

// While this is empty, BenJiShiJian falls back to the system clock. It is shared by the whole
// process, so a clock set through SheZhiBenJiShiZhong applies to every THuNanYB object, and
// passing an empty function brings the system clock back.
std::function<QDateTime()> g_clock;

QString withReason(const QString &prefix, const std::exception &e)
{
    return prefix + TMyDataModule::UserErrorText(e);
}

} // namespace

void THuNanYB::SheZhiBenJiShiZhong(std::function<QDateTime()> clock)
{
    g_clock = std::move(clock);
}

QDateTime THuNanYB::BenJiShiJian()
{
    return g_clock ? g_clock() : QDateTime::currentDateTime();
}

QString THuNanYB::JSON_9001_InputMakeString(const QString &msgid, const QString &insuplc_admdvs,
                                            const QString &inf_time)
{
    const _Rec_JieKouPeiZhi &c = PeiZhi();
    TYbJson in = TYbJson::object();
    // The operator number, like the addresses, comes from the configuration and not from the user
    // who signs in, so that user does not appear in this body.
    in.add(QStringLiteral("opter_no"), c.YBJK_YIBAOJINGBANRENBIANHAO);
    in.add(QStringLiteral("mac"), c.YBJK_BIND_MACADDR);
    in.add(QStringLiteral("ip"), c.YBJK_BIND_IPADDR);
    TYbJson input = TYbJson::object();
    input.add(QStringLiteral("signIn"), in);
    TYbJson h = GouZaoBaoWenTou(QStringLiteral("9001"), msgid, insuplc_admdvs, inf_time);
    h.add(QStringLiteral("input"), input);
    return h.toJson();
}

bool THuNanYB::JSON_9001_Output(const QString &json_string, _Rec_Output_Head &_rec_out_head, QDateTime &sign_time,
                                QString &sign_no, QString &errormsg)
{
    using namespace ybjk_jiexi;
    return JieXiShuChu(QStringLiteral("9001"), json_string, _rec_out_head, errormsg, [&](const TYbJson &a) {
        const TYbJson &out = objectOf(objectOf(a, "output"), "signinoutb");
        const QDateTime t = dateTime(out, "sign_time");
        sign_no = text(out, "sign_no");
        sign_time = t;
    });
}

QString THuNanYB::JSON_9002_InputMakeString(const QString &msgid, const QString &insuplc_admdvs,
                                            const QString &inf_time)
{
    TYbJson out = TYbJson::object();
    // The number is read from the process at the moment of building, so the request must be made
    // before JieKou_QianTui clears it.
    out.add(QStringLiteral("sign_no"), DangQian_sign_no());
    out.add(QStringLiteral("opter_no"), PeiZhi().YBJK_YIBAOJINGBANRENBIANHAO);
    TYbJson input = TYbJson::object();
    input.add(QStringLiteral("signOut"), out);
    TYbJson h = GouZaoBaoWenTou(QStringLiteral("9002"), msgid, insuplc_admdvs, inf_time);
    h.add(QStringLiteral("input"), input);
    return h.toJson();
}

bool THuNanYB::JSON_9002_Output(const QString &json_string, _Rec_Output_Head &_rec_out_head, QDateTime &sign_time,
                                QString &errormsg)
{
    using namespace ybjk_jiexi;
    return JieXiShuChu(QStringLiteral("9002"), json_string, _rec_out_head, errormsg, [&](const TYbJson &a) {
        sign_time = dateTime(objectOf(objectOf(a, "output"), "signoutoutb"), "sign_time");
    });
}

// Besides answering the question, this reloads the process's number and time from the database.
// That is how a sign-in made at another workstation is picked up, and why the check has to run
// before the number is used.
bool THuNanYB::JieKou_ShiFouXuYaoQianDao()
{
    TMyDataModule *dm = MyDataModule();
    const fb::DataSet ds = dm->Query(QStringLiteral(
        "SELECT YBJK_LAST_SIGN_NO, YBJK_LAST_SIGN_TIME FROM G_AC01_A2 ORDER BY LIUSHUISN FETCH FIRST 1 ROWS ONLY"));
    const bool has = ds.rowCount() > 0;
    DangQian_sign_no() = has && !ds.isNull(0, 0) ? ds.value(0, 0).toString().trimmed() : QString();
    DangQian_sign_time() = has && !ds.isNull(0, 1) ? ds.value(0, 1).toDateTime() : QDateTime();
    if (DangQian_sign_no().isEmpty())
        return true;
    // In network mode the database server's clock decides what today is, so workstations with
    // differing clocks agree; otherwise the local clock does.
    const QDateTime today =
        dm->mode() == TMyDataModule::ConnectMode::Network ? dm->DBExecProc_GetDBServerDateTime() : BenJiShiJian();
    // Calendar days are compared, not elapsed hours: a sign-in at 23:50 is stale at 00:10, while
    // one at 00:10 still holds at 23:50. A number stored without a valid time also calls for a new
    // sign-in.
    return !DangQian_sign_time().isValid() || DangQian_sign_time().date() != today.date();
}

// The initialisers save the current operator and right before the body replaces them. Only the
// address of usd is kept, so it must outlive the scope.
THuNanYB::OperatorScope::OperatorScope(THuNanYB &yb, const TmyUserSecurityData &usd, int right)
    : m_yb(yb), m_usd(yb.m_operator), m_right(yb.m_operatorRight)
{
    yb.m_operator = &usd;
    yb.m_operatorRight = right;
}

// This borrows the operator of another object. If that one has none, the null carries over and
// QianDaoHouFaSong will refuse to sign in.
THuNanYB::OperatorScope::OperatorScope(THuNanYB &yb, const THuNanYB &from)
    : m_yb(yb), m_usd(yb.m_operator), m_right(yb.m_operatorRight)
{
    yb.m_operator = from.m_operator;
    yb.m_operatorRight = from.m_operatorRight;
}

// Putting the saved pair back lets scopes nest, provided the inner one ends before the outer one.
THuNanYB::OperatorScope::~OperatorScope()
{
    m_yb.m_operator = m_usd;
    m_yb.m_operatorRight = m_right;
}

bool THuNanYB::JieKou_QianDao(const TmyUserSecurityData &usd, int right, QString &errormsg)
{
    errormsg.clear();
    TMyDataModule *dm = MyDataModule();
    // A positive right lets a flow such as a settlement sign in under the right it already runs
    // with; zero or less falls back to the sign-in right itself.
    if (dm->RefuseWithoutRight(usd, right > 0 ? right : Right::InsuranceSignIn)) {
        errormsg = dm->LastErrorText();
        return false;
    }
    QString request;
    try {
        const QDateTime t = dm->DBExecProc_GetDBServerDateTime();
        // One server time serves both the message number and inf_time, so the two cannot disagree.
        request = JSON_9001_InputMakeString(Create_msgid(false, t), PeiZhi().YBJK_JIUYIDIYIBAOQUHUA,
                                            _DateTimeToStr_1(t));
    } catch (const std::exception &e) {
        errormsg = withReason(QStringLiteral("【HIS】医保签到前读取数据库失败:\r\n"), e);
        return false;
    }
    QString answer;
    if (FaSongJiaoYi(request, answer, errormsg) != 0)
        return false;
    _Rec_Output_Head head;
    QDateTime sign_time;
    QString sign_no;
    if (!JSON_9001_Output(answer, head, sign_time, sign_no, errormsg))
        return false;
    // The answer could be read, but the platform refused. Leaving here keeps the process's
    // previous number and time untouched.
    if (head.infcode != 0) {
        errormsg = QStringLiteral("【医保接口】调用9001签到返回错误，接口返回的错误信息是:\r\n") + head.err_msg;
        return false;
    }
    DangQian_sign_no() = sign_no;
    DangQian_sign_time() = sign_time;
    QianDao_respond_time() = head.respond_time;
    try {
        QianDao_ShuJuKuShiJian() = dm->DBExecProc_GetDBServerDateTime();
    } catch (const std::exception &) {
        // The sign-in already counts at the platform, so failing to read the server time only
        // leaves this value null and does not fail the call.
        QianDao_ShuJuKuShiJian() = QDateTime();
    }
    // the platform accepted the sign-in: the number is used by this process even when it
    // cannot be stored for the other workstations, and the failure is said
    if (!dm->YBJK_BaoCunQianDaoXinXi(usd, right, sign_no, sign_time)) {
        errormsg = QStringLiteral("【HIS】医保签到成功，但签到信息保存到数据库失败:\r\n") + dm->LastErrorText();
        return false;
    }
    return true;
}

bool THuNanYB::JieKou_QianTui(const TmyUserSecurityData &usd, QString &errormsg)
{
    errormsg.clear();
    TMyDataModule *dm = MyDataModule();
    // Signing out has no replacement right: unlike JieKou_QianDao, it always asks for
    // InsuranceSignIn.
    if (dm->RefuseWithoutRight(usd, Right::InsuranceSignIn)) {
        errormsg = dm->LastErrorText();
        return false;
    }
    QString request;
    try {
        const QDateTime t = dm->DBExecProc_GetDBServerDateTime();
        request = JSON_9002_InputMakeString(Create_msgid(false, t), PeiZhi().YBJK_JIUYIDIYIBAOQUHUA,
                                            _DateTimeToStr_1(t));
    } catch (const std::exception &e) {
        errormsg = withReason(QStringLiteral("【HIS】医保签退前读取数据库失败:\r\n"), e);
        return false;
    }
    QString answer;
    if (FaSongJiaoYi(request, answer, errormsg) != 0)
        return false;
    _Rec_Output_Head head;
    QDateTime sign_time;
    if (!JSON_9002_Output(answer, head, sign_time, errormsg))
        return false;
    if (head.infcode != 0) {
        errormsg = QStringLiteral("【医保接口】调用9002签退返回错误，接口返回的错误信息是:\r\n") + head.err_msg;
        return false;
    }
    // The process forgets its number as soon as the platform has accepted the sign-out, before the
    // database is touched, so it is gone here even if clearing the stored row fails.
    DangQian_sign_no().clear();
    DangQian_sign_time() = QDateTime();
    if (!dm->YBJK_QingChuQianDaoXinXi(usd)) {
        errormsg = QStringLiteral("【HIS】医保签退成功，但清除数据库中的签到信息失败:\r\n") + dm->LastErrorText();
        return false;
    }
    return true;
}

QString THuNanYB::NoOperatorSignInRefusal()
{
    return QStringLiteral("【HIS】今天尚未进行医保签到，本次调用不能代为签到，请先在“医保签到签退”中签到");
}

void THuNanYB::JieKou_HuoQuQianDaoXinXi(QString &sign_no, QDateTime &sign_time)
{
    sign_no = DangQian_sign_no();
    sign_time = DangQian_sign_time();
}

// The request arrives fully built, possibly with a number from before today's sign-in. This makes
// sure the day is signed in and then brings the request's sign_no up to date; false means it must
// not be sent, and errormsg says why.
bool THuNanYB::QianDaoHouFaSong(QString &request, QString &errormsg)
{
    try {
        // the flow under way signs in under its own right; a call that names no operator
        // has no right to sign in for the clinic
        if (JieKou_ShiFouXuYaoQianDao()) {
            if (!m_operator) {
                errormsg = NoOperatorSignInRefusal();
                return false;
            }
            if (!JieKou_QianDao(*m_operator, m_operatorRight, errormsg))
                return false;
        }
    } catch (const std::exception &e) {
        errormsg = withReason(QStringLiteral("【HIS】检查医保签到状态失败:\r\n"), e);
        return false;
    }
    auto json = TYbJson::parse(request);
    // Text that is not a JSON object has no head to correct, so it is passed on unchanged.
    if (!json || !json->isObject())
        return true;
    const TYbJson *signNo = json->find(QStringLiteral("sign_no"));
    // With no sign_no in the head, or the right one already there, the request keeps its exact
    // text and is not written out again.
    if (!signNo || signNo->textForm() == DangQian_sign_no())
        return true;
    json->set(QStringLiteral("sign_no"), TYbJson::string(DangQian_sign_no()));
    // This has to follow the new number and come before toJson, so that it works on the head that
    // is really sent. A request built with "A1" after which the sign-in returned "B2" leaves with
    // "B2".
    QianMingBaoWenTou(*json);
    request = json->toJson();
    return true;
}
