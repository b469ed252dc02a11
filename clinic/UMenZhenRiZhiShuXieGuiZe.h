#pragma once
// The outpatient log writer without its screen: what the form holds, the checks of a save,
// the warning colours of the vital signs, loading a log into the form and writing it back.
// Both writer forms (Western and Chinese medicine) use it; they differ only in the captions of
// some fields and in the backlog type.

#include "core/UGlobalDefine.h"
#include "data/fb/DataSet.h"
#include "data/UMainDataModule_Records_Clinical.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

class TMyDataModule;
class TmyUserSecurityData;
struct _MenZhenRiZhiRec;

// What the writer form holds. The vital signs are the texts as typed.
struct TMenZhenRiZhiBiaoDan {
    bool zhongYi = false;
    QString menZhenLeiXing;
    QString chuZhenFuZhen;
    QDate jiuZhenRiQi;
    QTime jiuZhenShiJian;
    QDate faBingRiQi;
    QString zhiLiaoXiaoGuo;
    QString tiWen, xueYa1, xueYa2, xueTang, tiZhong;
    QString zhuSu;
    QString bingShi;
    QString tiGeJianCha;      // Chinese form: the four examinations (望闻诊切)
    QString fuZhuJianCha;
    QString bianZhengFenXi;   // Chinese form only
    QString menZhenZhenDuan;
    QString icdBianMa;        // kept with the diagnosis, not shown
    QString menZhenChuLi;     // Chinese form: the treatment method (中医治法)
    QString menZhenYiZhu;
};

// The field a check refused.
enum class TRiZhiZiDuan { Wu, JiuZhenShiJian, TiWen, XueYa1, XueYa2, XueTang, TiZhong, ZhuSu };

class TMenZhenRiZhiShuXieGuiZe {
public:
    static const QStringList &MenZhenLeiXingLieBiao();   // "普通门诊" first
    static const QStringList &ChuZhenFuZhenLieBiao();    // "初诊", "复诊"
    static const QStringList &ZhiLiaoXiaoGuoLieBiao();   // "治愈" .. "死亡"

    // A typed vital sign: -1 when empty or not a number.
    static double ShengMingTiZheng(const QString &text);
    // How a stored vital sign shows: empty when not measured (< 0); a measured 0 shows as 0.
    static QString XianShi(double v, int decimals);
    // Does the typed value reach the warning threshold of its field (temperature 37.3,
    // systolic 140, diastolic 90, sugar 7)? Weight and other fields never warn.
    static bool JingGao(TRiZhiZiDuan ziduan, const QString &text);

    // The checks of a save against the server's time; an empty text passes. Pushing to the
    // backlog checks nothing, so a log can be parked half written.
    static QString JianCha(const TMenZhenRiZhiBiaoDan &f, const QDateTime &serverNow, bool push,
                           TRiZhiZiDuan *ziduan = nullptr);

    // The backlog type of a log of this form.
    static QString DaiBanLeiXing(bool zhongYi);

    TMenZhenRiZhiShuXieGuiZe(TMyDataModule &dm, const TmyUserSecurityData &usd) : m_dm(dm), m_usd(usd) {}

    // The form with its defaults: first items of the lists, the dates at the server's time.
    TMenZhenRiZhiBiaoDan MoRen(bool zhongYi);
    // Loads log sn into the form; false (form untouched) when there is no such log.
    bool DuQu(qint64 sn, TMenZhenRiZhiBiaoDan &f);

    // The quick-pick presets of a subject the user may use (own and shared), and the log
    // templates of a form (own and shared), each in the order their menus show them.
    fb::DataSet YuShe(const QString &kemu);
    fb::DataSet MuBan(bool zhongYi);
    // Overwrites the texts of the form with template n (type, dates, vital signs and the kept
    // code stay); false when there is no such template.
    bool TaoYongMuBan(qint64 n, TMenZhenRiZhiBiaoDan &f);
    // Saves the form's texts as a new private template of the user named `mingcheng` in class
    // `dalei`; an empty name is refused with its text. `liushuisn` gets the new number.
    bool ShouCangMuBan(const TMenZhenRiZhiBiaoDan &f, const QString &mingcheng, const QString &dalei,
                       QString &errormsg, qint64 *liushuisn = nullptr);

    // Checks and writes the log of the patient. A new log (sn < 1) draws its number into sn at
    // once, so a retried save reuses it. Returns the number, or -1 with the reason and the
    // refused field.
    qint64 CunPan(const TMenZhenRiZhiBiaoDan &f, const TPatientData &pd, qint64 &sn, bool push, QString &errormsg,
                  TRiZhiZiDuan *ziduan = nullptr);

private:
    TMyDataModule &m_dm;
    const TmyUserSecurityData &m_usd;
};
