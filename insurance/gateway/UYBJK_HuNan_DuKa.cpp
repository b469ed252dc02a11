// Card and identity reading: the provincial card reader (social-security card, resident ID
// card) and the national e-voucher library, both vendor libraries loaded once per process.
#include "UYBJK_DuKa.h"
#include "UYBJK_HuNan.h"
#include "UYBJK_JieXi.h"
#include "insurance/UYiBaoDuKaJianQuanDlg.h"

#include "core/UzqkFunPack_Text.h"

namespace {

// Null until DLL_ChuShiHua has both loaded the library and had its Init return 0, so a non-null
// pointer means a reader that is ready to use. The read and password calls test it first and
// report an error when it is null.
std::unique_ptr<TYiBaoDuKaKu> g_duKaKu;
// Filled on the first e-voucher read rather than by DLL_ChuShiHua, so vouchers can be read without
// the card reader being initialised.
std::unique_ptr<TYiBaoDianZiPingZhengKu> g_dianZiPingZhengKu;

QByteArray ansi(const QString &s)
{
    return TzqkFunPack_Text::_StrToAnsiBytes(s);
}

// The text of a zero-terminated ANSI buffer.
QString ansiText(const char *buf)
{
    return TzqkFunPack_Text::_AnsiBytesToStr(QByteArray(buf));
}

QString notAvailable()
{
    return QStringLiteral("读卡器不可用\r\n");
}

// One read of the reader; `sfz` reads the ID card, otherwise the social-security card.
bool readCard(bool sfz, _Rec_DuKaXinXi &rec, QString &errormsg)
{
    // Cleared before any check, so a failed read leaves a blank record and not the previous
    // person's data.
    rec = _Rec_DuKaXinXi();
    errormsg.clear();
    if (!g_duKaKu) {
        errormsg = QStringLiteral("读卡链接库尚未加载!");
        return false;
    }
    // The export is checked before the call, because a loaded library may lack one of the two read
    // functions.
    if (!g_duKaKu->YouDaoChu(sfz ? "ReadSFZ" : "ReadCardBas")) {
        errormsg = sfz ? QStringLiteral("导出动态库的ReadSFZ函数失败!") : QStringLiteral("导出动态库的ReadCardBas函数失败!");
        return false;
    }
    // One byte longer than the size the library is told, which leaves room for the terminator
    // written after the call.
    QByteArray buf1(YBJK_DuKa::BufferSize + 1, '\0');
    QByteArray buf2(YBJK_DuKa::BufferSize + 1, '\0');
    const int rc = sfz ? g_duKaKu->ReadSFZ(buf1.data(), YBJK_DuKa::BufferSize, buf2.data(), YBJK_DuKa::BufferSize)
                       : g_duKaKu->ReadCardBas(buf1.data(), YBJK_DuKa::BufferSize, buf2.data(),
                                               YBJK_DuKa::BufferSize);
    buf1[YBJK_DuKa::BufferSize] = '\0'; // a library that filled the whole buffer still ends here
    const QString text = ansiText(buf1.constData());
    // On a non-zero result the first buffer holds the library's own message instead of card data,
    // so it is passed on as the error.
    if (rc != 0) {
        errormsg = text;
        return false;
    }
    // The two reads use different separators and minimum counts: an ID card needs at least 9 parts
    // split by ^, a social-security card at least 11 split by |. Empty parts count, so eight ^
    // characters already give 9. The check must stay ahead of the field() calls below, which index
    // without testing the range.
    const QStringList f = text.split(sfz ? u'^' : u'|');
    if (f.size() < (sfz ? 9 : 11)) {
        errormsg = (sfz ? QStringLiteral("读身份证失败,返回结果是:\r\n") : QStringLiteral("读社保卡失败,返回结果是:\r\n")) + text;
        return false;
    }
    auto field = [&](int i) { return f.at(i).trimmed(); };
    if (sfz) {
        rec.certNo = field(0);
        rec.psn_name = field(1);
        rec.psn_cert_type = QStringLiteral("01");
        // For an ID card the ID number serves as both the person's certificate and the visit
        // certificate. The visit type tells the sources apart: "02" here, "03" for the
        // social-security card, "01" for the e-voucher.
        rec.mdtrt_cert_no = field(0);
        rec.mdtrt_cert_type = QStringLiteral("02");
    } else {
        rec.cardNo = field(2);
        rec.certNo = field(1);
        rec.psn_name = field(4);
        rec.insuplc_admdvs = field(0);
        rec.card_sn = field(3);
        rec.psn_cert_type = QStringLiteral("01");
        // The card number, part 2, is stored twice: as cardNo and as the visit certificate that
        // goes with type "03".
        rec.mdtrt_cert_no = field(2);
        rec.mdtrt_cert_type = QStringLiteral("03");
    }
    return true;
}

// The password operations: `change` asks for a new password, otherwise checks it.
bool passwordCall(bool change, const QStringList &args, QString &erweima, QString &errormsg)
{
    erweima.clear();
    errormsg.clear();
    if (!g_duKaKu) {
        errormsg = QStringLiteral("读卡链接库尚未加载!");
        return false;
    }
    if (!g_duKaKu->YouDaoChu(change ? "ChangeYBPZPass" : "VerifyYBPZPass")) {
        errormsg = change ? QStringLiteral("导出动态库的ChangeYBPZPass函数失败!")
                          : QStringLiteral("导出动态库的VerifyYBPZPass函数失败!");
        return false;
    }
    QByteArray buf(YBJK_DuKa::BufferSize + 1, '\0');
    const int rc = change ? g_duKaKu->ChangeYBPZPass(ansi(args[0]), ansi(args[1]), ansi(args[2]), ansi(args[3]),
                                                     buf.data(), YBJK_DuKa::BufferSize)
                          : g_duKaKu->VerifyYBPZPass(ansi(args[0]), ansi(args[1]), ansi(args[2]), buf.data(),
                                                     YBJK_DuKa::BufferSize);
    // The library has a single output buffer, and its result code decides the meaning: on 0 the
    // text goes to erweima, otherwise to errormsg. The other string stays empty from the clearing
    // above.
    buf[YBJK_DuKa::BufferSize] = '\0';
    (rc == 0 ? erweima : errormsg) = ansiText(buf.constData());
    return rc == 0;
}

// Keeps the first and last four characters and the length: 12 characters become 4 kept, 4 stars, 4
// kept. With 8 or fewer the two ends would reveal everything, so the whole token becomes stars.
QString maskToken(const QString &token)
{
    const int n = int(token.size());
    return n <= 8 ? QString(n, u'*') : token.left(4) + QString(n - 8, u'*') + token.right(4);
}

// Masks mdtrt_cert_no wherever its object says it is an e-voucher token (type "01").
bool maskTokens(TYbJson &node)
{
    bool changed = false;
    if (node.isObject()) {
        const TYbJson *type = node.find(QStringLiteral("mdtrt_cert_type"));
        TYbJson *no = node.find(QStringLiteral("mdtrt_cert_no"));
        if (type && no && type->textForm().trimmed() == QLatin1String("01") && !no->textForm().isEmpty()) {
            *no = TYbJson::string(maskToken(no->textForm()));
            changed = true;
        }
        // The result is combined with |= so the recursion still runs for later members after one
        // has changed; a short-circuiting || would skip them.
        for (auto &m : node.members())
            changed |= maskTokens(m.second);
    } else if (node.isArray()) {
        // The elements are masked in a separate list, so the array is rebuilt in the same order
        // and put back, but only if one of them changed.
        QList<TYbJson> els = node.elements();
        bool any = false;
        for (TYbJson &e : els)
            any |= maskTokens(e);
        if (any) {
            TYbJson arr = TYbJson::array();
            for (const TYbJson &e : els)
                arr.append(e);
            node = arr;
            changed = true;
        }
    }
    return changed;
}

} // namespace

