/*
 * Reads one order into a plain record, then turns that record into a JSON document posted to the
 * vendor's web service or into rows for the vendor's SQL Server tables. ZhongYaoTiaoJi_DuQuChuFang
 * comes first; the row builders and JSON_InputMakeString read the record without changing it and
 * leave self-supplied lines out of the details. On the database way the link must be open before
 * PushData, which checks for a duplicate and inserts header and details in one transaction. A
 * database object owns one named Qt connection until it is destroyed. The time-outs and the
 * replacement connection string are statics shared by the whole process.
 */
#include "UZiDongHuaZhongYaoTiaoJi_FengZhuang.h"

#include "URenGongZhiNengHttp.h"
#include "core/UzqkFunPack_Text.h"
#include "data/UDataAccess.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace {

// A null that still carries its type, so the driver can bind the parameter as text; a
// default-constructed QVariant would have no type to bind. nullDateTime does the same for date
// columns.
QVariant nullText() { return QVariant(QMetaType::fromType<QString>()); }
QVariant nullDateTime() { return QVariant(QMetaType::fromType<QDateTime>()); }

// One JSON value written compactly, escaped by Qt (members are written by hand to keep the
// vendor's order, which a QJsonObject would sort).
QString jsonValue(const QJsonValue &v)
{
    // QJsonDocument takes an array or an object as its root, so the value is wrapped in a
    // one-element array and the brackets are cut off again: the text a"b becomes ["a\"b"] and then
    // "a\"b".
    const QByteArray a = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(a.mid(1, a.size() - 2));
}
QString jsonText(const QString &s) { return jsonValue(QJsonValue(s)); }
// An exact amount as a JSON number ("3.5", "12").
QString jsonNumber(const Decimal &d) { return d.normalized().toString(); }

// Builds an object in the order of the calls. m_text holds the opening brace but no closing one
// until done() is called: text("Code", "12") and number("Days", 7) leave {"Code":"12","Days":7 and
// done() adds the brace.
class JsonObjectWriter {
public:
    // rawValue goes in as it stands, so it must already be valid JSON; plain text has to come
    // through text(), which quotes and escapes it. An empty m_text marks the first member, which
    // gets the brace instead of a comma.
    void member(const char *name, const QString &rawValue)
    {
        m_text += (m_text.isEmpty() ? QStringLiteral("{") : QStringLiteral(",")) + jsonText(QString::fromLatin1(name))
            + QLatin1Char(':') + rawValue;
    }
    void text(const char *name, const QString &s) { member(name, jsonText(s)); }
    void number(const char *name, qint64 n) { member(name, QString::number(n)); }
    void number(const char *name, const Decimal &d) { member(name, jsonNumber(d)); }
    void boolean(const char *name, bool b) { member(name, b ? QStringLiteral("true") : QStringLiteral("false")); }
    QString done() const { return m_text.isEmpty() ? QStringLiteral("{}") : m_text + QLatin1Char('}'); }

private:
    QString m_text;
};

// The price of this herb in one dose, worked out in Decimal: 10 g at 0.35 gives 3.50. The number
// of doses does not enter into it.
Decimal lineAmount(const TZhongYaoTiaoJiMingXi &m) { return Decimal::fromInt(m.yongLiang) * m.danJia; }

// An ODBC connection-string value in braces, so that ";" or "=" in it cannot start a keyword.
QString odbcValue(const QString &v)
{
    QString s = v;
    // Inside a braced ODBC value a closing brace is written twice, otherwise it would end the
    // value early: p}w becomes {p}}w}.
    s.replace(QLatin1Char('}'), QStringLiteral("}}"));
    return QLatin1Char('{') + s + QLatin1Char('}');
}

} // namespace

