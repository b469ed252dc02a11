/*
 * Turns the conditions of a trace-code enquiry into the gateway's 3512 and 3513 transactions. The
 * JianCha functions decide whether the conditions suffice, and a caller runs them first because
 * the ChaXun functions do not repeat the check. ChaXun then takes the server's time, builds the
 * request record with QingQiu and hands ZhiXing two callbacks, one that writes the input text and
 * one that parses the answer into the caller's list.
 */
#include "UYiBaoYiChuanShuZhuiSuMaChaXun.h"

#include "insurance/gateway/UYBJK_HuNan.h"
#include "UYiBaoRenYuanChaXun.h"

namespace TYiBaoZhuiSuMaChaXun {

namespace {
// Zero and negative numbers mean no item: -1 becomes an empty text instead of "-1", while 57
// becomes "57".
QString itemText(qint64 mlsn)
{
    return mlsn > 0 ? QString::number(mlsn) : QString();
}
} // namespace

QString JianCha3512(const TZhuiSuMaTiaoJian &t)
{
    // The test on mlsn matches the one in itemText, so an item that passes here also reaches the
    // request. A code made of blanks counts as missing.
    if (t.mlsn <= 0 && t.med_list_codg.trimmed().isEmpty())
        return QStringLiteral("本机构药品信息、医疗目录编码必须二者选择一个!");
    return QString();
}

QString JianCha3513(const TZhuiSuMaTiaoJian &t)
{
    // A visit id or a certificate number is enough by itself here, even with mlsn at -1 and no
    // catalogue code.
    if (t.mlsn <= 0 && t.med_list_codg.trimmed().isEmpty() && t.mdtrt_id.trimmed().isEmpty() &&
        t.certno.trimmed().isEmpty())
        return QStringLiteral("本机构药品信息、医疗目录编码、就诊ID、人员证件号码中必须四者选择一个!");
    return QString();
}

_Rec_3512_In QingQiu3512(const TZhuiSuMaTiaoJian &t, const QString &fixmedins_code)
{
    _Rec_3512_In r;
    r.fixmedins_code = fixmedins_code;
    r.medins_list_codg = itemText(t.mlsn);
    r.begndate = t.dt1;
    r.enddate = t.dt2;
    r.med_list_codg = t.med_list_codg;
    r.drug_trac_codg = t.drug_trac_codg.trimmed();
    return r;
}

_Rec_3513_In QingQiu3513(const TZhuiSuMaTiaoJian &t, const QString &fixmedins_code)
{
    _Rec_3513_In r;
    r.fixmedins_code = fixmedins_code;
    r.medins_list_codg = itemText(t.mlsn);
    r.begndate = t.dt1;
    r.enddate = t.dt2;
    r.med_list_codg = t.med_list_codg;
    r.mdtrt_id = t.mdtrt_id.trimmed();
    r.certno = t.certno.trimmed();
    r.drug_trac_codg = t.drug_trac_codg.trimmed();
    return r;
}

bool ChaXun3512(THuNanYB &yb, const TZhuiSuMaTiaoJian &t, QList<_Rec_3512_Out> &list, QString &error)
{
    QDateTime dt;
    // Without the server's time nothing is sent, and the caller gets the error text of that step.
    if (!TYiBaoChaXunJiaoYi::FuWuQiShiJian(dt, error))
        return false;
    const _Rec_3512_In in = QingQiu3512(t, TYiBaoJiXianBan::PeiZhi().YBJK_JIGOUBIANMA);
    return TYiBaoChaXunJiaoYi::ZhiXing(
        yb, dt,
        [&](const QString &msgid, const QString &inf_time) { return yb.JSON_3512_InputMakeString(in, msgid, inf_time); },
        [&](const QString &answer, _Rec_Output_Head &head, QString &e) {
            return yb.JSON_3512_Output(answer, head, list, e);
        },
        QStringLiteral("【医保接口】调用3512入库商品追溯信息返回错误，接口返回的错误信息是:\r\n"), error);
}

bool ChaXun3513(THuNanYB &yb, const TZhuiSuMaTiaoJian &t, QList<_Rec_3513_Out> &list, QString &error)
{
    QDateTime dt;
    if (!TYiBaoChaXunJiaoYi::FuWuQiShiJian(dt, error))
        return false;
    // The institution code is read from the configuration at each enquiry, so the request
    // functions themselves depend only on their arguments.
    const _Rec_3513_In in = QingQiu3513(t, TYiBaoJiXianBan::PeiZhi().YBJK_JIGOUBIANMA);
    return TYiBaoChaXunJiaoYi::ZhiXing(
        yb, dt,
        [&](const QString &msgid, const QString &inf_time) { return yb.JSON_3513_InputMakeString(in, msgid, inf_time); },
        [&](const QString &answer, _Rec_Output_Head &head, QString &e) {
            return yb.JSON_3513_Output(answer, head, list, e);
        },
        QStringLiteral("【医保接口】调用3513商品销售追溯信息查询返回错误，接口返回的错误信息是:\r\n"), error);
}

} // namespace TYiBaoZhuiSuMaChaXun