bool THuNanYB::DLL_ChuShiHua(const QString &chushihuadizhi, const QString &shiyongdiqu, const QString &dll_name,
                             QString &errormsg)
{
    errormsg.clear();
    // Repeated calls succeed at once and ignore their arguments. A new address, region or library
    // name takes effect only after XieZaiDongTaiKu.
    if (g_duKaKu)
        return true;
    QString why;
    auto lib = YBJK_DuKa::JiaZaiQi().JiaZaiDuKaKu(YBJK_DuKa::JueDuiLuJing(dll_name), why);
    if (!lib) {
        errormsg = notAvailable() + QStringLiteral("加载 ") + dll_name + QStringLiteral("  库失败!");
        if (!why.isEmpty())
            errormsg += QStringLiteral("\r\n") + why;
        return false;
    }
    if (!lib->YouDaoChu("Init")) {
        errormsg = QStringLiteral("导出动态库的Init函数失败!");
        return false;
    }
    if (lib->Init(ansi(chushihuadizhi), ansi(shiyongdiqu)) != 0) {
        errormsg = QStringLiteral("动态库的Init初始化函数执行失败,请检查读卡初始化地址参数,读卡使用地区参数是否配置正确!");
        return false;
    }
    // Published only after Init has succeeded. On the earlier returns the local pointer releases
    // the library, and the next call starts again from loading.
    g_duKaKu = std::move(lib);
    return true;
}

