/*
 * Builds, signs, sends and reads the messages of the insurance gateway. A request text starts from
 * GouZaoBaoWenTou, gets its input part and goes through Call_InterfaceService or its file variant,
 * which run QianDaoHouFaSong and then post. post checks the request, adds the gateway signature
 * headers, waits for the HTTPS answer, logs the exchange and returns 0, NotSent or NoAnswer.
 * Answers are read by JieXiShuChu, which takes the common head first and the transaction's own
 * part only on infcode 0. Timeout, notice, user, running flag and institution cache are file-wide,
 * so THuNanYB objects share them.
 */
#include "UYBJK_HuNan.h"

#include "insurance/UGlobal_CnSM234.h"
#include "UYBJK_HttpsPost.h"
#include "UYBJK_JieXi.h"
#include "core/UIniCfgDataModule.h"
#include "data/UMainDataModule.h"

#include <QFile>
#include <QMessageAuthenticationCode>
#include <QSslConfiguration>
#include <QSslCertificate>
#include <QUrl>

namespace {

int g_timeoutMs = THuNanYB::DefaultTimeoutMs;
// Not owned: nothing here deletes it, so it must stay alive until another pointer or null is set.
TYiBaoDengDaiTiShi *g_notice = nullptr;
// Set while post waits. The wait runs an event loop, so a timer there could otherwise start a
// second exchange inside the first.
bool g_callRunning = false;
QString g_userName;
QString g_userId;
QString g_jiGouDianHua;
// Written by QianMingBaoWenTou and read by refusalBeforeSending: it belongs to the latest signing,
// whichever request that was for.
QString g_lastSignError;

// institution cache of HuoQuDingDianJiGouXinXi
QString g_uscc;
// This one also marks the cache as filled; while it is empty the gateway is asked.
QString g_fixmedinsType;
QString g_hospLv;

// The integer of infcode: a JSON number or a string holding an integer.
int integerOf(const TYbJson &v, const QString &name)
{
    bool ok = false;
    int n = 0;
    // Both 0 and "0" give 0, while "12a", true or null end in the exception that JieXiBaoWenTou
    // turns into an error text.
    if (v.isNumber() || v.isString())
        n = v.textForm().trimmed().toInt(&ok);
    if (!ok)
        throw TYbJsonError(QStringLiteral("节点 %1 的值 %2 无法转换为整数").arg(name, v.textForm()));
    return n;
}

} // namespace

void THuNanYB::SheZhiChaoShiHaoMiao(int ms)
{
    g_timeoutMs = ms > 0 ? ms : DefaultTimeoutMs;
}

int THuNanYB::ChaoShiHaoMiao()
{
    return g_timeoutMs;
}

void THuNanYB::SheZhiDengDaiTiShi(TYiBaoDengDaiTiShi *notice)
{
    g_notice = notice;
}

void THuNanYB::SheZhiDengLuYongHu(const QString &userName, const QString &jiGouDianHua, const QString &userId)
{
    g_userName = userName;
    g_jiGouDianHua = jiGouDianHua;
    g_userId = userId;
}

QString THuNanYB::DengLuYongHuBianHao()
{
    return g_userId;
}

QString THuNanYB::DengLuYongHuMing()
{
    return g_userName;
}

QString THuNanYB::DengLuJiGouDianHua()
{
    return g_jiGouDianHua;
}

// The cache is not keyed by institution code, so after a change of that code it has to be emptied,
// or HuoQuDingDianJiGouXinXi keeps answering for the earlier institution.
void THuNanYB::QingKongDingDianJiGouHuanCun()
{
    g_uscc.clear();
    g_fixmedinsType.clear();
    g_hospLv.clear();
}

QString THuNanYB::ChuanShuCuoWuQianZhui()
{
    return QStringLiteral("【HIS】连接医保接口进行操作时发生错误(请检查网络、接口配置是否正常)，错误信息是:\r\n");
}

THuNanYB::THuNanYB()
{
    m_JieKouShiFouKeYong = true;
}

THuNanYB::~THuNanYB()
{
    QString ignored;
    JieKou_FanChuShiHua(ignored);
}

// ---- configuration

