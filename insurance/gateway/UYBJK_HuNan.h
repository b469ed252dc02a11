#pragma once
// THuNanYB: the provincial gateway's implementation of the insurance interface. One
// transaction always runs the same way: one database server time t; msgid = Create_msgid
// (false, t); the transaction's request builder (JSON_<infno>_InputMakeString); 
// Call_InterfaceService, which signs in first when the day's sign-in is due and sends one
// signed HTTPS POST to the gateway; the transaction's parser (JSON_<infno>_Output...); the
// test of infcode. Every POST leaves one row in the call log.
//
// A call waits in a local event loop: windows keep painting, what the person types waits,
// and a second call cannot start meanwhile. The waiting notice is the program's (see
// TYiBaoDengDaiTiShi).

#include "UYBJK_HuNan_JieSuanLeiXing.h"
#include "UYBJK_JiXianBan.h"

#include "data/fb/DataSet.h"

#include <QByteArray>
#include <QStringList>
#include <functional>

class TMyDataModule;

// What the program shows while a gateway call runs. The program installs one; without one
// the call waits silently (tests, tools).
class TYiBaoDengDaiTiShi {
public:
    virtual ~TYiBaoDengDaiTiShi() = default;
    // Called when a call starts and when it ends; the notice may appear after a delay.
    virtual void KaiShi(const QString &infno) = 0;
    virtual void JieShu() = 0;
};

struct _Rec_1304In;
struct _Rec_1312In;
struct _Rec_1317In;
struct _Rec_1318In;
struct _Rec_1319In;
struct _Rec_1304Out_listitem;
struct _Rec_1312Out_listitem;
struct _Rec_1317Out_item;
struct _Rec_1318Out_listitem;
struct _Rec_1319Out_listitem;
struct _Rec_3501_In;
struct _Rec_3502_In;
struct _Rec_3503_In;
struct _Rec_3504_In;
struct _Rec_3505_In;
struct _Rec_3506_In;

class THuNanYB : public TYiBaoJiXianBan {
public:
    // Read and connect time-out of one POST.
    static constexpr int DefaultTimeoutMs = 1200000;
    static void SheZhiChaoShiHaoMiao(int ms); // tests shorten it
    static int ChaoShiHaoMiao();
    static void SheZhiDengDaiTiShi(TYiBaoDengDaiTiShi *notice);
    // The operator whose name (and the clinic's phone) the department upload sends.
    static void SheZhiDengLuYongHu(const QString &userName, const QString &jiGouDianHua,
                                   const QString &userId = QString());
    static QString DengLuYongHuMing();
    static QString DengLuYongHuBianHao(); // the signed-in operator's number as text
    static QString DengLuJiGouDianHua();
    // Empties the institution cache (tests).
    static void QingKongDingDianJiGouHuanCun();

    static QString ChuanShuCuoWuQianZhui(); // "【HIS】连接医保接口进行操作时发生错误…，错误信息是:\r\n"

    THuNanYB();
    ~THuNanYB() override;

    void JiaZaiJieKouPeiZhi() override;
    void BaoCunJieKouKuoZhanPeiZhi() override;
    int JieKou_ChuShiHua(QString &errormsg) override;
    int JieKou_FanChuShiHua(QString &errormsg) override;
    TYiBaoZhuLianJieJiShu HuoQuYiBaoZhuLianJieJiShu() override { return eYiBaoZhuLianJieJiShu_HTTPS; }
    TYiBaoShengShi HuoQuYiBaoShengShi() override { return eYiBaoShengShi_HuNan; }
    QString HuoQuMuLuXiaZaiChuShiHuaBanBenHao() override { return QStringLiteral("0"); }
    QString HuoQuMuLuXiaZaiChuShiHuaBanBenHao_1305() override { return QStringLiteral("V0000"); }
    QString HuoQuZiDianXiaZaiXingZhengQuHua_1901() override { return PeiZhi().YBJK_JIUYIDIYIBAOQUHUA; }
    QString HuoQuMenZhenJiuZhenKeXuanXianZhong() override;
    QString HuoQuMenZhenJiuZhenKeXuanYiLiaoLeiBie() override;
    QString HuoQuMenZhenQingSuanKeXuanLeiBie() override;
    QString HuoQu5206KeXuanRenYuanLeiJi() override;
    int HuoQu3301MaxItemCount() override { return 90; }
    bool HuoQuDingDianJiGouXinXi(QString &uscc, QString &fixmedins_type, QString &hosp_lv) override;

    // ---- the daily sign-in
    // True when no sign-in of today is stored (today from the database server in network
    // mode, the workstation clock otherwise); refreshes the process's sign-in number and time
    // from the configuration row. A database error propagates.
    bool JieKou_ShiFouXuYaoQianDao() override;
    // 9001, sent directly (no sign-in check recurses); stores the number and time for the
    // clinic under `right`, the right of the path that signs in. A sign-in is sent even when
    // one exists for today. Refused before anything leaves without that right.
    bool JieKou_QianDao(const TmyUserSecurityData &usd, int right, QString &errormsg) override;
    // 9002 with the current number; clears the stored sign-in. Needs the sign-in right.
    bool JieKou_QianTui(const TmyUserSecurityData &usd, QString &errormsg) override;
    // While it lives, the sign-in a call of this gateway makes by itself (the day's sign-in
    // was missing) is made and stored for `usd` under `right`, the right of the flow under way
    // (a window holds one for its life, a flow inside it one for the flow). A call with no
    // operator never signs in: it is refused while the day's sign-in is missing.
    class OperatorScope {
    public:
        OperatorScope(THuNanYB &yb, const TmyUserSecurityData &usd, int right);
        // A dialog or print frame with a gateway of its own continues the flow of `from`, the
        // gateway whose call opened it (none when `from` carries none).
        OperatorScope(THuNanYB &yb, const THuNanYB &from);
        ~OperatorScope();
        OperatorScope(const OperatorScope &) = delete;
        OperatorScope &operator=(const OperatorScope &) = delete;