bool THuNanYB::DLL_DuShenFenZheng(_Rec_DuKaXinXi &_rec_PersonInfo, QString &errormsg)
{
    return readCard(true, _rec_PersonInfo, errormsg);
}

bool THuNanYB::DLL_DuSheBaoKa(_Rec_DuKaXinXi &_rec_PersonInfo, QString &errormsg)
{
    return readCard(false, _rec_PersonInfo, errormsg);
}

bool THuNanYB::DLL_XiuGaiYiBaoMiMa(const QString &jigoubianhao, const QString &shenfenzhenghao,
                                   const QString &xingming, const QString &quhuadaima, QString &erweima,
                                   QString &errormsg)
{
    return passwordCall(true, {jigoubianhao, shenfenzhenghao, xingming, quhuadaima}, erweima, errormsg);
}

bool THuNanYB::DLL_JiaoYanYiBaoMiMa(const QString &jigoubianhao, const QString &shenfenzhenghao,
                                    const QString &quhuadaima, QString &erweima, QString &errormsg)
{
    return passwordCall(false, {jigoubianhao, shenfenzhenghao, quhuadaima}, erweima, errormsg);
}

bool THuNanYB::DLL_DuYiBaoDianZiPingZheng(_Rec_DuKaXinXi &_rec_PersonInfo, QString &errormsg)
{
    _rec_PersonInfo = _Rec_DuKaXinXi();
    errormsg.clear();
    {
        THuNanYB fresh; // the settings as they are now
        fresh.JiaZaiJieKouPeiZhi();
    }
    _Rec_DZPZ_JieMa d;
    // Taken after the reload above, since the service address and organisation code are passed on
    // from here.
    const _Rec_JieKouPeiZhi &c = PeiZhi();
    if (!TYiBao_GuoJiaDongTaiKu::DLL_JieMaDianZiPingZheng(c.HuNan_DuKA_DianZiPingZhengJieMa, c.YBJK_JIGOUBIANMA, d,
                                                          errormsg))
        return false;
    _rec_PersonInfo.certNo = d.idNo;
    _rec_PersonInfo.psn_name = d.userName;
    _rec_PersonInfo.insuplc_admdvs = d.insuOrg;
    _rec_PersonInfo.psn_cert_type = d.idType;
    // The token becomes the visit certificate with type "01", the combination maskTokens looks for
    // when a request is logged.
    _rec_PersonInfo.mdtrt_cert_no = d.ecToken;
    _rec_PersonInfo.mdtrt_cert_type = QStringLiteral("01");
    return true;
}

bool THuNanYB::JieKou_DuKaJianQuan(const QDateTime &, _Rec_DuKaXinXi *_rec_gerenxinxi, QString &)
{
    TYiBaoDuKaJianQuanDlg dlg;
    // Must come before ShowModal, which blocks until the dialog closes.
    dlg.continueFlowOf(*this);
    const bool ok = dlg.ShowModal() == TYiBaoDuKaJianQuanDlg::mrOk;
    // The caller may pass null. Otherwise the dialog's record is copied whatever the outcome, so
    // the return value has to be checked before using it.
    if (_rec_gerenxinxi)
        *_rec_gerenxinxi = dlg.rec_gerenxinxi;
    return ok;
}

// Afterwards card reads and password calls fail until DLL_ChuShiHua runs again, while the
// e-voucher library is loaded again by its next read.
void THuNanYB::XieZaiDongTaiKu()
{
    g_duKaKu.reset();
    g_dianZiPingZhengKu.reset();
}

QString THuNanYB::RiZhiWenBen(const QString &request)
{
    // The text is written out anew only when a token was masked; otherwise the caller gets the
    // request back exactly as it was, formatting included.
    auto json = TYbJson::parse(request);
    if (!json || !maskTokens(*json))
        return request;
    return json->toJson();
}

// The organisation code is written twice, inside data and at the outer level, so a change to one
// has to be made to both.
QString TYiBao_GuoJiaDongTaiKu::QingQiuWenBen(const QString &orgId, const QString &operatorId,
                                             const QString &operatorName)
{
    TYbJson data = TYbJson::object();
    data.add(QStringLiteral("orgId"), orgId);
    data.add(QStringLiteral("businessType"), QStringLiteral("01101"));
    data.add(QStringLiteral("operatorId"), operatorId);
    data.add(QStringLiteral("operatorName"), operatorName);
    data.add(QStringLiteral("officeId"), QStringLiteral("01"));
    data.add(QStringLiteral("officeName"), QStringLiteral("Clinical"));
    data.add(QStringLiteral("deviceType"), QStringLiteral("1"));
    TYbJson r = TYbJson::object();
    r.add(QStringLiteral("data"), data);
    r.add(QStringLiteral("orgId"), orgId);
    r.add(QStringLiteral("transType"), QStringLiteral("ec.query"));
    return r.toJson();
}