void THuNanYB::JiaZaiJieKouPeiZhi()
{
    // The base class loads first, then the workstation's values are put over the same record.
    // Without a local settings store these fields become empty.
    TYiBaoJiXianBan::JiaZaiJieKouPeiZhi();
    _Rec_JieKouPeiZhi &c = PeiZhi();
    auto local = [](int key) {
        return IniCfgDataModule ? IniCfgDataModule->ReadParamEntryString(key).asString() : QString();
    };
    using namespace YBJK_BenDiPeiZhi;
    c.HuNan_AK = local(AK);
    c.HuNan_SK = local(SK);
    c.HuNan_GateWay_API_VERSION = local(ApiVersion);
    c.HuNan_DuKA_DLLFullPathName = local(DuKaDll);
    c.HuNan_DuKA_ChuShiHuaDongTaiKuDiZhi = local(DuKaChuShiHuaDiZhi);
    c.HuNan_DuKA_ShiYongDiQu = local(DuKaShiYongDiQu);
    c.HuNan_DuKA_DianZiPingZhengJieMa = local(DianZiPingZhengJieMa);
    c.HuNan_GateWay_CAFile = local(GateWayCAFile);
}

void THuNanYB::BaoCunJieKouKuoZhanPeiZhi()
{
    // Without a local settings store only this part is skipped; the base class still saves its
    // own.
    if (IniCfgDataModule) {
        const _Rec_JieKouPeiZhi &c = PeiZhi();
        using namespace YBJK_BenDiPeiZhi;
        IniCfgDataModule->WriteParamEntryString(AK, c.HuNan_AK);
        IniCfgDataModule->WriteParamEntryString(SK, c.HuNan_SK);
        IniCfgDataModule->WriteParamEntryString(ApiVersion, c.HuNan_GateWay_API_VERSION);
        IniCfgDataModule->WriteParamEntryString(DuKaDll, c.HuNan_DuKA_DLLFullPathName);
        IniCfgDataModule->WriteParamEntryString(DuKaChuShiHuaDiZhi, c.HuNan_DuKA_ChuShiHuaDongTaiKuDiZhi);
        IniCfgDataModule->WriteParamEntryString(DuKaShiYongDiQu, c.HuNan_DuKA_ShiYongDiQu);
        IniCfgDataModule->WriteParamEntryString(DianZiPingZhengJieMa, c.HuNan_DuKA_DianZiPingZhengJieMa);
        IniCfgDataModule->WriteParamEntryString(GateWayCAFile, c.HuNan_GateWay_CAFile);
    }
    TYiBaoJiXianBan::BaoCunJieKouKuoZhanPeiZhi();
}

int THuNanYB::JieKou_ChuShiHua(QString &errormsg)
{
    errormsg.clear();
    m_JieKouShiFouKeYong = true;
    return 0;
}

int THuNanYB::JieKou_FanChuShiHua(QString &errormsg)
{
    errormsg.clear();
    m_JieKouShiFouKeYong = false;
    return 0;
}

namespace {
QString valuesOf(const QList<_Rec_ZiDianBiao> &list)
{
    QStringList values;
    for (const _Rec_ZiDianBiao &e : list)
        values.append(e.f_value);
    return values.join(u'|');
}
} // namespace

QString THuNanYB::HuoQuMenZhenJiuZhenKeXuanXianZhong()
{
    return valuesOf(HuoQuYiBaoZiDianLieBiao(QStringLiteral("insutype"), true));
}

QString THuNanYB::HuoQuMenZhenQingSuanKeXuanLeiBie()
{
    return valuesOf(HuoQuYiBaoZiDianLieBiao(QStringLiteral("clr_type"), true));
}

QString THuNanYB::HuoQuMenZhenJiuZhenKeXuanYiLiaoLeiBie()
{
    const fb::DataSet ds = MyDataModule()->Query(QStringLiteral("SELECT F_VALUE FROM G_BA02_USED_med_type ORDER BY F_VALUE"));
    QStringList values;
    for (int r = 0; r < ds.rowCount(); ++r)
        values.append(ds.value(r, 0).toString().trimmed());
    return values.join(u'|');
}

