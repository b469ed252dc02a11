#pragma once
// The insurance interface: the abstract class every part of the program talks to the
// national medical-insurance platform through, the one interface configuration of the
// process, and the helpers all transactions share (dates on the wire, nullable readers,
// message ids, SM2 signing of the request head).
//
// Windows create their own THuNanYB (UYBJK_HuNan.h), call JiaZaiJieKouPeiZhi, use it and free
// it with themselves. Everything that must outlive one object (the configuration, the
// dictionary cache, the sign-in number, the institution cache) is process-wide and used on
// the GUI thread only.

#include "UYBJK_HuNan_ShuJuLeiXing.h"
#include "UYBJK_Json.h"
#include "core/UGlo_Object.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QHash>
#include <QMap>
#include <QString>
#include <stdexcept>

class TmyUserSecurityData;
class TMyDataModule;

enum TYiBaoShengShi { eYiBaoShengShi_GuangXi, eYiBaoShengShi_XinJiang, eYiBaoShengShi_HuNan };
enum TYiBaoZhuLianJieJiShu {
    eYiBaoZhuLianJieJiShu_DLL,
    eYiBaoZhuLianJieJiShu_WEBSERVICE,
    eYiBaoZhuLianJieJiShu_HTTP,
    eYiBaoZhuLianJieJiShu_HTTPS,
    eYiBaoZhuLianJieJiShu_COM
};

// The interface configuration: the first row of G_AC01_A2 (shared by the clinic) and the
// workstation's local settings 50010-50018.
struct _Rec_JieKouPeiZhi {
    QString YBJK_JIGOUBIANMA;
    QString YBJK_JIEKOUDIZHI;
    QString YBJK_DINGDIANJIGOUMINGCHENG;
    QString YBJK_JIUYIDIYIBAOQUHUA;
    QString YBJK_JIESHOUFANGXITONGDAIMA;
    QString YBJK_JIEKOUBANBENHAO;
    QString YBJK_YIBAOJINGBANRENBIANHAO;
    QString YBJK_YIBAOJINGBANRENXINGMING;
    QString YBJK_BIND_MACADDR;
    QString YBJK_BIND_IPADDR;
    QString YBJK_APP_ID;
    bool YBJK_SM2_VALID = false;
    QString YBJK_SM2_PUBLICKEY_HEX;
    QString YBJK_SM2_PRIVATEKEY_HEX; // secret: never logged or shown
    QString YBJK_SM2_USERID;
    bool YBJK_SM4_VALID = false;
    QString YBJK_SM4_PASSWORD; // secret
    QDateTime YBJK_KUCUN_QISHIRIQI;
    bool YBJK_DAYIN_MOHUZHENGJIANHAO = false;
    bool YBJK_CHONGZHENG_DUKAJIANQUAN = false;
    QString HuNan_SK; // 50011, secret: signs the gateway headers
    QString HuNan_AK; // 50010
    QString HuNan_GateWay_API_VERSION;          // 50012
    QString HuNan_DuKA_DLLFullPathName;         // 50013
    QString HuNan_DuKA_ChuShiHuaDongTaiKuDiZhi; // 50014
    QString HuNan_DuKA_ShiYongDiQu;             // 50015
    QString HuNan_DuKA_DianZiPingZhengJieMa;    // 50016
    // 50017: a PEM file of further certificate authorities the gateway's certificate may be
    // issued by (a provincial CA the system does not carry); verification stays on.
    QString HuNan_GateWay_CAFile;
};

// Local setting keys of the interface.
namespace YBJK_BenDiPeiZhi {
constexpr int AK = 50010;
constexpr int SK = 50011;
constexpr int ApiVersion = 50012;
constexpr int DuKaDll = 50013;
constexpr int DuKaChuShiHuaDiZhi = 50014;
constexpr int DuKaShiYongDiQu = 50015;
constexpr int DianZiPingZhengJieMa = 50016;
constexpr int GateWayCAFile = 50017;
constexpr int HangMiYao = 50018; // key of the row secrets (kept sealed like every secret)
} // namespace YBJK_BenDiPeiZhi

// An abstract operation called on the bare interface class.
class TYbAbstractError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

class TYiBaoJiXianBan : public GLO_Object_JiLei {
public:
    TYiBaoJiXianBan() = default;
    ~TYiBaoJiXianBan() override = default;