bool ZhongYaoTiaoJi_DuQuChuFang(TMyDataModule *dm, qint64 yizhujilusn, TZhongYaoTiaoJiChuFang &out)
{
    // Cleared before the query, so an order that is not found leaves serial 0 and no lines, which
    // both JSON_InputMakeString and PushData refuse.
    out = TZhongYaoTiaoJiChuFang();
    // The left joins keep the order's row even when its prescriber, patient or department has no
    // match. The department is the prescriber's own, reached through B.DEPTSN.
    const fb::DataSet h = dataaccess::query(*dm,
        QStringLiteral("SELECT A.YIZHUJILUSN, A.YIZHUSHIJIAN, A.SHOUFEIBIAOZHI, A.PEIYAO_KELI_FUSHU,"
                       " A.PEIYAO_KELI_DANJIJIAGE, A.PEIYAO_KELI_XIANGMUSHULIANG, B.USERNAME, D.AAC003, D.XB,"
                       " D.CSRQ, D.LXDZ_TXDZ, D.LXDH, E.DEPTNAME"
                       " FROM G_YIZHU_A1 A LEFT JOIN G_AE01_A1 B ON A.YIZHUZHESN = B.USERSN"
                       " LEFT JOIN G_JCXXB D ON A.BINGRENSN = D.AAC001"
                       " LEFT JOIN G_AE02_A1 E ON E.DEPTSN = B.DEPTSN WHERE A.YIZHUJILUSN = :N"),
        {{QStringLiteral("N"), yizhujilusn}});
    if (h.isEmpty())
        return false;
    out.yiZhuJiLuSN = yizhujilusn;
    out.xingMing = h.tvalue(0, QStringLiteral("AAC003")).asString().trimmed();
    out.xingBie = h.tvalue(0, QStringLiteral("XB")).asString().trimmed();
    out.dianHua = h.tvalue(0, QStringLiteral("LXDH")).asString().trimmed();
    out.diZhi = h.tvalue(0, QStringLiteral("LXDZ_TXDZ")).asString().trimmed();
    out.keShi = h.tvalue(0, QStringLiteral("DEPTNAME")).asString().trimmed();
    out.yiSheng = h.tvalue(0, QStringLiteral("USERNAME")).asString().trimmed();
    // Without a stored birth date chuShengRiQi stays null, which later gives AGE 0 in the table
    // row and an empty AgeYear in the JSON.
    const TValue csrq = h.tvalue(0, QStringLiteral("CSRQ"));
    if (!csrq.isEmpty())
        out.chuShengRiQi = csrq.asDateTime().date();
    out.yiZhuShiJian = h.tvalue(0, QStringLiteral("YIZHUSHIJIAN")).asDateTime();
    out.yiShouFei = h.tvalue(0, QStringLiteral("SHOUFEIBIAOZHI")).asBoolean();
    out.fuShu = h.tvalue(0, QStringLiteral("PEIYAO_KELI_FUSHU")).asInteger();
    out.danJiJiaGe = h.tvalue(0, QStringLiteral("PEIYAO_KELI_DANJIJIAGE")).asDecimal();
    out.xiangMuShuLiang = h.tvalue(0, QStringLiteral("PEIYAO_KELI_XIANGMUSHULIANG")).asInteger();

    // Unnumbered lines come last, in the order of their own serials. This order matters beyond
    // display, because JSON_InputMakeString picks the current line by its position in mingXi.
    const fb::DataSet l = dataaccess::query(*dm,
        QStringLiteral("SELECT MINGXIJILUSN, MLSN, MC, GG, DW, YONGLIANG, TIANSHU, YONGFA, DANJIA_K2, SHIFOUZIBEI,"
                       " CAOYAOPAOZHI, PEIYAO_KELI_XUHAO FROM G_YIZHU_A2"
                       " WHERE YIZHUJILUSN = :N AND FENLEI = :FL ORDER BY PEIYAO_KELI_XUHAO ASC NULLS LAST, MINGXIJILUSN ASC"),
        {{QStringLiteral("N"), yizhujilusn}, {QStringLiteral("FL"), QStringLiteral("草药")}});
    for (int r = 0; r < l.rowCount(); ++r) {
        TZhongYaoTiaoJiMingXi m;
        m.mingXiJiLuSN = l.tvalue(r, QStringLiteral("MINGXIJILUSN")).asInt64();
        m.mlsn = l.tvalue(r, QStringLiteral("MLSN")).asInt64();
        m.mc = l.tvalue(r, QStringLiteral("MC")).asString().trimmed();
        m.gg = l.tvalue(r, QStringLiteral("GG")).asString().trimmed();
        m.dw = l.tvalue(r, QStringLiteral("DW")).asString().trimmed();
        m.yongFa = l.tvalue(r, QStringLiteral("YONGFA")).asString().trimmed();
        m.caoYaoPaoZhi = l.tvalue(r, QStringLiteral("CAOYAOPAOZHI")).asString().trimmed();
        m.yongLiang = l.tvalue(r, QStringLiteral("YONGLIANG")).asInteger();
        m.tianShu = l.tvalue(r, QStringLiteral("TIANSHU")).asInteger();
        m.danJia = l.tvalue(r, QStringLiteral("DANJIA_K2")).asDecimal();
        m.shiFouZiBei = l.tvalue(r, QStringLiteral("SHIFOUZIBEI")).asBoolean();
        m.xuHao = l.tvalue(r, QStringLiteral("PEIYAO_KELI_XUHAO")).asInteger();
        out.mingXi.append(m);
    }
    // True means that the header exists; an order without herbal lines also ends here, with mingXi
    // empty. The senders test for that themselves.
    return true;
}