QString THuNanYB::HuoQu5206KeXuanRenYuanLeiJi()
{
    return QStringLiteral("F0000|D310201|D310230|D310102_BIZ11|D390101|D390101_BIZ11|D390101_BIZ14|D390101_BIZ1401|"
                          "D390101_BIZ1402|D390101_BIZ1403|D390101_BIZ9901|D390101_BIZ9911|D390101_TRE110_1|D390501|"
                          "F1100|F1400");
}

// Answers from the cache, or asks the gateway with transaction 1201 and keeps the first entry. On
// failure the three texts stay empty and nothing is cached, so the next call asks again.
bool THuNanYB::HuoQuDingDianJiGouXinXi(QString &uscc, QString &fixmedins_type, QString &hosp_lv)
{
    uscc.clear();
    fixmedins_type.clear();
    hosp_lv.clear();
    if (!g_fixmedinsType.isEmpty()) {
        uscc = g_uscc;
        fixmedins_type = g_fixmedinsType;
        hosp_lv = g_hospLv;
        return true;
    }
    const _Rec_JieKouPeiZhi &c = PeiZhi();
    // One database server time goes into both Create_msgid and inf_time, so the two rest on the
    // same moment.
    const QDateTime t = MyDataModule()->DBExecProc_GetDBServerDateTime();
    const QString msgid = Create_msgid(false, t);
    const QString request = JSON_1201_InputMakeString(QStringLiteral("1"), QString(), c.YBJK_JIGOUBIANMA, msgid,
                                                      c.YBJK_JIUYIDIYIBAOQUHUA, _DateTimeToStr_1(t));
    QString answer, error;
    if (Call_InterfaceService(request, answer, error) != 0)
        return false;
    _Rec_Output_Head head;
    QList<_Rec_1201_Out_item> list;
    // A zero return code says only that an answer came; infcode tells whether the gateway accepted
    // the request.
    if (!JSON_1201_OutputToRec(answer, head, list, error) || head.infcode != 0 || list.isEmpty())
        return false;
    g_uscc = uscc = list.first().uscc;
    g_fixmedinsType = fixmedins_type = list.first().fixmedins_type;
    g_hospLv = hosp_lv = list.first().hosp_lv;
    return true;
}

// ---- transport

QString THuNanYB::JieKouDiZhi(const QString &base, const QString &infno)
{
    // A closing slash on the base makes no difference: a base ending in "/api" or "/api/" with
    // 1201 gives an address ending in "/api/1201".
    const QString a = base.trimmed();
    return a.endsWith(u'/') ? a + infno : a + u'/' + infno;
}

QString THuNanYB::HuoQuHaoMiaoShiJianChuo(const QDateTime &at)
{
    return QString::number(at.toMSecsSinceEpoch());
}

// The signature covers these exact bytes, so names, order and separators must stay. With key k,
// infno 1201, version 1.0 and timestamp 1000 the text is
// _api_access_key=k&_api_name=1201&_api_timestamp=1000&_api_version=1.0.
QString THuNanYB::WangGuanQianMingWenBen(const QString &ak, const QString &infno, const QString &version,
                                         const QString &timestamp)
{
    return QStringLiteral("_api_access_key=") + ak + QStringLiteral("&_api_name=") + infno
        + QStringLiteral("&_api_timestamp=") + timestamp + QStringLiteral("&_api_version=") + version;
}

QString THuNanYB::WangGuanQianMing(const QString &ak, const QString &sk, const QString &infno, const QString &version,
                                   const QString &timestamp)
{
    const QString text = WangGuanQianMingWenBen(ak, infno, version, timestamp);
    return QString::fromLatin1(
        QMessageAuthenticationCode::hash(text.toUtf8(), sk.toUtf8(), QCryptographicHash::Sha1).toBase64());
}

QList<QPair<QByteArray, QByteArray>> THuNanYB::WangGuanQingQiuTou(const QString &ak, const QString &sk,
                                                                 const QString &infno, const QString &version,
                                                                 const QString &timestamp)
{
    // The values sent must be the ones signed, hence one timestamp for both header and signature.
    return {{"_api_name", infno.toUtf8()},
            {"_api_version", version.toUtf8()},
            {"_api_timestamp", timestamp.toUtf8()},
            {"_api_access_key", ak.toUtf8()},
            {"_api_signature", WangGuanQianMing(ak, sk, infno, version, timestamp).toUtf8()}};
}

