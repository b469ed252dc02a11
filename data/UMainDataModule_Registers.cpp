// Public-health registers: sterilisation (G_XDMJDJ), damaged medical supplies (G_YLYP_HSDJ),
// medical certificates (G_YXZMWS) and room temperature and humidity checks (G_KC_KFJC).
// Three of these tables name their last-change column R_LASMODIFYTIME.
#include "UMainDataModule.h"
#include "UMainDataModule_ClinicalCommon.h"
#include "data/UMainDataModule_Records_Registers.h"

using namespace clinicalops;

namespace {
// A negative reading was not taken.
QVariant readingOrNull(const std::optional<Decimal> &v) { return v ? QVariant::fromValue(*v) : QVariant(); }
} // namespace

bool TMyDataModule::XiaoDuMieJun_ZengJia(const TmyUserSecurityData &usd, const QList<_XiaoDuMieJunRec> &shujubiao)
{
    if (shujubiao.isEmpty())
        return false;
    return RunOperation([&] {
        RequireRight(usd, Right::Sterilisation);
        for (const _XiaoDuMieJunRec &r : shujubiao)
            ExpectRows(Execute(QStringLiteral("INSERT INTO G_XDMJDJ (MINGXIJILUHAO, R_GUID, R_LASMODIFYTIME, CAOZUOSHIJIAN,"
                                              " CHIXUSHIJIAN, CAOZUOYUANSN, XIAODUFANGSHI, XIAODUDUIXIANG, XIAODUYINZI,"
                                              " YINZINONGDU, BEIZHUXINXI)"
                                              " VALUES (:ID, FUN_GENUUID_D(), FUN_NOW(), :SJ, :CX, :CZY, :FS, :DX, :YZ,"
                                              " :ND, :BZ)"),
                               {{QStringLiteral("ID"), r.MINGXIJILUHAO},
                                {QStringLiteral("SJ"), dateTimeOrNull(r.CAOZUOSHIJIAN)},
                                {QStringLiteral("CX"), r.CHIXUSHIJIAN.trimmed()},
                                {QStringLiteral("CZY"), r.CAOZUOYUANSN},
                                {QStringLiteral("FS"), r.XIAODUFANGSHI.trimmed()},
                                {QStringLiteral("DX"), r.XIAODUDUIXIANG.trimmed()},
                                {QStringLiteral("YZ"), r.XIAODUYINZI.trimmed()},
                                {QStringLiteral("ND"), r.YINZINONGDU.trimmed()},
                                {QStringLiteral("BZ"), r.BEIZHUXINXI.trimmed()}}),
                       1);
    });
}

bool TMyDataModule::XiaoDuMieJun_ShanChu(const TmyUserSecurityData &usd, qint64 mingxijilusn)
{
    return RunOperation([&] {
        RequireRight(usd, Right::Sterilisation);
        ExpectRows(Execute(QStringLiteral("DELETE FROM G_XDMJDJ WHERE MINGXIJILUHAO = :ID"),
                           {{QStringLiteral("ID"), mingxijilusn}}),
                   1);
    });
}