    private:
        THuNanYB &m_yb;
        const TmyUserSecurityData *m_usd;
        int m_right;
    };
    // What a call that carries no operator answers while the day's sign-in is missing.
    static QString NoOperatorSignInRefusal();
    void JieKou_HuoQuQianDaoXinXi(QString &sign_no, QDateTime &sign_time) override;
    QString JSON_9001_InputMakeString(const QString &msgid, const QString &insuplc_admdvs, const QString &inf_time);
    bool JSON_9001_Output(const QString &json_string, _Rec_Output_Head &_rec_out_head, QDateTime &sign_time,
                          QString &sign_no, QString &errormsg);
    QString JSON_9002_InputMakeString(const QString &msgid, const QString &insuplc_admdvs, const QString &inf_time);
    bool JSON_9002_Output(const QString &json_string, _Rec_Output_Head &_rec_out_head, QDateTime &sign_time,
                          QString &errormsg);
    // The workstation clock the single-machine check takes "today" from (tests set another).
    static void SheZhiBenJiShiZhong(std::function<QDateTime()> clock);
    static QDateTime BenJiShiJian();

    // ---- transport
    // What a call returns besides 0 (the platform answered); errormsg says why. Both are
    // negative, so a test of "!= 0" takes either as a failure.
    // No answer: the request went, or may have gone (refused or dropped connection, time-out,
    // HTTP error), so the platform may hold it.
    static constexpr int NoAnswer = -1;
    // Not sent: stopped before the request left the workstation (the day's sign-in failed or
    // was refused, the address or the head's signature is unusable, another call is running),
    // so the platform certainly did not receive it.
    static constexpr int NotSent = -2;
    // 0: the platform answered (json_str_jysc holds the answer); NoAnswer or NotSent otherwise.
    int Call_InterfaceService(const QString &json_str_jysr, QString &json_str_jysc, QString &errormsg);
    // As above; the answer bytes go into `ms` (emptied first).
    int Call_InterfaceService9102(const QString &json_str_jysr, QByteArray &ms, QString &errormsg);
    // Base address and transaction number joined with exactly one slash.
    static QString JieKouDiZhi(const QString &base, const QString &infno);
    // The 13-digit Unix time in milliseconds of `at`.
    static QString HuoQuHaoMiaoShiJianChuo(const QDateTime &at = QDateTime::currentDateTime());
    // The five gateway headers, in the order they are sent: _api_name, _api_version,
    // _api_timestamp, _api_access_key, _api_signature.
    static QList<QPair<QByteArray, QByteArray>> WangGuanQingQiuTou(const QString &ak, const QString &sk,
                                                                  const QString &infno, const QString &version,
                                                                  const QString &timestamp);
    // The signed text: the four values in alphabetical order of their names.
    static QString WangGuanQianMingWenBen(const QString &ak, const QString &infno, const QString &version,
                                          const QString &timestamp);
    // HMAC-SHA1 with the secret key over the signed text, as Base64.
    static QString WangGuanQianMing(const QString &ak, const QString &sk, const QString &infno, const QString &version,
                                    const QString &timestamp);
    // The five headers of one request, signed now with the configured keys.
    QList<QPair<QByteArray, QByteArray>> SheZhiWangGuanQianMing(const QString &infno);

    // ---- envelope
    // The 17 head members; the caller adds "input". Throws TYbJsonError when head signing is on
    // and the head cannot be signed (a head is never sent as "SM2" without a signature).
    TYbJson GouZaoBaoWenTou(const QString &infno, const QString &msgid, const QString &insuplc_admdvs,
                            const QString &inf_time);
    // The answer as a JSON object with its head read into `head`; nothing and `errormsg` filled
    // with the parse-failure text when it cannot be read.
    std::optional<TYbJson> JieXiBaoWenTou(const QString &infno, const QString &answer, QString &errormsg,
                                          _Rec_Output_Head &head);
    // "【HIS】本地解析医保接口 %s 交易返回的JSON失败…"
    static QString JieXiShiBaiWenBen(const QString &infno, const QString &why, const QString &answer);

    // ---- trace codes the platform holds for the clinic: of goods received (3512) and of goods
    // sold (3513); records in UYBJK_HuNan_ZhuiSuMa.h (named here with `struct`, which declares
    // them at namespace scope). A refusal fills only the head; an accepted answer replaces the
    // list with "output"'s elements.
    QString JSON_3512_InputMakeString(const struct _Rec_3512_In &_rec3512in, const QString &msgid,
                                      const QString &inf_time);
    QString JSON_3513_InputMakeString(const struct _Rec_3513_In &_rec3513in, const QString &msgid,
                                      const QString &inf_time);
    bool JSON_3512_Output(const QString &json_string, _Rec_Output_Head &_rec_out_head,
                          QList<struct _Rec_3512_Out> &_rec3512_list, QString &errormsg);
    bool JSON_3513_Output(const QString &json_string, _Rec_Output_Head &_rec_out_head,
                          QList<struct _Rec_3513_Out> &_rec3513_list, QString &errormsg);

    // ---- file transfer
    QString JSON_9101_InputMakeString(const QString &file_name, const QString &msgid, const QString &inf_time,
                                      const QByteArray &ms_zip);
    bool JSON_9101_Output(const QString &json_string, _Rec_Output_Head &_rec_out_head, _Rec_9101Out &_rec9101out,
                          QString &errormsg);
    QString JSON_9102_InputMakeString(const QString &file_qury_no, const QString &file_name, const QString &ver,
                                      const QString &msgid, const QString &inf_time);