QList<QPair<QByteArray, QByteArray>> THuNanYB::SheZhiWangGuanQianMing(const QString &infno)
{
    const _Rec_JieKouPeiZhi &c = PeiZhi();
    return WangGuanQingQiuTou(c.HuNan_AK, c.HuNan_SK, infno, c.HuNan_GateWay_API_VERSION, HuoQuHaoMiaoShiJianChuo());
}

// Returns NotSent when QianDaoHouFaSong refuses, otherwise the result of post. That step works on
// a copy of the request, so the caller's text stays as it was.
int THuNanYB::Call_InterfaceService(const QString &json_str_jysr, QString &json_str_jysc, QString &errormsg)
{
    json_str_jysc.clear();
    errormsg.clear();
    QString request = json_str_jysr;
    if (!QianDaoHouFaSong(request, errormsg))
        return NotSent;
    return FaSongJiaoYi(request, json_str_jysc, errormsg);
}

int THuNanYB::Call_InterfaceService9102(const QString &json_str_jysr, QByteArray &ms, QString &errormsg)
{
    errormsg.clear();
    QString request = json_str_jysr;
    if (!QianDaoHouFaSong(request, errormsg))
        return NotSent;
    return XiaZaiWenJianLiu(request, ms, errormsg);
}

int THuNanYB::FaSongJiaoYi(const QString &request, QString &answer, QString &errormsg)
{
    QByteArray body;
    const int rc = post(request, false, body, errormsg);
    answer = rc == 0 ? QString::fromUtf8(body) : QString();
    return rc;
}

// The same exchange as FaSongJiaoYi, but the raw bytes are kept, since decoding as UTF-8 would
// damage a file.
int THuNanYB::XiaZaiWenJianLiu(const QString &request, QByteArray &ms, QString &errormsg)
{
    ms.clear();
    return post(request, true, ms, errormsg);
}

namespace {

// Checks made before anything leaves the workstation; the text says what is wrong.
QString refusalBeforeSending(const QString &request, const QUrl &url)
{
    // Plain http is refused too, as the request and the access key would travel unencrypted.
    if (url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0 || url.host().isEmpty())
        return QStringLiteral("医保接口地址不是有效的 https 地址(%1)，请在医保接口参数中改正").arg(url.toString());
    const auto json = TYbJson::parse(request);
    if (json) {
        const TYbJson *signtype = json->find(QStringLiteral("signtype"));
        const TYbJson *cainfo = json->find(QStringLiteral("cainfo"));
        // QianMingBaoWenTou marks the head SM2 even when signing failed, so SM2 with an empty
        // cainfo is the sign of that failure. A head marked SM3 passes without a signature.
        if (signtype && signtype->textForm() == QLatin1String("SM2") && (!cainfo || cainfo->textForm().isEmpty()))
            return QStringLiteral("报文头SM2签名失败，交易未发送：%1")
                .arg(g_lastSignError.isEmpty() ? QStringLiteral("签名为空") : g_lastSignError);
    }
    return QString();
}

// Accepts TLS 1.2 and later and demands a valid peer certificate. A configured PEM file adds its
// authorities to the default ones; if nothing can be read from it, only the defaults remain and a
// gateway under a private authority fails the handshake.
QSslConfiguration tlsConfiguration(const QString &caFile)
{
    QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
    conf.setProtocol(QSsl::TlsV1_2OrLater);
    conf.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (!caFile.trimmed().isEmpty()) {
        QList<QSslCertificate> cas = conf.caCertificates();
        cas += QSslCertificate::fromPath(caFile.trimmed(), QSsl::Pem);
        conf.setCaCertificates(cas);
    }
    return conf;
}

} // namespace