    bool m_JieKouShiFouKeYong = false;

    // The one configuration of the process.
    static _Rec_JieKouPeiZhi &PeiZhi();

    // ---- virtual operations, in the order of the interface's table
    virtual void JiaZaiJieKouPeiZhi();
    virtual void BaoCunJieKouKuoZhanPeiZhi() {}
    virtual QString MoHuXianShiZhengJianHao(const QString &certno);
    // The download registry's row of a transaction, made or moved by `usd` under the catalogue
    // download right (refused with OperationError before the statement).
    virtual void XiaZaiDengJi_ChuShiHua(const TmyUserSecurityData &usd, const QString &INFNO, const QString &INFONAME,
                                        const QString &VER_NAME);
    virtual void XiaZaiDengJi_DuQu(const QString &INFNO, QString &VER_NAME, QDateTime &LASTDOWNLOADTIME,
                                   QDateTime &DLD_ENDTIME);
    virtual void XiaZaiDengJi_GengXin(const TmyUserSecurityData &usd, const QString &INFNO, const QString &VER_NAME,
                                      const QDateTime &LASTDOWNLOADTIME, const QDateTime &DLD_ENDTIME);
    // Whether the registry has a row for the transaction (not virtual: callers test before
    // creating one).
    static bool XiaZaiDengJi_CunZai(const QString &INFNO);
    // Whether the bill has a settlement whose outcome is unknown and that is not reversed yet
    // (an unmarked pending-reversal row); such a bill is not settled again. A database error
    // propagates.
    static bool YouWeiChongZhengJieSuan(qint64 shoufeidanjuhao);
    // The refusal for such a bill, naming the window where it is worked off.
    static QString DaiChongZhengTiShi();
    // The refusal for a bill that already carries a settlement id.
    static QString YiJieSuanTiShi();
    virtual bool ShouFeiDanShangChuanQianJiaoYan(int shoufeidanjuhao, QString &errormsg);
    virtual bool JieKou_ShiFouKeYong();
    virtual QString Create_msgid(bool bUserDBCurrentDateTime, const QDateTime &dt);
    virtual QString ShengChengBaoWenTouQianMing_SM2(const TYbJson *json_header, const QString &sm2_userid,
                                                    const QString &privatekey_hex, const QString &publickey_hex,
                                                    bool bIncludeNullNode);
    virtual bool JieKou_DuKaJianQuan(const QDateTime &current_dt, _Rec_DuKaXinXi *_rec_gerenxinxi, QString &errormsg);
    virtual int JieKou_ChuShiHua(QString &errormsg);
    virtual int JieKou_FanChuShiHua(QString &errormsg);
    virtual TYiBaoZhuLianJieJiShu HuoQuYiBaoZhuLianJieJiShu();
    virtual TYiBaoShengShi HuoQuYiBaoShengShi();
    virtual QString HuoQuMuLuXiaZaiChuShiHuaBanBenHao();
    virtual QString HuoQuMuLuXiaZaiChuShiHuaBanBenHao_1305();
    virtual QString HuoQuZiDianXiaZaiXingZhengQuHua_1901();
    virtual QString HuoQuMenZhenJiuZhenKeXuanXianZhong();
    virtual QString HuoQuMenZhenJiuZhenKeXuanYiLiaoLeiBie();
    virtual QString HuoQuMenZhenQingSuanKeXuanLeiBie();
    virtual QString HuoQu5206KeXuanRenYuanLeiJi();
    virtual bool HuoQuDingDianJiGouXinXi(QString &uscc, QString &fixmedins_type, QString &hosp_lv);
    virtual int ChongZhengJiaoYi(const QString &insuplc_admdvs, const QString &psn_no, const QString &omsgid,
                                 const QString &oinfno, QString &errormsg);
    // The sign-in under `right`, the right of the path that signs in (see YBJK_BaoCunQianDaoXinXi).
    virtual bool JieKou_QianDao(const TmyUserSecurityData &usd, int right, QString &errormsg);
    virtual bool JieKou_QianTui(const TmyUserSecurityData &usd, QString &errormsg);
    virtual void JieKou_HuoQuQianDaoXinXi(QString &sign_no, QDateTime &sign_time);
    virtual bool JieKou_ShiFouXuYaoQianDao();
    virtual int HuoQu3301MaxItemCount();
    virtual int MenZhen_JieSuanDanDaYin(const QString &psn_no, const QString &setl_id, const QString &mdtrt_id,
                                        bool bShiFouCheXiaoDanJu, const TmyUserSecurityData &usd);
    virtual int MenZhen_QingSuanShenQingDanDaYin(const QString &clr_appy_evt_id, const QString &fixmedins_code,
                                                 const QString &clr_type, const QString &insutype,
                                                 const TmyUserSecurityData &usd);
    virtual void DuiZongZhang(const QDateTime &dt1, const QDateTime &dt2, const QString &insutype,
                              const QString &clr_type, const QString &clr_optins, Decimal &medfee_sumamt,
                              Decimal &fund_pay_sumamt, Decimal &acct_pay, Decimal &psn_cash_pay, const TmyUserSecurityData &usd,
                              int &fixmedins_setl_cnt, QString &stmt_rslt, QString &stmt_rslt_dscr,
                              QString &errormsg);