bool TMyDataModule::YiLiaoYongPinHuiSunDengJi_ZengJia(const TmyUserSecurityData &usd,
                                                      const QList<_YiLiaoYongPinHuiSunDengJiRec> &shujubiao)
{
    if (shujubiao.isEmpty())
        return false;
    return RunOperation([&] {
        RequireRight(usd, Right::DamagedSupplies);
        for (const _YiLiaoYongPinHuiSunDengJiRec &r : shujubiao)
            ExpectRows(Execute(QStringLiteral("INSERT INTO G_YLYP_HSDJ (MINGXIJILUHAO, R_GUID, R_LASMODIFYTIME, HUISUNRIQI,"
                                              " YOUXIAORIQI, CAOZUOYUANSN, JIANDUYUANSN, MLSN, MC, GG, DW, HUISUNSHULIANG,"
                                              " SCDWDZ, CHANPINPIHAO, GONGHUOSHANGSN, XIAODUFANGSHI, HUISUNFANGSHI,"
                                              " ZHONGMOCHULI, BEIZHUXINXI)"
                                              " VALUES (:ID, FUN_GENUUID_D(), FUN_NOW(), :HSRQ, :YXRQ, :CZY, :JDY, :MLSN,"
                                              " :MC, :GG, :DW, :SL, :SC, :PH, :GHS, :XDFS, :HSFS, :ZMCL, :BZ)"),
                               {{QStringLiteral("ID"), r.MINGXIJILUHAO},
                                {QStringLiteral("HSRQ"), dateOrNull(r.HUISUNRIQI)},
                                {QStringLiteral("YXRQ"), dateOrNull(r.YOUXIAORIQI)},
                                {QStringLiteral("CZY"), r.CAOZUOYUANSN},
                                {QStringLiteral("JDY"), r.JIANDUYUANSN},
                                {QStringLiteral("MLSN"), r.MLSN},
                                {QStringLiteral("MC"), r.MC.trimmed()},
                                {QStringLiteral("GG"), r.GG.trimmed()},
                                {QStringLiteral("DW"), r.DW.trimmed()},
                                {QStringLiteral("SL"), r.HUISUNSHULIANG},
                                {QStringLiteral("SC"), r.SCDWDZ.trimmed()},
                                {QStringLiteral("PH"), r.CHANPINPIHAO.trimmed()},
                                {QStringLiteral("GHS"), r.GONGHUOSHANGSN},
                                {QStringLiteral("XDFS"), r.XIAODUFANGSHI.trimmed()},
                                {QStringLiteral("HSFS"), r.HUISUNFANGSHI.trimmed()},
                                {QStringLiteral("ZMCL"), r.ZHONGMOCHULI.trimmed()},
                                {QStringLiteral("BZ"), r.BEIZHUXINXI.trimmed()}}),
                       1);
    });
}

bool TMyDataModule::YiLiaoYongPinHuiSunDengJi_ShanChu(const TmyUserSecurityData &usd, qint64 mingxijilusn)
{
    return RunOperation([&] {
        RequireRight(usd, Right::DamagedSupplies);
        ExpectRows(Execute(QStringLiteral("DELETE FROM G_YLYP_HSDJ WHERE MINGXIJILUHAO = :ID"),
                           {{QStringLiteral("ID"), mingxijilusn}}),
                   1);
    });
}

qint64 TMyDataModule::YiXueWenShu_ZengJia(const TmyUserSecurityData &usd, const _YiXueWenShuRec &wenshushuju)
{
    qint64 sn = -1;
    const bool ok = RunOperation([&] {
        RequireRight(usd, Right::MedicalCertificates);
        sn = DBExecProc_GetSequenceValue(QStringLiteral("SEQ_G_YIXUEZHENGMINGWENSHU_SN"));
        ExpectRows(Execute(QStringLiteral("INSERT INTO G_YXZMWS (WENSHUJILUHAO, R_GUID, R_LASTMODIFYTIME, BINGRENSN,"
                                          " SHUXIEZHESN, SHUXIESHIJIAN, WENSHUBIAOTI, BINGQING, ZHENDUANJICHULI,"
                                          " BEIZHUXINXI)"
                                          " VALUES (:SN, FUN_GENUUID_D(), FUN_NOW(), :BR, :SXZ, FUN_NOW(), :BT, :BQ, :ZD,"
                                          " :BZ)"),
                           {{QStringLiteral("SN"), sn},
                            {QStringLiteral("BR"), wenshushuju.BINGRENSN},
                            {QStringLiteral("SXZ"), wenshushuju.SHUXIEZHESN},
                            {QStringLiteral("BT"), wenshushuju.WENSHUBIAOTI.trimmed()},
                            {QStringLiteral("BQ"), wenshushuju.BINGQING.trimmed()},
                            {QStringLiteral("ZD"), wenshushuju.ZHENDUANJICHULI},
                            {QStringLiteral("BZ"), wenshushuju.BEIZHUXINXI.trimmed()}}),
                   1);
    });
    return ok ? sn : -1;
}

bool TMyDataModule::YiXueWenShu_ShanChu(const TmyUserSecurityData &usd, qint64 wenshujiluhao)
{
    return RunOperation([&] {
        RequireRight(usd, Right::MedicalCertificates);
        // only the writer cancels a certificate, whatever window asks
        ExpectRows(Execute(QStringLiteral("DELETE FROM G_YXZMWS WHERE WENSHUJILUHAO = :SN AND SHUXIEZHESN = :U"),
                           {{QStringLiteral("SN"), wenshujiluhao}, {QStringLiteral("U"), usd.UserSN}}),
                   1);
    });
}