bool TYiBao_GuoJiaDongTaiKu::DLL_JieMaDianZiPingZheng(const QString &zhongtai_url, const QString &orgId,
                                                      _Rec_DZPZ_JieMa &_rec, QString &errormsg)
{
    _rec = _Rec_DZPZ_JieMa();
    errormsg.clear();
    // the vendor's service is told who asks: the operator signed in here, never a stock name
    if (THuNanYB::DengLuYongHuBianHao().isEmpty()) {
        errormsg = QStringLiteral("没有登录的操作员，不能读取医保电子凭证");
        return false;
    }
    // Loaded once and kept for later reads. A failed load leaves the pointer null, so the next
    // read tries again.
    if (!g_dianZiPingZhengKu) {
        QString why;
        g_dianZiPingZhengKu =
            YBJK_DuKa::JiaZaiQi().JiaZaiDianZiPingZhengKu(YBJK_DuKa::DianZiPingZhengKuLuJing(), why);
        if (!g_dianZiPingZhengKu) {
            errormsg = notAvailable() + QStringLiteral("在本软件所在文件夹加载国家医保电子凭证动态库 ")
                + YBJK_DuKa::DianZiPingZhengKuMing() + QStringLiteral("  失败!");
            return false;
        }
    }
    if (!g_dianZiPingZhengKu->YouDaoChu("NationEcTrans")) {
        errormsg = QStringLiteral("导国家医保电子凭证动态库的NationEcTrans函数失败!");
        return false;
    }
    const QString request =
        QingQiuWenBen(orgId, THuNanYB::DengLuYongHuBianHao(), THuNanYB::DengLuYongHuMing());
    QByteArray out(YBJK_DuKa::DianZiPingZhengBufferSize + 1, '\0');
    const QByteArray rc = g_dianZiPingZhengKu->NationEcTrans(zhongtai_url.toUtf8(), request.toUtf8(), out.data());
    out[YBJK_DuKa::DianZiPingZhengBufferSize] = '\0';
    // A null return has no text to show, so it is reported as "-1".
    const QString code = rc.isNull() ? QStringLiteral("-1") : ansiText(rc.constData());
    const QString output = ansiText(out.constData()).trimmed();
    // This only records the message and does not return: whether the read succeeded is decided by
    // the JSON in the output buffer. Later errors are appended with += to keep this line, and
    // errormsg can hold it even when the result is true.
    if (code != QLatin1String("0000"))
        errormsg = QStringLiteral("国家医保电子凭证动态库NationEcTrans函数返回失败，返回值:") + code;
    if (output.isEmpty())
        return false;
    using namespace ybjk_jiexi;
    try {
        const auto json = TYbJson::parse(output);
        if (!json || !json->isObject())
            throw TYbJsonError(QStringLiteral("无法识别的JSON格式数据"));
        const TYbJson &c = HuoQuJieDian(&*json, QStringLiteral("code"));
        bool ok = false;
        // The code may be a JSON number or a string, so 0, "0" and "0000" all count as success.
        const int n = c.textForm().trimmed().toInt(&ok);
        if (!ok || !(c.isNumber() || c.isString()))
            throw TYbJsonError(QStringLiteral("节点 code 的值 %1 不是整数").arg(c.textForm()));
        if (n != 0) {
            errormsg += QStringLiteral("\r\nNationEcTrans函数返回:") + QString::number(n) + QStringLiteral("    message:")
                + text(*json, "message");
            return false;
        }
        const TYbJson &d = objectOf(*json, "data");
        // Filled locally and copied to _rec only once every field has been read, so an exception
        // halfway leaves the caller's record blank.
        _Rec_DZPZ_JieMa r;
        r.userName = text(d, "userName");
        r.idNo = text(d, "idNo");
        r.idType = text(d, "idType");
        r.ecToken = text(d, "ecToken");
        r.insuOrg = text(d, "insuOrg");
        r.authNo = text(d, "authNo");
        r.ecIndexNo = text(d, "ecIndexNo");
        r.gender = text(d, "gender");
        r.birthday = text(d, "birthday");
        r.nationality = text(d, "nationality");
        r.email = text(d, "email");
        _rec = r;
        return true;
    } catch (const TYbJsonError &e) {
        // The raw output is added to the message so that a reply that could not be parsed can
        // still be examined.
        errormsg += QStringLiteral("\r\n解析返回的JSON错误:") + e.text() + QStringLiteral("\r\n") + output;
        return false;
    }
}