// Carries out one exchange for messages and files alike. The result tells the caller what may be
// repeated: NotSent means that this request was not sent, NoAnswer that it may have reached the
// gateway, and 0 that a 2xx status came with the answer in body.
int THuNanYB::post(const QString &request, bool file, QByteArray &body, QString &errormsg)
{
    const _Rec_JieKouPeiZhi &c = PeiZhi();
    QString infno, msgid;
    // infno is needed for the address and both for the log. A missing node leaves its text empty,
    // and an infno already read is kept when msgid is missing.
    if (const auto json = TYbJson::parse(request)) {
        try {
            infno = HuoQuJieDian(&*json, QStringLiteral("infno")).textForm();
            msgid = HuoQuJieDian(&*json, QStringLiteral("msgid")).textForm();
        } catch (const TYbJsonError &) {
        }
    }
    if (g_callRunning) {
        // nothing is sent: the running call's answer must not be mixed with this one
        errormsg = ChuanShuCuoWuQianZhui() + QStringLiteral("另一笔医保接口交易正在进行，请稍后再试");
        return NotSent;
    }
    const QUrl url(JieKouDiZhi(c.YBJK_JIEKOUDIZHI, infno));
    QString failure = refusalBeforeSending(request, url);
    const bool sent = failure.isEmpty();
    if (sent) {
        g_callRunning = true;
        QList<QPair<QByteArray, QByteArray>> headers = SheZhiWangGuanQianMing(infno);
        headers += QList<QPair<QByteArray, QByteArray>>{
            {"Connection", "Keep-Alive"},
            {"User-Agent", "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; SV1; Maxthon)"},
            {"Accept", file ? "application/octet-stream" : "application/json;charset=UTF-8"},
            {"Content-Type", "application/json;charset=UTF-8"},
            {"Accept-Charset", "UTF-8"},
            {"Accept-Encoding", "UTF-8"},
            {"Accept-Language", "UTF-8"}};
        // KaiShi and JieShu frame the wait; post has no return between them, so each start gets
        // its end.
        if (g_notice)
            g_notice->KaiShi(infno);
        const TYbHttpsDaAn a = YbHttpsPost(url, headers, request.toUtf8(), tlsConfiguration(c.HuNan_GateWay_CAFile),
                                           g_timeoutMs, file ? YbHttpsMaxFileBytes : YbHttpsMaxAnswerBytes);
        if (g_notice)
            g_notice->JieShu();
        // Cleared for failures too, since YbHttpsPost reports them in its result; if it stayed
        // set, every later exchange would be refused.
        g_callRunning = false;
        if (!a.ok)
            failure = a.error;
        else if (a.status >= 300 && a.status < 400)
            // a redirect is never followed: the request must reach only the configured gateway
            failure = QStringLiteral("医保接口返回HTTP状态 %1，未跟随转向 %2")
                          .arg(a.status)
                          .arg(QString::fromUtf8(a.header("Location")));
        else if (a.status >= 400 || a.status < 200)
            failure = QStringLiteral("医保接口返回HTTP状态 %1 %2").arg(a.status).arg(QString::fromUtf8(a.reason));
        else
            body = a.body;
    }
    if (!failure.isEmpty()) {
        errormsg = ChuanShuCuoWuQianZhui() + failure;
        body.clear();
    }
    // Requests refused by the checks above are logged too. A successful download is logged as OK
    // instead of its bytes, and long texts are cut by RiZhiZhaiLu.
    MyDataModule()->YBJK_JiLuRiZhi(
        infno, msgid, RiZhiZhaiLu(RiZhiWenBen(request)),
        RiZhiZhaiLu(failure.isEmpty() ? (file ? QStringLiteral("OK") : QString::fromUtf8(body)) : errormsg));
    // For example status 200 gives 0, a non-https address gives NotSent, and a timeout or status
    // 500 gives NoAnswer.
    return failure.isEmpty() ? 0 : sent ? NoAnswer : NotSent;
}

// The limit holds for the kept part; the note with the full length comes on top, so a cut text can
// be longer than RiZhiZuiDaZiFu.
QString THuNanYB::RiZhiZhaiLu(const QString &text)
{
    if (text.size() <= RiZhiZuiDaZiFu)
        return text;
    return text.left(RiZhiZuiDaZiFu)
        + QStringLiteral("\r\n……(共%1个字符，日志只保留前%2个字符)").arg(text.size()).arg(RiZhiZuiDaZiFu);
}

// ---- envelope