int ZhongYaoTiaoJi_ZhouSui(const QDate &birth, const QDateTime &now)
{
    if (!birth.isValid() || !now.isValid())
        return 0;
    const QDate today = now.date();
    // Starts from the difference of the years and takes one off before the birthday: born
    // 2000-05-20, the result on 2024-05-19 is 24 - 1 = 23, and a day later 24. A birth date in the
    // future would go below zero and is cut to 0 on return.
    int years = today.year() - birth.year();
    // the birthday has not come yet this year (29 February counts from 1 March in other years)
    if (today.month() < birth.month() || (today.month() == birth.month() && today.day() < birth.day()))
        --years;
    return years < 0 ? 0 : years;
}

// These names and the values of ZhongYaoTiaoJi_ChuFangHang are matched by position alone. A column
// added, removed or moved here needs the same change there, or the values land in the wrong
// columns.
const QStringList &ZhongYaoTiaoJi_ChuFangLie()
{
    static const QStringList cols = {
        QStringLiteral("[AUTOID]"), QStringLiteral("[ID]"), QStringLiteral("[REGISTER_ID]"), QStringLiteral("[NAME]"),
        QStringLiteral("[SEX]"), QStringLiteral("[AGE]"), QStringLiteral("[TELE]"), QStringLiteral("[EMAIL]"),
        QStringLiteral("[DEPARTMENT_NAME]"), QStringLiteral("[DOCTOR_NAME]"), QStringLiteral("[PRESCRIPTION_NAME]"),
        QStringLiteral("[PRESCRIBE_TIME]"), QStringLiteral("[CREATOR_NAME]"), QStringLiteral("[CREATION_TIME]"),
        QStringLiteral("[VALUE_SN]"), QStringLiteral("[VALUER_NAME]"), QStringLiteral("[VALUATION_TIME]"),
        QStringLiteral("[PRICE]"), QStringLiteral("[QUANTITY]"), QStringLiteral("[QUANTITY_DAY]"),
        QStringLiteral("[PRICE_TOTAL]"), QStringLiteral("[PAYMENT_TYPE]"), QStringLiteral("[PAYMENT_STATUS]"),
        QStringLiteral("[DATA_SOURCE]"), QStringLiteral("[DEVICE_ID]"), QStringLiteral("[PROCESS_STATUS]"),
        QStringLiteral("[DESCRIPTION]"), QStringLiteral("[GRANULE_COUNT]")};
    return cols;
}

// Matched by position with the eight values that ZhongYaoTiaoJi_MingXiHang appends for a line.
const QStringList &ZhongYaoTiaoJi_MingXiLie()
{
    static const QStringList cols = {QStringLiteral("[ID]"),         QStringLiteral("[NO]"),
                                     QStringLiteral("[GRANULE_ID]"), QStringLiteral("[GRANULE_NAME]"),
                                     QStringLiteral("[DOSE_HERB]"),  QStringLiteral("[EQUIVALENT]"),
                                     QStringLiteral("[DOSE]"),       QStringLiteral("[PRICE]")};
    return cols;
}