    // ---- catalogue downloads (1301 ... 1321) and the dictionary (1901)
    // The request of a catalogue download asking for the rows newer than `ver`; the area is
    // empty.
    QString JSON_13xx_InputMakeString(const QString &infno, const QString &ver, const QString &msgid,
                                      const QString &inf_time);
    // Its answer: the file's query number, name, end date (midnight of its date; null when the
    // text is shorter than a date) and row count (text in most, a JSON number in 1305, 1310,
    // 1311 and 1313). False when it cannot be read; a refusal fills the head only.
    bool JSON_13xx_Output(const QString &infno, const QString &json_string, _Rec_Output_Head &_rec_out_head,
                          QString &file_qury_no, QString &filename, QDateTime &dld_endtime, int &data_cnt,
                          QString &errormsg);
#define YBJK_MULU_XIAOXI(n)                                                                                       \
    QString JSON_##n##_InputMakeString(const QString &ver, const QString &msgid, const QString &inf_time)         \
    {                                                                                                             \
        return JSON_13xx_InputMakeString(QStringLiteral(#n), ver, msgid, inf_time);                               \
    }                                                                                                             \
    bool JSON_##n##_Output(const QString &json_string, _Rec_Output_Head &_rec_out_head, QString &file_qury_no,    \
                           QString &filename, QDateTime &dld_endtime, int &data_cnt, QString &errormsg)           \
    {                                                                                                             \
        return JSON_13xx_Output(QStringLiteral(#n), json_string, _rec_out_head, file_qury_no, filename,           \
                                dld_endtime, data_cnt, errormsg);                                                 \
    }
    YBJK_MULU_XIAOXI(1301) YBJK_MULU_XIAOXI(1302) YBJK_MULU_XIAOXI(1303) YBJK_MULU_XIAOXI(1305)
    YBJK_MULU_XIAOXI(1306) YBJK_MULU_XIAOXI(1307) YBJK_MULU_XIAOXI(1308) YBJK_MULU_XIAOXI(1309)
    YBJK_MULU_XIAOXI(1310) YBJK_MULU_XIAOXI(1311) YBJK_MULU_XIAOXI(1313) YBJK_MULU_XIAOXI(1314)
    YBJK_MULU_XIAOXI(1315) YBJK_MULU_XIAOXI(1320) YBJK_MULU_XIAOXI(1321)
#undef YBJK_MULU_XIAOXI
    // `f_type` empty asks for every type; `f_date` is sent as "date".
    QString JSON_1901_InputMakeString(const QString &f_type, const QString &f_date, const QString &msgid,
                                      const QString &inf_time);
    bool JSON_1901_Output(const QString &json_string, _Rec_Output_Head &_rec_out_head,
                          QList<_Rec_1901Out_listitem> &list, QString &errormsg);

    // ---- online catalogue queries (1304, 1312, 1318, 1319), the institution's matchings as the
    // platform keeps them (1317), matching upload (3301) and revocation (3302); records in
    // UYBJK_HuNan_FuMa.h
    QString JSON_1304_InputMakeString(const _Rec_1304In &_rec1304in, const QString &msgid,
                                      const QString &insuplc_admdvs, const QString &inf_time);
    QString JSON_1312_InputMakeString(const _Rec_1312In &_rec1312in, const QString &msgid,
                                      const QString &insuplc_admdvs, const QString &inf_time);
    QString JSON_1317_InputMakeString(const _Rec_1317In &_rec1317in, const QString &msgid,
                                      const QString &insuplc_admdvs, const QString &inf_time);
    QString JSON_1318_InputMakeString(const _Rec_1318In &_rec1318in, const QString &msgid,
                                      const QString &insuplc_admdvs, const QString &inf_time);
    QString JSON_1319_InputMakeString(const _Rec_1319In &_rec1319in, const QString &msgid,
                                      const QString &insuplc_admdvs, const QString &inf_time);
    // 1304, 1312, 1318 and 1319 do not read the head (infcode is set to 0): an answer without
    // "output"."data" fails. A "data" of null leaves `_rec_list` untouched; otherwise the list is
    // replaced by the rows. 1317 reads the head; a refusal fills only the head.
    bool JSON_1304_OutputToRec(const QString &json_string, _Rec_Output_Head &_rec_out_head,
                               QList<_Rec_1304Out_listitem> &_rec_list, QString &errormsg);
    bool JSON_1312_OutputToRec(const QString &json_string, _Rec_Output_Head &_rec_out_head,
                               QList<_Rec_1312Out_listitem> &_rec_list, QString &errormsg);
    bool JSON_1317_OutputToRec(const QString &json_string, _Rec_Output_Head &_rec_out_head,
                               QList<_Rec_1317Out_item> &_rec_list, QString &errormsg);
    bool JSON_1318_OutputToRec(const QString &json_string, _Rec_Output_Head &_rec_out_head,
                               QList<_Rec_1318Out_listitem> &_rec_list, QString &errormsg);
    bool JSON_1319_OutputToRec(const QString &json_string, _Rec_Output_Head &_rec_out_head,
                               QList<_Rec_1319Out_listitem> &_rec_list, QString &errormsg);
    // Reads the pending matchings (not uploaded, item not withdrawn) from the clinic database:
    // item `mlsn` alone when > 0, else page `page_no` of HuoQu3301MaxItemCount() in item order.
    // `affect_mlsn_list` receives the items sent. `page_no` <= 0 gives an empty text. A database
    // error propagates.
    QString JSON_3301_InputMakeString(qint64 mlsn, int page_no, QList<qint64> &affect_mlsn_list,
                                      const QString &msgid, const QString &begindate, const QString &enddate,
                                      const QString &inf_time);
    QString JSON_3302_InputMakeString(const QString &fixmedins_hilist_id, const QString &list_type,
                                      const QString &med_list_codg, const QString &msgid, const QString &inf_time);
    bool JSON_3301_Output(const QString &json_string, _Rec_Output_Head &_rec_out_head, QString &errormsg);
    bool JSON_3302_Output(const QString &json_string, _Rec_Output_Head &_rec_out_head, QString &errormsg);

    // ---- inventory reports (3501 stock, 3502 stock change, 3503 purchase, 3504 purchase
    // return, 3505 sale, 3506 sale return) and their withdrawal 3507; records in
    // UYBJK_HuNan_KuCun.h. 3501, 3502 and 3505 carry `zhuisuma_list` as "drugtracinfo" (the
    // placeholder YBJK_ZHUISUMA_KONG when it is empty); 3505 without codes sends trdn_flag "1".
    // The readers read the head only: false when it cannot be read, true whatever infcode says.
    QString JSON_3501_InputMakeString(const _Rec_3501_In &_rec3501, const QStringList &zhuisuma_list,
                                      const QString &msgid, const QString &inf_time);
    QString JSON_3502_InputMakeString(const _Rec_3502_In &_rec3502, const QStringList &zhuisuma_list,
                                      const QString &msgid, const QString &inf_time);
    QString JSON_3503_InputMakeString(const _Rec_3503_In &_rec3503, const QString &msgid, const QString &inf_time);
    QString JSON_3504_InputMakeString(const _Rec_3504_In &_rec3504, const QString &msgid, const QString &inf_time);
    QString JSON_3505_InputMakeString(const _Rec_3505_In &_rec3505, const QStringList &zhuisuma_list,
                                      const QString &msgid, const QString &inf_time);
    QString JSON_3506_InputMakeString(const _Rec_3506_In &_rec3506, const QString &msgid, const QString &inf_time);
    QString JSON_3507_InputMakeString(const QString &fixmedins_bchno, const QString &inv_data_type,
                                      const QString &msgid, const QString &inf_time);
    bool JSON_3501_Output(const QString &json_string, _Rec_Output_Head &_rec_out_head, QString &errormsg);
    bool JSON_3502_Output(const QString &json_string, _Rec_Output_Head &_rec_out_head, QString &errormsg);
    bool JSON_3503_Output(const QString &json_string, _Rec_Output_Head &_rec_out_head, QString &errormsg);
    bool JSON_3504_Output(const QString &json_string, _Rec_Output_Head &_rec_out_head, QString &errormsg);
    bool JSON_3505_Output(const QString &json_string, _Rec_Output_Head &_rec_out_head, QString &errormsg);
    bool JSON_3506_Output(const QString &json_string, _Rec_Output_Head &_rec_out_head, QString &errormsg);
    bool JSON_3507_Output(const QString &json_string, _Rec_Output_Head &_rec_out_head, QString &errormsg);
    // One inventory request: the head of `infno` and "input" holding `member` = `body`.
    QString KuCunBaoWen(const QString &infno, const QString &member, const TYbJson &body, const QString &msgid,
                        const QString &inf_time);

    // ---- institution data
    QString JSON_1201_InputMakeString(const QString &fixmedins_type, const QString &fixmedins_name,
                                      const QString &fixmedins_code, const QString &msgid,
                                      const QString &insuplc_admdvs, const QString &inf_time);
    bool JSON_1201_OutputToRec(const QString &json_string, _Rec_Output_Head &_rec_out_head,
                               QList<_Rec_1201_Out_item> &list, QString &errormsg);
    QString JSON_5101_InputMakeString(const QString &msgid, const QString &inf_time);
    bool JSON_5101_Output(const QString &json_string, _Rec_Output_Head &_rec_out_head,
                          QList<_Rec_5101_Out_item> &_list, QString &errormsg);
    QString JSON_5102_InputMakeString(const QString &prac_psn_type, const QString &psn_cert_type,
                                      const QString &certno, const QString &prac_psn_name,
                                      const QString &prac_psn_code, const QString &msgid, const QString &begintime,
                                      const QString &inf_time);
    bool JSON_5102_Output(const QString &json_string, _Rec_Output_Head &_rec_out_head,
                          QList<_Rec_5102_Out_item> &_list, QString &errormsg);
    // Reads the department from the clinic database; a database error propagates.
    QString JSON_3401A_InputMakeString(int deptsn, const QString &msgid, const QString &begintime,
                                       const QString &inf_time);
    bool JSON_3401A_Output(const QString &json_string, _Rec_Output_Head &_rec_out_head, QString &errormsg);
    QString JSON_3403_InputMakeString(const QDateTime &begntime, const QString &hosp_dept_codg,
                                      const QString &hosp_dept_name, const QString &msgid, const QString &begintime,
                                      const QString &inf_time);
    bool JSON_3403_Output(const QString &json_string, _Rec_Output_Head &_rec_out_head, QString &errormsg);

    // ---- card reading (the vendor libraries are loaded once per process and kept)
    // Loads the card reader from `dll_name` (a relative path means the program's folder) and
    // runs its Init; true at once when it is loaded already. A failed Init unloads it again.
    bool DLL_ChuShiHua(const QString &chushihuadizhi, const QString &shiyongdiqu, const QString &dll_name,
                       QString &errormsg);
    bool DLL_DuShenFenZheng(_Rec_DuKaXinXi &_rec_PersonInfo, QString &errormsg);
    bool DLL_DuSheBaoKa(_Rec_DuKaXinXi &_rec_PersonInfo, QString &errormsg);
    bool DLL_DuYiBaoDianZiPingZheng(_Rec_DuKaXinXi &_rec_PersonInfo, QString &errormsg);
    bool DLL_XiuGaiYiBaoMiMa(const QString &jigoubianhao, const QString &shenfenzhenghao, const QString &xingming,
                             const QString &quhuadaima, QString &erweima, QString &errormsg);
    bool DLL_JiaoYanYiBaoMiMa(const QString &jigoubianhao, const QString &shenfenzhenghao,
                              const QString &quhuadaima, QString &erweima, QString &errormsg);
    // Shows the card-read dialog; true with the person's identification when it closed with
    // OK, false when cancelled (the dialog has shown its own messages).
    bool JieKou_DuKaJianQuan(const QDateTime &current_dt, _Rec_DuKaXinXi *_rec_gerenxinxi,
                             QString &errormsg) override;
    // Forgets both vendor libraries (tests).
    static void XieZaiDongTaiKu();
    // The request text as the call log keeps it: an e-voucher token (the document of type
    // "01") is masked, it works as a credential.
    static QString RiZhiWenBen(const QString &request);
    // A text as the call log keeps it: the first RiZhiZuiDaZiFu characters, and when longer a
    // note of its whole length (a log row stays small whatever the peer sent).
    static constexpr int RiZhiZuiDaZiFu = 65536;
    static QString RiZhiZhaiLu(const QString &text);

    // ---- person enquiries
    QString JSON_1101_InputMakeString(const _Rec_1101In &_rec1101in, const QString &msgid,
                                      const QString &insuplc_admdvs, const QString &inf_time);
    bool JSON_1101_OutputToRec(const QString &json_string, _Rec_Output_Head &_rec_out_head,
                               _Rec_1101Out_baseinfo &_rec_baseinfo,
                               QList<_Rec_1101Out_insuinfo_listitem> &_rec_insuinfo_list, QString &errormsg);
    QString JSON_2001_InputMakeString(const _Rec_2001_In &_rec2001in, const QString &msgid,
                                      const QString &insuplc_admdvs, const QString &inf_time);
    bool JSON_2001_OutputToRec(const QString &json_string, _Rec_Output_Head &_rec_out_head,
                               QList<_Rec_2001_Out_item> &_rec_list, QString &errormsg);
    QString JSON_5205_InputMakeString(const QDateTime &begntime, const QDateTime &endtime, const QString &psn_no,
                                      const QString &msgid, const QString &inf_time);
    bool JSON_5205_Output(const QString &json_string, _Rec_Output_Head &_rec_out_head,
                          QList<_Rec_5205_Out_item> &_list, QString &errormsg);
    QString JSON_5206_InputMakeString(const QString &psn_no, const QString &cum_ym, const QString &msgid,
                                      const QString &inf_time);
    bool JSON_5206_Output(const QString &json_string, _Rec_Output_Head &_rec_out_head,
                          QList<_Rec5206Out_item> &_list, QString &errormsg);
    QString JSON_5301_InputMakeString(const QString &psn_no, const QString &msgid, const QString &insuplc_admdvs,
                                      const QString &inf_time);
    bool JSON_5301_Output(const QString &json_string, _Rec_Output_Head &_rec_out_head,
                          QList<_Rec_5301_Out_item> &_list, QString &errormsg);
    QString JSON_5302_InputMakeString(const QString &psn_no, const QString &biz_appy_type, const QString &msgid,
                                      const QString &insuplc_admdvs, const QString &inf_time);
    bool JSON_5302_Output(const QString &json_string, _Rec_Output_Head &_rec_out_head,
                          QList<_Rec5302_Out_item> &_list, QString &errormsg);

    // ---- outpatient settlement: registration to settlement, undoing and reversal
    QString JSON_2201_InputMakeString(const _Rec_2201In &_rec2201in, const QString &msgid,
                                      const QString &insuplc_admdvs, const QString &inf_time);
    bool JSON_2201_Output(const QString &json_string, _Rec_Output_Head &_rec_out_head, _Rec_2201Out &_rec2201out,
                          QString &errormsg);
    QString JSON_2202_InputMakeString(const _Rec_2202In &_rec2202in, const QString &msgid,
                                      const QString &insuplc_admdvs, const QString &inf_time);
    QString JSON_2203_InputMakeString(const _Rec_2203In &_rec2203in, const QList<_Rec_2203In_diseinfo> &list,
                                      const QString &msgid, const QString &insuplc_admdvs, const QString &inf_time);
    bool JSON_2203_Output(const QString &json_string, _Rec_Output_Head &_rec_out_head, QString &errormsg);
    QString JSON_2204_InputMakeString(const QList<_Rec_2204In_listitem> &list, const QString &msgid,
                                      const QString &insuplc_admdvs, const QString &inf_time);
    bool JSON_2204_Output(const QString &json_string, _Rec_Output_Head &_rec_out_head, QString &errormsg);
    QString JSON_2205_InputMakeString(const _Rec_2205In &_rec2205in, const QString &msgid,
                                      const QString &insuplc_admdvs, const QString &inf_time);
    QString JSON_2206_InputMakeString(const _Rec_2206_In &_rec2206in, const QString &msgid,
                                      const QString &insuplc_admdvs, const QString &inf_time);
    bool JSON_2206_Output(const QString &json_string, _Rec_Output_Head &_rec_out_head, _Rec_2206_Out &_rec_2206,
                          QList<_Rec_2206_Out_setldetail> &_list, QString &errormsg);
    QString JSON_2207_InputMakeString(const _Rec_2207_In &_rec2207in, const QString &msgid,
                                      const QString &insuplc_admdvs, const QString &inf_time);
    // Unlike the Part's reader, a null act_pay_dedc reads as 0: an accepted settlement must
    // never be taken for a lost answer (which would reverse it).
    bool JSON_2207_Output(const QString &json_string, _Rec_Output_Head &_rec_out_head, _Rec_2207_Out &_rec_2207,
                          QList<_Rec_2207_Out_setldetail> &_list, QString &errormsg);
    QString JSON_2208_InputMakeString(const _Rec_2208_In &_rec2208in, const QString &msgid,
                                      const QString &insuplc_admdvs, const QString &inf_time);
    bool JSON_2208_Output(const QString &json_string, _Rec_Output_Head &_rec_out_head, _Rec_2208_Out &_rec_2208,
                          QList<_Rec_2208_Out_setldetail> &_list, QString &errormsg);

    // ---- detail audit: 3101 (before the event) and 3102 (during it) share one layout; 3103
    // reports how the warnings were handled and its answer is not read. Records in
    // UYBJK_HuNan_ShenHe.h (3102's are the same types under their own names). A parser appends
    // the violations of an accepted answer to the caller's list; a refusal fills the head only.
    QString JSON_3101_InputMakeString(const struct _Rec_3101In_patient_dtos &_rec_patient_dtos,
                                      const struct _Rec_3101In_fsi_encounter_dtos &_rec_fsi_encounter_dtos,
                                      const QList<struct _Rec_3101IN_fsi_diagnose_dtos_item> &_list_fsi_diagnose_dtos,
                                      const QList<struct _Rec3101In_fsi_order_dtos_item> &_list_fsi_order_dtos,
                                      const QString &trig_scen, const QString &msgid, const QString &insuplc_admdvs,
                                      const QString &inf_time);
    QString JSON_3102_InputMakeString(const struct _Rec_3101In_patient_dtos &_rec_patient_dtos,
                                      const struct _Rec_3101In_fsi_encounter_dtos &_rec_fsi_encounter_dtos,
                                      const QList<struct _Rec_3101IN_fsi_diagnose_dtos_item> &_list_fsi_diagnose_dtos,
                                      const QList<struct _Rec3101In_fsi_order_dtos_item> &_list_fsi_order_dtos,
                                      const QString &trig_scen, const QString &msgid, const QString &insuplc_admdvs,
                                      const QString &inf_time);
    bool JSON_3101_Output(const QString &json_string, _Rec_Output_Head &_rec_out_head,
                          QList<struct _Rec3101Out_result> &_list_rec3101OutResult, QString &errormsg);
    bool JSON_3102_Output(const QString &json_string, _Rec_Output_Head &_rec_out_head,
                          QList<struct _Rec3101Out_result> &_list_rec3102OutResult, QString &errormsg);
    QString JSON_3103_InputMakeString(const QString &warn_type, const QList<struct _Rec3103In_warns_item> &_list,
                                      const QString &msgid, const QString &insuplc_admdvs, const QString &inf_time);
    QString JSON_2601_InputMakeString(const QString &msgid, const QString &insuplc_admdvs, const QString &inf_time,
                                      const QString &psn_no, const QString &omsgid, const QString &oinfno);
    bool JSON_2601_Output(const QString &json_string, _Rec_Output_Head &_rec_out_head, QString &errormsg);
    // 2601 for the transaction sent under `omsgid`: 0 reversed, -1 not (errormsg says why).
    // Writes nothing to the database.
    int ChongZhengJiaoYi(const QString &insuplc_admdvs, const QString &psn_no, const QString &omsgid,
                         const QString &oinfno, QString &errormsg) override;
    // The amount sent in 2206 and 2207: rounded to cents, half away from zero, on the exact value.
    static Decimal JinE_QuZhengDaoFen(const Decimal &x);
    QString JSON_5204_InputMakeString(const QString &psn_no, const QString &setl_id, const QString &mdtrt_id,
                                      const QString &msgid, const QString &insuplc_admdvs, const QString &inf_time);
    bool JSON_5204_Output(const QString &json_string, _Rec_Output_Head &_rec_out_head,
                          QList<_Rec5204Out_item> &_list_5204out, QString &errormsg);
    // ---- reconciliation with the fund and clearing (records in UYBJK_HuNan_DuiZhang.h, named here
    // with "struct" so that this block needs no declaration elsewhere)
    // 3201 sends its amounts as two-decimal text; 3202 and 3203 as JSON numbers; 3203 and 3204
    // name the clinic's own area.
    QString JSON_3201_InputMakeString(const QString &msgid, const QString &insuplc_admdvs, const QString &inf_time,
                                      const QString &insutype, const QString &clr_type, const QString &setl_optins,
                                      const QString &stmt_begndate, const QString &stmt_enddate,
                                      const Decimal &medfee_sumamt, const Decimal &fund_pay_sumamt,
                                      const Decimal &acct_pay, int fixmedins_setl_cnt, const QString &refd_setl_flag);
    bool JSON_3201_Output(const QString &json_string, _Rec_Output_Head &_rec_out_head, struct _Rec_3201_Out &_rec3201out,
                          QString &errormsg);
    QString JSON_3202_InputMakeString(const struct _Rec_3202_In &_rec3202in, const QString &msgid,
                                      const QString &insuplc_admdvs, const QString &inf_time);
    bool JSON_3202_Output(const QString &json_string, _Rec_Output_Head &_rec_out_head, QString &file_qury_no,
                          QString &filename, QString &errormsg);
    QString JSON_3203_InputMakeString(const QString &msgid, const QString &inf_time, const struct _Rec_3203_In &_rec3203in);
    bool JSON_3203_Output(const QString &json_string, _Rec_Output_Head &_rec_out_head, QString &clr_appy_evt_id,
                          QString &errormsg);
    QString JSON_3204_InputMakeString(const QString &msgid, const QString &inf_time, const QString &clr_appy_evt_id);
    bool JSON_3204_Output(const QString &json_string, _Rec_Output_Head &_rec_out_head, QString &errormsg);
    // 3201 on the period's totals; stores the reconciliation when the platform answered (success
    // is an empty errormsg). Refused before anything leaves without the reconciliation right.
    void DuiZongZhang(const QDateTime &dt1, const QDateTime &dt2, const QString &insutype, const QString &clr_type,
                      const QString &clr_optins, Decimal &medfee_sumamt, Decimal &fund_pay_sumamt, Decimal &acct_pay,
                      Decimal &psn_cash_pay, const TmyUserSecurityData &usd, int &fixmedins_setl_cnt, QString &stmt_rslt,
                      QString &stmt_rslt_dscr, QString &errormsg) override;
    // 3203 on the period's totals, refused before sending when the month has an active
    // application; success is a non-empty event id (errormsg tells the outcome either way).
    // Refused before anything leaves without the reconciliation right.
    void QingSuanShenQing(const TmyUserSecurityData &usd, const QDate &dt1, const QDate &dt2, const QString &clr_type,
                          const QString &insutype, const QString &clr_ym, const QString &clr_options,
                          QString &clr_appy_evt_id, QString &errormsg);
    // 3204 of an event; true when the platform revoked it (nothing stored here).
    bool QingSuanShenQingCheXiao(const QString &clr_appy_evt_id, QString &errormsg);
    // The detail reconciliation: the period's file zipped, 9101, 3202, 9102, the result unzipped
    // (size-capped, first entry only) and read. `heji` gets what the file held; `rows` the
    // result lines read before any malformed one. False with the text to show on a failure
    // (a malformed line is a failure too, the rows before it stay).
    bool DuiMingXiZhang(const QDate &dt1, const QDate &dt2, const QString &clr_type, const QString &setl_optins,
                        struct TYiBaoQiJianHeJi &heji, QList<struct TYiBaoDuiMingXiJieGuoHang> &rows, QString &errormsg);
    // Prints the active clearing application of the event through the print service (always -1).
    int MenZhen_QingSuanShenQingDanDaYin(const QString &clr_appy_evt_id, const QString &fixmedins_code,
                                         const QString &clr_type, const QString &insutype,
                                         const TmyUserSecurityData &usd) override;
    QString JSON_5202_InputMakeString(const QString &mdtrt_id, const QString &psn_no, const QString &msgid,
                                      const QString &insuplc_admdvs, const QString &inf_time);
    bool JSON_5202_Output(const QString &json_string, _Rec_Output_Head &_rec_out_head,
                          QList<_Rec_5202_Out_diseinfo_item> &_list, QString &errormsg);
    // In the clinic's own area.
    QString JSON_5203_InputMakeString(const QString &psn_no, const QString &setl_id, const QString &mdtrt_id,
                                      const QString &msgid, const QString &inf_time);
    bool JSON_5203_Output(const QString &json_string, _Rec_Output_Head &_rec_out_head,
                          _Rec_5203_Out_setlinfo &_rec5203outsetlinfo, QString &errormsg);
    // The provincial policy items; its answer has no common head.
    QString JSON_100001_InputMakeString(const QString &psn_No, const QString &setl_Id, const QString &mdtrt_Id,
                                        const QString &msgid, const QString &inf_time);
    bool JSON_100001_Output(const QString &json_string, QList<_Rec_100001Out_item> &_list, QString &errormsg);

    // ---- the settlement statement
    // Prints the statement of settlement `setl_id` (with bShiFouCheXiaoDanJu, `setl_id` is a
    // cancellation's id and the settlement it cancelled is printed) through the print frame
    // "医保门诊结算单"; a settlement not stored here prints nothing. Always -1.
    int MenZhen_JieSuanDanDaYin(const QString &psn_no, const QString &setl_id, const QString &mdtrt_id,
                                bool bShiFouCheXiaoDanJu, const TmyUserSecurityData &usd) override;

    // ---- outpatient pre-settlement, settlement and its local recording
    // The bill header (with its doctor, department and order) and its lines (with their code
    // matching), as the sequence and the settlement window read them; a line's XJJE is its
    // amount as the bill totals it (cut to cents line by line). Errors propagate.
    static fb::DataSet MenZhen_DanJuChaXun(qint64 shoufeidanjuhao);
    static fb::DataSet MenZhen_MingXiChaXun(qint64 shoufeidanjuhao);
    // 2201, 2203, 2204, 2206 on the bill; a failure after the registration undoes it (2205,
    // 2202). Fills the two queries, the open visit and the pre-settlement.
    bool MenZhen_YuJieSuan(fb::DataSet &FDQuery_DanJu, fb::DataSet &FDQuery_MingXi, int shoufeidanjuhao,
                           const QString &psn_no, const QString &insuplc_admdvs, const QString &mdtrt_cert_type,
                           const QString &mdtrt_cert_no, const QString &xianzhong, const QString &yiliaoleibie,
                           const QString &mantebingbianma, const QString &mantebingmingcheng,
                           const QString &gerenjiesuanfangshi, const QString &gerenzhanghushiyongbiaozhi,
                           const QString &yiyuanshenpibiaozhi, _Rec_2201Out &_rec2201out, _Rec_2206_Out &_rec2206out,
                           QList<_Rec_2206_Out_setldetail> &_rec2206setldetail_list, QString &error_msg);
    // 2205 then 2202 for the visit (nothing when it has no id); best effort, silent.
    void MenZhen_CheXiaoZuiJinYuJieSuan(int shoufeidanjuhao, const QString &insuplc_admdvs,
                                        const _Rec_2201Out &rec2201out);
    // The settlement: refused while the bill has an unresolved earlier settlement or carries a
    // settlement id (checked again under the bill's lock with the pending row); signs in when
    // due, commits the pending row, sends 2207. A lost or unreadable answer is reversed at
    // once (the row stays, marked when the reversal worked). An accepted one is recorded at
    // once (settlement row, uploaded lines, the bill's split, the pending row deleted, in one
    // transaction). True when the platform settled; `jilu_error` is then empty, or says the
    // recording failed and the bill waits in the interrupted-settlement window. Every step
    // needs the settlement right of `usd` (a missing sign-in is made under it); without it
    // nothing is sent or stored.
    bool MenZhen_JieSuan(const TmyUserSecurityData &usd, const TMenZhenJieSuanCanShu &p, _Rec_2207_Out &_rec2207out,
                         QList<_Rec_2207_Out_setldetail> &_rec2207setldetail_list, QString &msgid_2207,
                         QString &error_msg, QString &jilu_error);
    // The recording of an accepted settlement, all or nothing.
    static bool MenZhen_JiLuJieSuan(const TmyUserSecurityData &usd, const TMenZhenJieSuanCanShu &p, const _Rec_2207_Out &a, const QString &msgid,
                                    QString &error);
    // After the recording: the platform's fee details (5204) and the person's year totals of
    // the settled insurance type (5206), each all or nothing, silent on failure.
    void MenZhen_JieSuanHouXu(const TmyUserSecurityData &usd, const TMenZhenJieSuanCanShu &p, const _Rec_2207_Out &a);
    // The bill's split: the fund's list-price share of the bill's total `hj` in proportion of
    // `ins` to the settled total, cut to cents; the patient's is the rest. A settled total of 0
    // gives the fund nothing.
    static void JieSuanFenZhang(const Decimal &hj, const Decimal &medfee_sumamt, const Decimal &ins,
                                Decimal &xj_a1k1, Decimal &xj_a2k1);
    // The visit-extension text sent with 2206 and 2207.
    static QString JiuZhenKuoZhanXinXi();
    // Pending-reversal rows; each in a transaction of its own, false (silently) on failure.
    static bool MenZhen_ZengJiaDaiChongZheng(const TmyUserSecurityData &usd, const QString &OMSGID, const QString &XM, const QString &XB,
                                             const QString &PSN_NO, const QString &MDTRT_ID, const QString &INSUTYPE,
                                             const QString &MED_TYPE, const QString &INSUPLC_ADMDVS,
                                             qint64 SHOUFEIDANJUHAO, qint64 JIESUANZHESN, qint64 BINGRENSN,
                                             const Decimal &MEDFEE_SUMAMT, const QDateTime &SETL_TIME);
    // The pending row of a settlement about to be sent, written in a transaction that holds
    // the bill's row: refused, with the reason in `refusal`, when the bill already carries a
    // settlement id or has an unresolved pending row, so that no two workstations (or windows)
    // send a 2207 for one bill. False with `refusal` empty is a database failure.
    static bool MenZhen_ZengJiaDaiChongZheng(TMyDataModule &dm, const TmyUserSecurityData &usd,
                                             const TMenZhenJieSuanCanShu &p, const QString &OMSGID,
                                             const QDateTime &SETL_TIME, QString &refusal);
    // A pending row marked reversed by `usd`, or deleted: under `right`, the settlement's (its
    // answer was lost or refused) or the interrupted-reversal window's (any other right is
    // taken as that window's).
    static bool MenZhen_XiuGaiYiChongZheng(const TmyUserSecurityData &usd, int right, const QString &OMSGID);
    static bool MenZhen_ShanChuYiChongZheng(const TmyUserSecurityData &usd, int right, const QString &OMSGID);
    // The pending row of a settlement whose reversal the platform refused because it does not
    // know the message (the 2207 never reached it): after the operator has checked with the
    // fund that nothing was settled, one with right 10511 removes the row so the bill can be
    // settled again; the removal goes into the interface call log with the row and the reason.
    // Refused with the text in `error` without the right or when the row is gone or marked.
    static bool MenZhen_QingChuDaiChongZheng(const TmyUserSecurityData &usd, const QString &OMSGID,
                                             const QString &yuanyin, QString &error);
    // Tests: runs between an accepted 2207 answer and its recording.
    static void SheZhiJieSuanDaAnHouGouZi(std::function<void()> hook);

private:
    // The flow under way (OperatorScope); none: the call carries no operator.
    const TmyUserSecurityData *m_operator = nullptr;
    int m_operatorRight = 0;

protected:
    // Signs in when due and puts the current sign-in number into the request's head (signed
    // again when head signing is on): a request built before the check must not go out with
    // a stale or empty number. False with the reason when the sign-in failed.
    bool QianDaoHouFaSong(QString &request, QString &errormsg);
    // Signs the head with SM2 when head signing is on.
    void QianMingBaoWenTou(TYbJson &head);
    // One POST: 0, NoAnswer or NotSent. `ms` receives the bytes for the file download;
    // `answer` the text otherwise.
    int FaSongJiaoYi(const QString &request, QString &answer, QString &errormsg);
    int XiaZaiWenJianLiu(const QString &request, QByteArray &ms, QString &errormsg);

    // Runs `body` on the answer's "output" after the head: the common shape of every parser.
    bool JieXiShuChu(const QString &infno, const QString &json_string, _Rec_Output_Head &head, QString &errormsg,
                     const std::function<void(const TYbJson &answer)> &body);
    // One settlement-chain request with a new message id of `t`: 0 answered, NoAnswer or
    // NotSent (errormsg says why).
    int FaSongJieSuanXiaoXi(const std::function<QString(const QString &msgid)> &build, const QDateTime &t,
                            QString &answer, QString &errormsg);

private:
    int post(const QString &request, bool file, QByteArray &body, QString &errormsg);
};

// The national e-voucher library: decodes the QR code a person shows on the phone.
class TYiBao_GuoJiaDongTaiKu : public GLO_Object_JiLei {
public:
    // Asks the library to read and decode an e-voucher for the institution `orgId` through the
    // service at `zhongtai_url`, naming the signed-in operator.
    static bool DLL_JieMaDianZiPingZheng(const QString &zhongtai_url, const QString &orgId, _Rec_DZPZ_JieMa &_rec,
                                         QString &errormsg);
    // The request text given to the library.
    static QString QingQiuWenBen(const QString &orgId, const QString &operatorId, const QString &operatorName);
};