TYbJson THuNanYB::GouZaoBaoWenTou(const QString &infno, const QString &msgid, const QString &insuplc_admdvs,
                                  const QString &inf_time)
{
    const _Rec_JieKouPeiZhi &c = PeiZhi();
    TYbJson h = TYbJson::object();
    h.add(QStringLiteral("infno"), infno);
    h.add(QStringLiteral("msgid"), msgid);
    h.add(QStringLiteral("mdtrtarea_admvs"), c.YBJK_JIUYIDIYIBAOQUHUA);
    h.add(QStringLiteral("insuplc_admdvs"), insuplc_admdvs);
    h.add(QStringLiteral("recer_sys_code"), c.YBJK_JIESHOUFANGXITONGDAIMA);
    h.add(QStringLiteral("dev_no"), QString());
    h.add(QStringLiteral("dev_safe_info"), QString());
    h.add(QStringLiteral("cainfo"), QString());
    h.add(QStringLiteral("signtype"), QStringLiteral("SM3"));
    h.add(QStringLiteral("infver"), c.YBJK_JIEKOUBANBENHAO);
    h.add(QStringLiteral("opter_type"), QStringLiteral("1"));
    h.add(QStringLiteral("opter"), c.YBJK_YIBAOJINGBANRENBIANHAO);
    h.add(QStringLiteral("opter_name"), c.YBJK_YIBAOJINGBANRENXINGMING);
    h.add(QStringLiteral("inf_time"), inf_time);
    h.add(QStringLiteral("fixmedins_code"), c.YBJK_JIGOUBIANMA);
    h.add(QStringLiteral("fixmedins_name"), c.YBJK_DINGDIANJIGOUMINGCHENG);
    h.add(QStringLiteral("sign_no"), DangQian_sign_no());
    // Last, because the signature covers the fields added above; the 9101 and 9102 builders add
    // input only afterwards, and a head field changed later would no longer match the signature.
    QianMingBaoWenTou(h);
    return h;
}

// Signs the head in place. Without valid SM2 settings it stays SM3 with an empty cainfo, which
// refusalBeforeSending lets through.
void THuNanYB::QianMingBaoWenTou(TYbJson &h)
{
    const _Rec_JieKouPeiZhi &c = PeiZhi();
    if (!c.YBJK_SM2_VALID)
        return;
    // signed while signtype says SM3 and cainfo is empty (the request's "input" is not
    // signed); an empty signature stops the call before sending
    h.set(QStringLiteral("cainfo"), TYbJson::string(QString()));
    h.set(QStringLiteral("signtype"), TYbJson::string(QStringLiteral("SM3")));
    QString signature;
    g_lastSignError.clear();
    if (!SM2_QianMing(c.YBJK_SM2_USERID, BaoWenTouQianMingWenBen(h, false).toUtf8(), c.YBJK_SM2_PRIVATEKEY_HEX,
                      c.YBJK_SM2_PUBLICKEY_HEX, signature, &g_lastSignError))
        signature.clear();
    h.set(QStringLiteral("cainfo"), TYbJson::string(signature));
    h.set(QStringLiteral("signtype"), TYbJson::string(QStringLiteral("SM2")));
}

QString THuNanYB::JieXiShiBaiWenBen(const QString &infno, const QString &why, const QString &answer)
{
    // The three-text form of arg fills the places in one pass, so a %1 inside the answer is left
    // as it is.
    return QStringLiteral("【HIS】本地解析医保接口 %1 交易返回的JSON失败，错误信息是:\r\n%2\r\n医保接口返回的源JSON如下:\r\n%3")
        .arg(infno, why, answer);
}

// Reads the fields common to the answers. head is written only once they are all read, so after a
// failure the caller's record is unchanged and errormsg holds the reason with the source text.
std::optional<TYbJson> THuNanYB::JieXiBaoWenTou(const QString &infno, const QString &answer, QString &errormsg,
                                                _Rec_Output_Head &head)
{
    errormsg.clear();
    try {
        auto json = TYbJson::parse(answer);
        if (!json)
            throw TYbJsonError(QStringLiteral("无法识别的JSON格式数据"));
        if (!json->isObject())
            throw TYbJsonError(QStringLiteral("医保接口返回的JSON不是对象"));
        _Rec_Output_Head h;
        h.infcode = integerOf(HuoQuJieDian(&*json, QStringLiteral("infcode")), QStringLiteral("infcode"));
        h.inf_refmsgid = ybjk_jiexi::text(*json, "inf_refmsgid");
        h.refmsg_time = _StrToDateTime_1(ybjk_jiexi::text(*json, "refmsg_time"));
        h.respond_time = _StrToDateTime_1(ybjk_jiexi::text(*json, "respond_time"));
        h.err_msg = ybjk_jiexi::text(*json, "err_msg");
        head = h;
        return json;
    } catch (const TYbJsonError &e) {
        errormsg = JieXiShiBaiWenBen(infno, e.text(), answer);
        return std::nullopt;
    }
}