QVector<QVariant> ZhongYaoTiaoJi_ChuFangHang(const TZhongYaoTiaoJiChuFang &cf, const QDateTime &now)
{
    // Products are formed in Decimal and turned into double last, so no rounding error is
    // multiplied. With 7 doses at 12.5 the row gets PRICE 12.5, QUANTITY 14, QUANTITY_DAY 7 and
    // PRICE_TOTAL 87.5.
    const Decimal fuShu = Decimal::fromInt(cf.fuShu);
    return {nullText(),
            QString::number(cf.yiZhuJiLuSN),
            nullText(),
            cf.xingMing.trimmed(),
            cf.xingBie.trimmed(),
            ZhongYaoTiaoJi_ZhouSui(cf.chuShengRiQi, now),
            cf.dianHua.trimmed(),
            nullText(),
            cf.keShi.trimmed(),
            cf.yiSheng.trimmed(),
            nullText(),
            cf.yiZhuShiJian.isValid() ? QVariant(cf.yiZhuShiJian) : nullDateTime(),
            nullText(),
            nullDateTime(),
            nullText(),
            nullText(),
            nullDateTime(),
            cf.danJiJiaGe.toDouble(),
            (fuShu * Decimal::fromInt(2)).toDouble(),
            fuShu.toDouble(),
            (fuShu * cf.danJiJiaGe).toDouble(),
            QStringLiteral("自费"),
            QStringLiteral("PAYED"),
            QStringLiteral("HIS"),
            nullText(),
            QStringLiteral("NEW"),
            nullText(),
            cf.xiangMuShuLiang};
}

QVector<QVector<QVariant>> ZhongYaoTiaoJi_MingXiHang(const TZhongYaoTiaoJiChuFang &cf)
{
    QVector<QVector<QVariant>> rows;
    for (const TZhongYaoTiaoJiMingXi &m : cf.mingXi) {
        if (m.shiFouZiBei)
            continue;
        // The first value repeats the text that the header row has in [ID]; it is what ties a
        // detail row to its prescription.
        rows.append({QString::number(cf.yiZhuJiLuSN), m.xuHao, QString::number(m.mlsn), m.mc.trimmed(),
                     double(m.yongLiang), 0, 0, lineAmount(m).toDouble()});
    }
    return rows;
}

TZhongYaoZiDongTiaoJi_JieKou::~TZhongYaoZiDongTiaoJi_JieKou() = default;

// ---- the web service ----

TZhongYaoZiDongTiaoJi_GuiYuanYiSheng::TZhongYaoZiDongTiaoJi_GuiYuanYiSheng(const QString &httpaddr)
    : m_HttpAddr(httpaddr.trimmed())
{
}

// Hands out a reference to the static, so assigning to it changes the connect time-out for the
// objects of the whole process. It is read when a request is built, so a change takes effect from
// the next call.
int &TZhongYaoZiDongTiaoJi_GuiYuanYiSheng::LianJieChaoShiMs()
{
    static int ms = 5000;
    return ms;
}

int &TZhongYaoZiDongTiaoJi_GuiYuanYiSheng::DuQuChaoShiMs()
{
    static int ms = 30000;
    return ms;
}

