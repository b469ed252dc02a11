#pragma once
// The rules of the registration desk without its screen: the lists it offers, the field
// helpers, the checks before a save and the save itself (patient, membership, photo, and the
// ticket booked with it).

#include "core/Decimal.h"
#include "core/UGlobalDefine.h"
#include "core/URightsCatalogue.h"
#include "data/fb/DataSet.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

class TMyDataModule;
class TmyUserSecurityData;

// One entry of the fee-item list: "(无)" first (MLSN -1, price 0), then the registration items.
struct TGuaHaoFeiXiang {
    qint64 MLSN = -1;
    Decimal DJ_SJ;
    QString text;
};

// One booking target: "(无)", a doctor (with the doctor's default fee item) or a department.
struct TGuaHaoMuBiao {
    qint64 YiShengSN = -1;
    qint64 KeShiSN = -1;
    qint64 FeiXiangMLSN = -1;
    QString text;
};

// One member type of the chooser: tag "(非会员)" for no membership, else the type number.
struct THuiYuanLeiXingXiang {
    QString tag;
    QString text;
};

// What the desk hands to a save.
struct TDengJiShuRu {
    qint64 aac001 = -1;      // below 1: a new patient
    TPatientData pd;         // the patient section; csrq left empty when no valid date was typed
    QString huiyuanXuanZe;   // tag of the selected member type
    QString huiyuanYuanYou;  // tag the chooser remembered when it was filled
    bool touxiangGaiBian = false;
    QByteArray touxiangJpeg; // the new photo as JPEG; empty with touxiangGaiBian = remove it
    bool tongbuGuaHao = false;
    bool shifouFuKuan = false;
    TGuaHaoFeiXiang feixiang;
    TGuaHaoMuBiao mubiao;
    QDate yuyueRiQi;
    QString shijianduan;
    QString youxianji;
    QString beizhu;
};

struct TDengJiJieGuo {
    enum class Zhuangtai {
        DangAnShiBai,   // nothing stored: the patient, membership or photo failed
        ChengGong,      // stored, and booked when asked
        GuaHaoShiBai    // the patient is stored, the booking failed
    };
    Zhuangtai zhuangtai = Zhuangtai::DangAnShiBai;
    qint64 aac001 = -1;
    qint64 danjuhao = -1; // the booked ticket; -1 when none was booked
    QString xiaoxi;       // what the desk tells the person
};

class TGuaHaoDengJiCunPan {
public:
    static const QString FeiHuiYuan; // "(非会员)"

    // `right` is the right of the window the card is saved from: the desk's registration, or
    // the workbench's acceptance.
    TGuaHaoDengJiCunPan(TMyDataModule &dm, const TmyUserSecurityData &usd, int right = Right::Registration)
        : m_dm(dm), m_usd(usd), m_right(right)
    {
    }

    // Lists of the desk.
    QList<TGuaHaoFeiXiang> FeiXiangLieBiao();
    QList<TGuaHaoMuBiao> MuBiaoLieBiao();
    // "(非会员)" and the member types in use, plus the patient's own type even when closed;
    // `dangqian` receives the patient's current tag.
    QList<THuiYuanLeiXingXiang> HuiYuanLeiXing(qint64 aac001, QString &dangqian);

    // The address presets the operator may pick from: shared ones and the operator's own.
    fb::DataSet DiZhiYuShe();

    // Field helpers.
    // The ethnicity presets: an empty entry first, then the groups.
    static const QStringList &MinZuLieBiao();
    // "yyyyMMdd" of a valid 15- or 18-digit resident ID, "" otherwise.
    static QString ChuShengRiQiOfId(const QString &sfzh);
    // "男"/"女" from a valid resident ID's sequence digit, "" otherwise.
    static QString XingBieOfId(const QString &sfzh);
    // A typed weight (kg) within 1..200, else -1; height (cm) within 20..250, else -1.
    static double TiZhongOf(const QString &text);
    static double ShenGaoOf(const QString &text);
    // How a stored weight or height shows: "#0.00", empty for no value (<= 0).
    static QString ShenTiShuJuWenBen(const TValue &v);
    // The birth date a typed "yyyyMMdd" text stands for; invalid when it is not a date.
    static QDate ChuShengRiQiOf(const QString &text);
    // The refusal for a typed birth-date text: not a date, or later than `today` (the server's
    // date); empty for an empty text or a usable date.
    static QString ChuShengRiQiCuoWu(const QString &text, const QDate &today);
    // The same against the server's date, for a window's field; when the server cannot be asked
    // it says nothing and leaves the refusal to the save, which checks again.
    QString ChuShengRiQiJuJue(const QString &text);
    // What the age box shows for a typed birth-date text; nothing for an empty one.
    static QString NianLingWenBen(const QString &text);
    // How a stored birth date shows in its box: "yyyyMMdd", empty when none is stored (the
    // archive reads a missing date as the zero day 1899-12-30).
    static QString ChuShengRiQiWenBen(const TValue &csrq);

    // The first failed check of a save: which control, and the text; an empty text passes.
    enum class KongJian { Wu, XingMing, XingBie, FeiXiang, MuBiao };
    struct JianChaJieGuo {
        KongJian kongjian = KongJian::Wu;
        QString xiaoxi;
    };
    static JianChaJieGuo JianCha(const TDengJiShuRu &in);
    // How many other patients carry the resident ID (0 for an empty ID).
    qint64 ChongFuShenFenZheng(const QString &sfzh, qint64 aac001);

    // Stores the patient, the membership change and the photo in one transaction, then books
    // the ticket when asked. A booking that fails leaves the patient stored and is reported as
    // such; no ticket number is handed out for it.
    TDengJiJieGuo CunPan(const TDengJiShuRu &in);

private:
    void huiyuanBianGeng(const TDengJiShuRu &in, qint64 aac001);
    qint64 guaHao(const TDengJiShuRu &in, qint64 aac001, QString &why);

    TMyDataModule &m_dm;
    const TmyUserSecurityData &m_usd;
    int m_right;
};