    // ---- dictionary cache
    // The platform's code lists from G_BA01_B1901, one process-wide hash keyed by the type in
    // upper case + "|" + the value as stored. Loads when it does not exist yet, or again when
    // bForce; the first row of a key wins. A database error propagates.
    static void JiaZaiYiBaoZiDian(bool bForce);
    // The label of "type|value" (the type in any case); the normalised key itself when the
    // dictionary lacks it, so gaps show on screen. A key that is not exactly two parts is
    // looked up unchanged. A hash lookup: cheap enough for every grid cell.
    static QString HuoQuYiBaoZiDianBiaoQian(const QString &ext_key);
    // Entries of one type (stored type equal to `f_type` in upper case), by f_sort.
    static QList<_Rec_ZiDianBiao> HuoQuYiBaoZiDianLieBiao(const QString &f_type, bool bOnlyValid);
    // The cache itself; using it counts as loaded (tests fill it by hand).
    static QHash<QString, _Rec_ZiDianBiao> &ZiDianHuanCun();
    // Drops the cache: the next use loads it from the table.
    static void QingKongYiBaoZiDian();

    // ---- text forms and readers of the wire
    static QString _DateTimeToStr_1(const QDateTime &dt); // yyyy-MM-dd HH:mm:ss; null = 1899-12-30 00:00:00
    static QString _DateToStr_1(const QDate &d);          // yyyy-MM-dd
    // 17 digits yyyyMMddHHmmsszzz; another length gives the null date-time. Throws
    // TYbJsonError on digits that do not read or an impossible date.
    static QDateTime _StrToDateTime_1(const QString &text);
    // exactly "yyyy-MM-dd HH:mm:ss" (19 characters); other lengths give null.
    static QDateTime _StrToDateTime_2(const QString &text);
    // "yyyy-MM-dd" and anything after; shorter gives null.
    static QDate _StrToDate_1(const QString &text);
    // Trimmed text; empty or "NULL" in any case gives the default.
    static int _GetNullableIntegerNodeVal(const QString &_nodestring, int _defaultvalue);
    // Decimal text whatever the workstation's locale (point as separator, exponent allowed).
    static Decimal _GetNullableDoubleNodeVal(const QString &_nodestring, const Decimal &_defaultvalue);
    static QDateTime _GetNullableDateTimeNodeVal(const QString &_nodestring, const QDateTime &_defaultvalue);
    static QDate _GetNullableDateNodeVal(const QString &_nodestring, const QDate &_defaultvalue);
    static bool _SM2_KeysMatched(const QString &PrivateKey_hex, const QString &PublicKey_hex);

    // The text SM2 signs for a head: members other than cainfo and input, trimmed, sorted by
    // name, "name=content" joined by "&" (empty contents left out unless bIncludeNullNode).
    static QString BaoWenTouQianMingWenBen(const TYbJson &json_header, bool bIncludeNullNode);

    // The sign-in number of the process, sent in every head, and its time; both follow the
    // configuration row at every sign-in check.
    static QString &DangQian_sign_no();
    static QDateTime &DangQian_sign_time();
    // Set only by a sign-in made in this process: the database server's time read right after
    // it and the platform's respond_time of its answer (the settlement window compares them).
    static QDateTime &QianDao_ShuJuKuShiJian();
    static QDateTime &QianDao_respond_time();

protected:
    [[noreturn]] static void abstractCall(const char *name);
};