QString TZhongYaoZiDongTiaoJi_GuiYuanYiSheng::JSON_InputMakeString(const TZhongYaoTiaoJiChuFang &cf, int dangQianHang,
                                                                    int meirijishu, bool yinpianliangweizhun,
                                                                    const QDate &today) const
{
    // The empty result tells the caller that there is nothing to send. The test must also come
    // before the next line, since an empty list has no line to take.
    if (cf.yiZhuJiLuSN <= 0 || cf.mingXi.isEmpty())
        return QString();
    const TZhongYaoTiaoJiMingXi &cur = cf.mingXi.at(qBound(0, dangQianHang, int(cf.mingXi.size()) - 1));
    const QString code = QString::number(cf.yiZhuJiLuSN);
    JsonObjectWriter w;
    w.text("Code", code);
    w.text("Patient", cf.xingMing.trimmed());
    w.text("AgeYear", cf.chuShengRiQi.isValid() ? TzqkFunPack_Text::zqkConvertBirthdayToAgeByDate(cf.chuShengRiQi, today)
                                                : QString());
    w.text("Sex", cf.xingBie.trimmed());
    // The offset is appended as text and nothing is converted, so the stored time is taken to be
    // in that zone already: 08:30 on 20 May 2024 becomes 2024-05-20T08:30:00+08:00.
    w.text("PrescribeTime", cf.yiZhuShiJian.isValid()
                                ? cf.yiZhuShiJian.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss")) + QStringLiteral("+08:00")
                                : QString());
    w.number("Days", qint64(cur.tianShu));
    w.number("Frequency", qint64(meirijishu));
    w.text("Department", cf.keShi.trimmed());
    w.text("PhysicianName", cf.yiSheng.trimmed());
    w.boolean("BaseOnHerbDose", yinpianliangweizhun);
    w.text("QuYaoNo", code);
    w.text("JianFa", QString());
    w.text("YongFaXiang", cur.yongFa.trimmed());
    w.number("Usage", qint64(0));
    w.text("Addr", cf.diZhi.trimmed());
    w.text("PayType", QStringLiteral("系统外收款"));
    w.text("Phone", cf.dianHua.trimmed());
    w.text("RegId", QString());
    w.number("TotalPrice", qint64(0));
    w.text("Bed", QString());
    w.number("DeliveryWay", qint64(0));
    w.text("Description", cur.yongFa.trimmed());
    w.number("DrugType", qint64(1));
    w.number("MedicineCount", qint64(cf.xiangMuShuLiang));
    QStringList details;
    for (const TZhongYaoTiaoJiMingXi &m : cf.mingXi) {
        if (m.shiFouZiBei)
            continue;
        JsonObjectWriter d;
        d.text("PrescriptionId", code);
        d.number("IndexNo", qint64(m.xuHao));
        d.number("HerbDose", qint64(m.yongLiang));
        d.text("HisCode", QString::number(m.mlsn));
        d.text("Name", m.mc.trimmed());
        d.text("DecoctionMethod", m.caoYaoPaoZhi.trimmed());
        // Goes out through the Decimal overload, so the digits are exact and do not pass through a
        // double as they do in the table row.
        d.number("Total", lineAmount(m));
        d.number("Dose", qint64(0));
        details.append(d.done());
    }
    // The array is joined by hand and must go through member(); text() would quote it and turn the
    // list into one string.
    w.member("PrescriptionDetail", QLatin1Char('[') + details.join(QLatin1Char(',')) + QLatin1Char(']'));
    return w.done();
}

int TZhongYaoZiDongTiaoJi_GuiYuanYiSheng::Call_InterfaceService(const QString &json_str_jysr, QString &json_str_jysc,
                                                                 QString &errormsg,
                                                                 const std::atomic_bool *cancel) const
{
    // Both outputs are emptied first, so a reply or an error from an earlier call cannot be taken
    // for this one's.
    json_str_jysc.clear();
    errormsg.clear();
    TAIHttpQingQiu q;
    q.post = true;
    q.url = QUrl(m_HttpAddr);
    q.headers = {{"Connection", "Keep-Alive"},
                 {"User-Agent", "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
                                "Chrome/72.0.3626.121 Safari/537.36"},
                 {"Accept", "application/json"},
                 {"Content-Type", "application/json;charset=UTF-8"}};
    q.body = json_str_jysr.toUtf8();
    q.tls = AIHttpAnQuanPeiZhi(QString(), QSsl::SecureProtocols);
    q.cancel = cancel;
    q.service = QStringLiteral("中药调剂系统接口");
    q.httpsOnly = false; // the machine's service usually sits on the clinic's own network
    q.connectMs = LianJieChaoShiMs();
    q.readMs = DuQuChaoShiMs();
    // Failure means that no answer came or that the status is 400 or above. A lower status returns
    // 0 with the body untouched, so a refusal that the service writes into its reply text has to
    // be found by the caller. An error body is cut to its first 2000 bytes to keep the message
    // readable.
    const TAIHttpDaAn a = AIHttpZhiXing(q);
    QString reason;
    if (!a.answered)
        reason = a.error;
    else if (a.status >= 400)
        reason = a.statusLine() + (a.body.isEmpty() ? QString() : QStringLiteral("\r\n") + QString::fromUtf8(a.body.left(2000)));
    if (!reason.isEmpty()) {
        errormsg = QStringLiteral("【HIS】连接中药调剂系统接口进行传输时发生错误(请检查网络、接口配置是否正常)，错误信息是:\r\n%1")
                       .arg(reason);
        return -1;
    }
    json_str_jysc = QString::fromUtf8(a.body);
    return 0;
}

// ---- the vendor's database ----

TZhongYaoZiDongTiaoJi_MSSQL::TZhongYaoZiDongTiaoJi_MSSQL()
    : m_ConnectionName(QStringLiteral("ZhongYaoTiaoJi_") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
}

