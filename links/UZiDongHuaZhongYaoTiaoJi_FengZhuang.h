#pragma once
// Sending one herbal prescription to an automatic granule-dispensing machine.
//
// The machine's vendor takes prescriptions either in its own intermediate database (two tables,
// T_DATA_PRESCRIPTION and T_DATA_PRESCRIPTION_DETAIL, on Microsoft SQL Server, reached through
// Qt's ODBC driver and FreeTDS) or as one JSON request to its web service. Both start from the
// same plain record of the order (TZhongYaoTiaoJiChuFang, read with ZhongYaoTiaoJi_DuQuChuFang);
// the row builders and the JSON writer are pure functions so that the vendor's layouts can be
// checked without a machine.
//
// Rules kept for the machine's sake:
//   - amounts are worked out exactly (Decimal) and only then handed over as the vendor's
//     floating-point columns;
//   - the age is in completed calendar years on the workstation's clock;
//   - a prescription is written once: the duplicate check and the inserts share one transaction
//     whose check keeps its lock until commit, so two workstations pushing one order write it
//     once;
//   - the password never appears in a message; the link asks the driver for encryption.

#include "core/Decimal.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <atomic>

class TMyDataModule;

// One herbal line of the order (G_YIZHU_A2 with FENLEI = "草药").
struct TZhongYaoTiaoJiMingXi {
    qint64 mingXiJiLuSN = 0;
    qint64 mlsn = 0;
    QString mc, gg, dw, yongFa, caoYaoPaoZhi;
    int yongLiang = 0; // grams per dose
    int tianShu = 0;   // doses
    Decimal danJia;    // DANJIA_K2, price of one gram
    bool shiFouZiBei = false;
    int xuHao = 0;     // PEIYAO_KELI_XUHAO, 0 when not numbered
};

// The order header with the patient, prescriber and department it names.
struct TZhongYaoTiaoJiChuFang {
    qint64 yiZhuJiLuSN = 0;
    QString xingMing, xingBie, dianHua, diZhi, keShi, yiSheng;
    QDate chuShengRiQi;          // null when unknown
    QDateTime yiZhuShiJian;
    bool yiShouFei = false;      // SHOUFEIBIAOZHI
    int fuShu = 0;               // PEIYAO_KELI_FUSHU
    Decimal danJiJiaGe;          // PEIYAO_KELI_DANJIJIAGE, price of one dose
    int xiangMuShuLiang = 0;     // PEIYAO_KELI_XIANGMUSHULIANG
    QVector<TZhongYaoTiaoJiMingXi> mingXi; // herbal lines by PEIYAO_KELI_XUHAO
};

// Reads the order's header and herbal lines; false when the order does not exist.
bool ZhongYaoTiaoJi_DuQuChuFang(TMyDataModule *dm, qint64 yizhujilusn, TZhongYaoTiaoJiChuFang &out);

// Completed calendar years from `birth` to `now` (0 for a null or future birth date).
int ZhongYaoTiaoJi_ZhouSui(const QDate &birth, const QDateTime &now);

// The columns of the two vendor tables, in the order of the inserts.
const QStringList &ZhongYaoTiaoJi_ChuFangLie();
const QStringList &ZhongYaoTiaoJi_MingXiLie();
// The T_DATA_PRESCRIPTION row (28 values) and the detail rows (8 values each; self-supplied
// lines left out, the others keeping their numbers). Null values are typed nulls.
QVector<QVariant> ZhongYaoTiaoJi_ChuFangHang(const TZhongYaoTiaoJiChuFang &cf, const QDateTime &now);
QVector<QVector<QVariant>> ZhongYaoTiaoJi_MingXiHang(const TZhongYaoTiaoJiChuFang &cf);

// Common base of the two ways of sending.
class TZhongYaoZiDongTiaoJi_JieKou {
public:
    virtual ~TZhongYaoZiDongTiaoJi_JieKou();
};

// The JSON request to the vendor's web service.
class TZhongYaoZiDongTiaoJi_GuiYuanYiSheng : public TZhongYaoZiDongTiaoJi_JieKou {
public:
    explicit TZhongYaoZiDongTiaoJi_GuiYuanYiSheng(const QString &httpaddr);

    // The request document, compact, members in the vendor's order; `dangQianHang` is the line
    // the list is positioned on (its days and usage go into the header). "" without lines.
    QString JSON_InputMakeString(const TZhongYaoTiaoJiChuFang &cf, int dangQianHang, int meirijishu,
                                 bool yinpianliangweizhun, const QDate &today = QDate::currentDate()) const;
    // Posts the document; 0 with the reply text, or -1 with the reason. Waits in a local event
    // loop (seconds, not minutes) and gives up when `cancel` is set.
    int Call_InterfaceService(const QString &json_str_jysr, QString &json_str_jysc, QString &errormsg,
                              const std::atomic_bool *cancel = nullptr) const;

    // Time-outs of the request; tests shorten them.
    static int &LianJieChaoShiMs(); // 5000
    static int &DuQuChaoShiMs();    // 30000

private:
    QString m_HttpAddr;
};

// The vendor's intermediate database.
class TZhongYaoZiDongTiaoJi_MSSQL : public TZhongYaoZiDongTiaoJi_JieKou {
public:
    TZhongYaoZiDongTiaoJi_MSSQL();
    ~TZhongYaoZiDongTiaoJi_MSSQL() override;

    // The FreeTDS connection string of the settings (port 0 or less: the server's default;
    // encryption required; the values quoted so that none can add a keyword).
    static QString LianJieZiFuChuan(const QString &serverip, const QString &database, const QString &username,
                                    const QString &password, int port);
    // Connects with SQL Server authentication; true when already connected.
    bool ConnectToMSSQL(const QString &serverip, const QString &database, const QString &username,
                        const QString &userpassword, int port, QString &errormsg);
    // Connects with a whole ODBC connection string (another vendor driver, or a test database).
    bool ConnectOdbc(const QString &connectionString, QString &errormsg);
    bool isConnected() const;
    // When not empty, ConnectToMSSQL uses this whole connection string instead of the settings'
    // FreeTDS link (tests point it at a local database through another ODBC driver).
    static QString &TiDaiLianJie();

    // Writes the prescription once; false with the reason (empty when there is nothing to send).
    bool PushData(const TZhongYaoTiaoJiChuFang &cf, QString &errormsg,
                  const QDateTime &now = QDateTime::currentDateTime());

private:
    QString cleaned(const QString &text) const;

    QString m_ConnectionName;
    QString m_UserPassword; // only to keep it out of driver messages
};