bool TMyDataModule::WenShiDuJianCe_ZengJia(const TmyUserSecurityData &usd, const _ChangDiWenDuShiDuJianCe &shuju)
{
    const _ChangDiWenDuShiDuJianCe &r = shuju;
    return RunOperation([&] {
        RequireRight(usd, Right::RoomTemperature);
        ExpectRows(Execute(QStringLiteral("INSERT INTO G_KC_KFJC (MINGXIJILUHAO, JIANCESHIJIAN, DENGJISHIJIAN, CAOZUOYUANSN,"
                                          " CHANGDI, WENSHIDUBIAOBIANHAO, SHANGWU_WENDU_1, SHANGWU_SHIDU_1,"
                                          " SHANGWU_CHULICUOSHI, SHANGWU_WENDU_2, SHANGWU_SHIDU_2, XIAWU_WENDU_1,"
                                          " XIAWU_SHIDU_1, XIAWU_CHULICUOSHI, XIAWU_WENDU_2, XIAWU_SHIDU_2, BZXX,"
                                          " SHIFOUCHEXIAO, CHEXIAOSHIJIAN, CHEXIAOZHESN, CHEXIAO_BZXX, R_GUID,"
                                          " R_LASMODIFYTIME)"
                                          " VALUES (:ID, :JCSJ, FUN_NOW(), :CZY, :CD, :BH, :SW1, :SS1, :SCS, :SW2, :SS2,"
                                          " :XW1, :XS1, :XCS, :XW2, :XS2, :BZ, FALSE, NULL, -1, NULL, FUN_GENUUID_D(),"
                                          " FUN_NOW())"),
                           {{QStringLiteral("ID"), r.MINGXIJILUHAO},
                            {QStringLiteral("JCSJ"), dateTimeOrNull(r.JIANCESHIJIAN)},
                            {QStringLiteral("CZY"), r.CAOZUOYUANSN},
                            {QStringLiteral("CD"), r.CHANGDI.trimmed()},
                            {QStringLiteral("BH"), r.WENSHIDUBIAOBIANHAO.trimmed()},
                            {QStringLiteral("SW1"), QVariant::fromValue(r.SHANGWU_WENDU_1)},
                            {QStringLiteral("SS1"), QVariant::fromValue(r.SHANGWU_SHIDU_1)},
                            {QStringLiteral("SCS"), r.SHANGWU_CHULICUOSHI.trimmed()},
                            {QStringLiteral("SW2"), readingOrNull(r.SHANGWU_WENDU_2)},
                            {QStringLiteral("SS2"), readingOrNull(r.SHANGWU_SHIDU_2)},
                            {QStringLiteral("XW1"), readingOrNull(r.XIAWU_WENDU_1)},
                            {QStringLiteral("XS1"), readingOrNull(r.XIAWU_SHIDU_1)},
                            {QStringLiteral("XCS"), r.XIAWU_CHULICUOSHI.trimmed()},
                            {QStringLiteral("XW2"), readingOrNull(r.XIAWU_WENDU_2)},
                            {QStringLiteral("XS2"), readingOrNull(r.XIAWU_SHIDU_2)},
                            {QStringLiteral("BZ"), r.BZXX.trimmed()}}),
                   1);
    });
}

bool TMyDataModule::WenShiDuJianCe_CheXiao(const TmyUserSecurityData &usd, const QString &bzxx, qint64 mingxijilusn)
{
    return RunOperation([&] {
        RequireRight(usd, Right::RoomTemperature);
        // a check that is missing or already cancelled changes no row: the cancel fails
        ExpectRows(Execute(QStringLiteral("UPDATE G_KC_KFJC SET SHIFOUCHEXIAO = TRUE, CHEXIAOSHIJIAN = FUN_NOW(),"
                                          " CHEXIAOZHESN = :U, CHEXIAO_BZXX = :BZ, R_LASMODIFYTIME = FUN_NOW()"
                                          " WHERE MINGXIJILUHAO = :ID AND NOT SHIFOUCHEXIAO"),
                           {{QStringLiteral("U"), usd.UserSN},
                            {QStringLiteral("BZ"), bzxx.trimmed()},
                            {QStringLiteral("ID"), mingxijilusn}}),
                   1);
    });
}