bool THuNanYB::JieXiShuChu(const QString &infno, const QString &json_string, _Rec_Output_Head &head,
                           QString &errormsg, const std::function<void(const TYbJson &answer)> &body)
{
    const auto json = JieXiBaoWenTou(infno, json_string, errormsg, head);
    if (!json)
        return false;
    // True here means only that the answer could be read: with an infcode other than 0 body is not
    // run, and the caller has to check head.infcode.
    if (head.infcode != 0 || !body)
        return true;
    try {
        // A TYbJsonError thrown by the callback becomes an error text here, so callbacks need no
        // handling of their own.
        body(*json);
        return true;
    } catch (const TYbJsonError &e) {
        errormsg = JieXiShiBaiWenBen(infno, e.text(), json_string);
        return false;
    }
}

// ---- file transfer

QString THuNanYB::JSON_9101_InputMakeString(const QString &file_name, const QString &msgid, const QString &inf_time,
                                            const QByteArray &ms_zip)
{
    TYbJson bytes = TYbJson::array();
    // Each byte goes out as a signed number: 0x50 gives 80, 0xFF gives -1. The cast fixes this on
    // platforms where plain char is unsigned.
    for (const char b : ms_zip)
        bytes.append(TYbJson::integer(static_cast<signed char>(b)));
    TYbJson in = TYbJson::object();
    in.add(QStringLiteral("in"), bytes);
    in.add(QStringLiteral("filename"), file_name);
    in.add(QStringLiteral("fixmedins_code"), PeiZhi().YBJK_JIGOUBIANMA);
    TYbJson input = TYbJson::object();
    input.add(QStringLiteral("fsUploadIn"), in);
    TYbJson h = GouZaoBaoWenTou(QStringLiteral("9101"), msgid, QString(), inf_time);
    h.add(QStringLiteral("input"), input);
    return h.toJson();
}

bool THuNanYB::JSON_9101_Output(const QString &json_string, _Rec_Output_Head &_rec_out_head,
                                _Rec_9101Out &_rec9101out, QString &errormsg)
{
    return JieXiShuChu(QStringLiteral("9101"), json_string, _rec_out_head, errormsg, [&](const TYbJson &a) {
        const TYbJson &out = ybjk_jiexi::objectOf(a, "output");
        // The fields are collected in a local record and copied at the end, so an exception on the
        // way leaves _rec9101out unchanged.
        _Rec_9101Out r;
        r.file_qury_no = ybjk_jiexi::text(out, "file_qury_no");
        r.filename = ybjk_jiexi::text(out, "filename");
        r.dld_endtime = ybjk_jiexi::text(out, "dld_endtime");
        _rec9101out = r;
    });
}

QString THuNanYB::JSON_9102_InputMakeString(const QString &file_qury_no, const QString &file_name, const QString &,
                                            const QString &msgid, const QString &inf_time)
{
    TYbJson in = TYbJson::object();
    in.add(QStringLiteral("file_qury_no"), file_qury_no);
    // A blank name is replaced by "plc"; any other is sent as given, without trimming.
    in.add(QStringLiteral("filename"), file_name.trimmed().isEmpty() ? QStringLiteral("plc") : file_name);
    in.add(QStringLiteral("fixmedins_code"), PeiZhi().YBJK_JIGOUBIANMA);
    TYbJson input = TYbJson::object();
    input.add(QStringLiteral("fsDownloadIn"), in);
    TYbJson h = GouZaoBaoWenTou(QStringLiteral("9102"), msgid, QString(), inf_time);
    h.add(QStringLiteral("input"), input);
    return h.toJson();
}
