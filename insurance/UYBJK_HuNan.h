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

#include "UYBJK_JiXianBan.h"

#include <QByteArray>
#include <functional>

// What the program shows while a gateway call runs. The program installs one; without one
// the call waits silently (tests, tools).
class TYiBaoDengDaiTiShi {
public:
    virtual ~TYiBaoDengDaiTiShi() = default;
    // Called when a call starts and when it ends; the notice may appear after a delay.
    virtual void KaiShi(const QString &infno) = 0;
    virtual void JieShu() = 0;
};

class THuNanYB : public TYiBaoJiXianBan {
public:
    // Read and connect time-out of one POST.
    static constexpr int DefaultTimeoutMs = 1200000;
    static void SheZhiChaoShiHaoMiao(int ms); // tests shorten it
    static int ChaoShiHaoMiao();
    static void SheZhiDengDaiTiShi(TYiBaoDengDaiTiShi *notice);
    // The operator whose name (and the clinic's phone) the department upload sends.
    static void SheZhiDengLuYongHu(const QString &userName, const QString &jiGouDianHua);
    static QString DengLuYongHuMing();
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

    // The daily sign-in. Until the sign-in transactions are built, no sign-in is ever due.
    bool JieKou_ShiFouXuYaoQianDao() override;
    bool JieKou_QianDao(QString &errormsg) override;

    // ---- transport
    // 0: the platform answered (json_str_jysc holds the answer); -1: no answer, errormsg says why.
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

    // ---- file transfer
    QString JSON_9101_InputMakeString(const QString &file_name, const QString &msgid, const QString &inf_time,
                                      const QByteArray &ms_zip);
    bool JSON_9101_Output(const QString &json_string, _Rec_Output_Head &_rec_out_head, _Rec_9101Out &_rec9101out,
                          QString &errormsg);
    QString JSON_9102_InputMakeString(const QString &file_qury_no, const QString &file_name, const QString &ver,
                                      const QString &msgid, const QString &inf_time);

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

protected:
    // One POST. `raw` receives the bytes for the file download; `answer` the text otherwise.
    bool FaSongJiaoYi(const QString &request, QString &answer, QString &errormsg);
    bool XiaZaiWenJianLiu(const QString &request, QByteArray &ms, QString &errormsg);

    // Runs `body` on the answer's "output" after the head: the common shape of every parser.
    bool JieXiShuChu(const QString &infno, const QString &json_string, _Rec_Output_Head &head, QString &errormsg,
                     const std::function<void(const TYbJson &answer)> &body);

private:
    bool post(const QString &request, bool file, QByteArray &body, QString &errormsg);
};