TZhongYaoZiDongTiaoJi_MSSQL::~TZhongYaoZiDongTiaoJi_MSSQL()
{
    // The name is registered only by a connection attempt, so an object that never tried to
    // connect has nothing to remove.
    if (QSqlDatabase::contains(m_ConnectionName)) {
        {
            // The handle lives in its own block because Qt wants no QSqlDatabase copy left when
            // removeDatabase runs; otherwise it warns that the connection is still in use. The
            // false keeps database() from opening a closed link again.
            QSqlDatabase db = QSqlDatabase::database(m_ConnectionName, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_ConnectionName);
    }
}

QString TZhongYaoZiDongTiaoJi_MSSQL::LianJieZiFuChuan(const QString &serverip, const QString &database,
                                                     const QString &username, const QString &password, int port)
{
    QString s = QStringLiteral("DRIVER={FreeTDS};SERVER=%1;").arg(odbcValue(serverip.trimmed()));
    if (port > 0)
        s += QStringLiteral("PORT=%1;").arg(port);
    // The arg overload with several strings fills the places in one pass, so a %1 inside a name or
    // the password is left alone; chained calls would substitute into it. The password is not
    // trimmed, since spaces may belong to it.
    s += QStringLiteral("DATABASE=%1;UID=%2;PWD=%3;Encryption=require;ClientCharset=UTF-8;")
             .arg(odbcValue(database.trimmed()), odbcValue(username.trimmed()), odbcValue(password));
    return s;
}

bool TZhongYaoZiDongTiaoJi_MSSQL::isConnected() const
{
    // contains() is asked first, as an unknown name would make database() warn. isOpen reports
    // Qt's own state: a link dropped by the server may still count as open until a statement
    // fails.
    return QSqlDatabase::contains(m_ConnectionName) && QSqlDatabase::database(m_ConnectionName, false).isOpen();
}

bool TZhongYaoZiDongTiaoJi_MSSQL::ConnectToMSSQL(const QString &serverip, const QString &database,
                                                 const QString &username, const QString &userpassword, int port,
                                                 QString &errormsg)
{
    // An open link is kept even when the arguments differ from those it was opened with; new
    // settings need a new object.
    if (isConnected())
        return true;
    // Stored before the attempt, because cleaned() needs it to mask the password if the login
    // fails.
    m_UserPassword = userpassword;
    const QString &tiDai = TiDaiLianJie();
    return ConnectOdbc(tiDai.isEmpty() ? LianJieZiFuChuan(serverip, database, username, userpassword, port) : tiDai,
                       errormsg);
}

QString &TZhongYaoZiDongTiaoJi_MSSQL::TiDaiLianJie()
{
    static QString s;
    return s;
}

bool TZhongYaoZiDongTiaoJi_MSSQL::ConnectOdbc(const QString &connectionString, QString &errormsg)
{
    errormsg.clear();
    if (isConnected())
        return true;
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QODBC"))) {
        errormsg = QStringLiteral("本机没有安装ODBC数据库驱动");
        return false;
    }
    // A failed open leaves the name registered, so the next attempt takes that connection up
    // again; adding the same name twice would make Qt replace it with a warning.
    QSqlDatabase db = QSqlDatabase::contains(m_ConnectionName)
        ? QSqlDatabase::database(m_ConnectionName, false)
        : QSqlDatabase::addDatabase(QStringLiteral("QODBC"), m_ConnectionName);
    db.setDatabaseName(connectionString);
    // Connect options take effect when the link is opened, so they are set before open(). The
    // time-outs are in seconds and keep an unreachable server from holding the window for long.
    db.setConnectOptions(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=10;SQL_ATTR_CONNECTION_TIMEOUT=30"));
    if (!db.open()) {
        errormsg = cleaned(db.lastError().text());
        return false;
    }
    return true;
}

QString TZhongYaoZiDongTiaoJi_MSSQL::cleaned(const QString &text) const
{
    QString s = text.trimmed();
    // Without this test an empty password would match between all characters, and replace() would
    // fill the message with asterisks.
    if (m_UserPassword.size() >= 1)
        s.replace(m_UserPassword, QStringLiteral("******"));
    // A driver error without text still yields a message. PushData relies on this, since its empty
    // errormsg stands for nothing to send.
    return s.isEmpty() ? QStringLiteral("未知错误") : s;
}

bool TZhongYaoZiDongTiaoJi_MSSQL::PushData(const TZhongYaoTiaoJiChuFang &cf, QString &errormsg, const QDateTime &now)
{
    errormsg.clear();
    // Returns false with errormsg empty, which the caller can tell from a failure that has a
    // reason.
    if (cf.yiZhuJiLuSN <= 0 || cf.mingXi.isEmpty())
        return false;
    if (!isConnected()) {
        errormsg = QStringLiteral("未能连接到MSSQL中间库，请查看MSSQLServer中间库服务器配置信息是否正确!");
        return false;
    }
    QSqlDatabase db = QSqlDatabase::database(m_ConnectionName, false);
    // The lock hints and the isolation statement are SQL Server's own syntax; another database
    // behind the ODBC driver gets the plain statement.
    const bool sqlServer = db.driver()->dbmsType() == QSqlDriver::MSSqlServer;
    // Common way out of a failed step: keeps the masked reason, undoes what the transaction has
    // written and returns false, so a caller can return its result directly.
    auto fail = [&](const QSqlError &e) {
        errormsg = cleaned(e.text());
        db.rollback();
        return false;
    };
    if (sqlServer) {
        // the check below must hold its range lock until commit
        QSqlQuery iso(db);
        if (!iso.exec(QStringLiteral("SET TRANSACTION ISOLATION LEVEL SERIALIZABLE")))
            return fail(iso.lastError());
    }
    if (!db.transaction())
        return fail(db.lastError());
    {
        // Kept in a block of its own so that the query and its result set are gone before the
        // inserts run; SQL Server normally allows one open result set on a connection.
        QSqlQuery q(db);
        // UPDLOCK makes a second workstation wait at this statement, and HOLDLOCK covers the key
        // even while no row has it. If two push order 812 together, the first counts 0 and
        // inserts; after its commit the second counts 1 and stops.
        q.prepare(sqlServer ? QStringLiteral("SELECT COUNT(*) AS SL FROM T_DATA_PRESCRIPTION WITH (UPDLOCK, HOLDLOCK)"
                                             " WHERE [ID] = ?")
                            : QStringLiteral("SELECT COUNT(*) AS SL FROM T_DATA_PRESCRIPTION WHERE [ID] = ?"));
        // Bound as text, in the same form in which ZhongYaoTiaoJi_ChuFangHang writes [ID], so that
        // the two compare equal.
        q.addBindValue(QString::number(cf.yiZhuJiLuSN));
        if (!q.exec() || !q.next())
            return fail(q.lastError());
        if (q.value(0).toLongLong() >= 1) {
            // Releases the result before the rollback, which ends the transaction and with it the
            // locks that others may be waiting for.
            q.finish();
            db.rollback();
            errormsg = QStringLiteral("这个处方已经推送,不能重复推送!");
            return false;
        }
    }
    // Makes one question mark for each column and binds the values in order, so both lists must
    // have the same length. Table and column names are spliced into the statement and must come
    // from the fixed lists, not from data.
    auto insert = [&](const QString &table, const QStringList &cols, const QVector<QVariant> &values) {
        QSqlQuery q(db);
        QStringList marks;
        for (int i = 0; i < cols.size(); ++i)
            marks << QStringLiteral("?");
        q.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(table, cols.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
        for (const QVariant &v : values)
            q.addBindValue(v);
        if (!q.exec()) {
            fail(q.lastError());
            return false;
        }
        return true;
    };
    if (!insert(QStringLiteral("T_DATA_PRESCRIPTION"), ZhongYaoTiaoJi_ChuFangLie(), ZhongYaoTiaoJi_ChuFangHang(cf, now)))
        return false;
    // If a later line fails, the rollback takes the header and the earlier lines with it. A header
    // left behind would make the duplicate check refuse the next try.
    for (const QVector<QVariant> &row : ZhongYaoTiaoJi_MingXiHang(cf))
        if (!insert(QStringLiteral("T_DATA_PRESCRIPTION_DETAIL"), ZhongYaoTiaoJi_MingXiLie(), row))
            return false;
    // The prescription counts as sent only once the commit has succeeded; until then other
    // workstations must not take it as written.
    if (!db.commit())
        return fail(db.lastError());
    return true;
}
