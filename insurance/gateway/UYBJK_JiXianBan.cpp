/*
 * Keeps the configuration, the dictionary cache and the sign-in values of the insurance interface
 * at file scope, where all objects of the class share them, and builds the common database reads,
 * signing text and text conversions on top. The configuration has to be loaded before a message id
 * is made, because the id starts with the institution code from it. The dictionary loads itself at
 * the first lookup and stays until it is dropped or a reload is forced. Operations without a
 * common form end in abstractCall, which throws, so a derived class has to override the ones it
 * uses.
 */
#include "UYBJK_JiXianBan.h"

#include "insurance/UGlobal_CnSM234.h"
#include "UYBJK_HangMiWen.h"
#include "core/URightsCatalogue.h"
#include "core/UmyUserSecurityData.h"
#include "data/UMainDataModule.h"

#include <algorithm>

namespace {

// PeiZhi returns this object by reference, so a change made through one interface object is seen
// at once by the others.
_Rec_JieKouPeiZhi g_peiZhi;
QHash<QString, _Rec_ZiDianBiao> g_ziDian;
// Kept apart from the hash being empty: a table without rows still counts as loaded and is not
// queried again at each lookup.
bool g_ziDianExists = false;
QString g_signNo;
QDateTime g_signTime;
QDateTime g_signDbTime;
QDateTime g_signRespondTime;

// Digits at [pos, pos + len) as a number; throws on anything else.
int digitsAt(const QString &s, int pos, int len)
{
    bool ok = false;
    const int v = s.mid(pos, len).toInt(&ok);
    if (!ok)
        throw TYbJsonError(QStringLiteral("无法识别的日期时间: %1").arg(s));
    return v;
}

// Shared last step of the text readers. QDate and QTime turn out-of-range parts into invalid
// values without complaint, so both are tested here: 2023-02-30 throws, and so does an hour of 24.
// s serves only the error text.
QDateTime makeDateTime(const QString &s, int y, int mo, int d, int h, int mi, int sec, int ms)
{
    const QDate date(y, mo, d);
    const QTime time(h, mi, sec, ms);
    if (!date.isValid() || !time.isValid())
        throw TYbJsonError(QStringLiteral("无效的日期时间: %1").arg(s));
    return QDateTime(date, time);
}

// Decimal text with an optional exponent ("1.5E-3"); nothing when it is not a number.
std::optional<Decimal> parseDecimalText(const QString &text)
{
    const qsizetype e = text.indexOf(u'e', 0, Qt::CaseInsensitive);
    if (e < 0)
        return Decimal::parse(text);
    auto mant = Decimal::parse(QStringView(text).left(e));
    bool ok = false;
    const int exp = text.mid(e + 1).toInt(&ok);
    // The limit of 18 either way bounds the power of ten built below as a "1" followed by zeros. A
    // missing exponent, as in "2E", fails the conversion and ends here too.
    if (!mant || !ok || exp > 18 || exp < -18)
        return std::nullopt;
    // Arithmetic that throws, for instance on a result too large, becomes "not a number", so the
    // caller has one failure to handle.
    try {
        if (exp >= 0)
            return *mant * Decimal::parse(QStringLiteral("1") + QString(exp, u'0')).value();
        // Dividing by a power of ten needs that many more decimals to stay exact. "1.5E-3" has
        // scale 1 and exponent -3, so 1.5 / 1000 is taken to 4 decimals and gives 0.0015. Beyond
        // MaxScale the scale is capped.
        const int scale = std::min(Decimal::MaxScale, mant->scale() - exp);
        return mant->divided(Decimal::parse(QStringLiteral("1") + QString(-exp, u'0')).value(), scale);
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

} // namespace

_Rec_JieKouPeiZhi &TYiBaoJiXianBan::PeiZhi()
{
    return g_peiZhi;
}

QHash<QString, _Rec_ZiDianBiao> &TYiBaoJiXianBan::ZiDianHuanCun()
{
    // Without this the next lookup would load the table and replace entries the caller puts in
    // through the reference.
    g_ziDianExists = true;
    return g_ziDian;
}

void TYiBaoJiXianBan::QingKongYiBaoZiDian()
{
    g_ziDian.clear();
    // The flag has to fall together with the entries; left set, later lookups would search an
    // empty hash and return bare keys instead of labels.
    g_ziDianExists = false;
}

void TYiBaoJiXianBan::JiaZaiYiBaoZiDian(bool bForce)
{
    if (g_ziDianExists && !bForce)
        return;
    // ordered by the key so that "the first of two duplicate rows" is the one stored first
    const fb::DataSet ds = MyDataModule()->Query(QStringLiteral(
        "SELECT F_TYPE, F_VALUE, F_LABEL, F_SORT, F_VALI_FLAG FROM G_BA01_B1901 ORDER BY MINGXIJILUSN"));
    // Filled apart and swapped in at the end, so a query or row that throws leaves the previous
    // cache and its flag as they were.
    QHash<QString, _Rec_ZiDianBiao> cache;
    cache.reserve(ds.rowCount());
    for (int r = 0; r < ds.rowCount(); ++r) {
        _Rec_ZiDianBiao e;
        e.f_type = ds.value(r, 0).toString();
        e.f_value = ds.value(r, 1).toString();
        e.f_lable = ds.value(r, 2).toString();
        e.f_sort = ds.value(r, 3).toInt();
        e.f_vali_flag = ds.value(r, 4).toString();
        // Only the type is folded to upper case: type "abc" with value "x1" is stored under
        // "ABC|x1". The lookup by label has to build its key in the same way.
        const QString key = e.f_type.toUpper() + u'|' + e.f_value;
        if (!cache.contains(key))
            cache.insert(key, e);
    }
    g_ziDian.swap(cache);
    g_ziDianExists = true;
}

QString TYiBaoJiXianBan::HuoQuYiBaoZiDianBiaoQian(const QString &ext_key)
{
    JiaZaiYiBaoZiDian(false);
    QString key = ext_key;
    // Exactly one bar means type and value: "abc|x1" becomes "ABC|x1". With no bar, or with two as
    // in "a|b|c", the key is searched as given.
    const qsizetype bar = ext_key.indexOf(u'|');
    if (bar >= 0 && ext_key.indexOf(u'|', bar + 1) < 0)
        key = ext_key.left(bar).toUpper() + ext_key.mid(bar);
    const auto it = g_ziDian.constFind(key);
    return it == g_ziDian.constEnd() ? key : it->f_lable;
}

QString &TYiBaoJiXianBan::DangQian_sign_no()
{
    return g_signNo;
}

QDateTime &TYiBaoJiXianBan::DangQian_sign_time()
{
    return g_signTime;
}

QDateTime &TYiBaoJiXianBan::QianDao_ShuJuKuShiJian()
{
    return g_signDbTime;
}

QDateTime &TYiBaoJiXianBan::QianDao_respond_time()
{
    return g_signRespondTime;
}

void TYiBaoJiXianBan::abstractCall(const char *name)
{
    // The operation's name goes into the text, so the message tells which override is absent.
    throw TYbAbstractError(std::string("医保接口基类未实现的抽象方法: ") + name);
}

void TYiBaoJiXianBan::JiaZaiJieKouPeiZhi()
{
    // The query runs before the first assignment, so if it throws, the configuration in use stays
    // whole.
    const fb::DataSet ds = MyDataModule()->Query(QStringLiteral(
        "SELECT LIUSHUISN, YBJK_JIGOUBIANMA, YBJK_JIEKOUDIZHI, YBJK_DINGDIANJIGOUMINGCHENG, YBJK_JIUYIDIYIBAOQUHUA, "
        "YBJK_JIESHOUFANGXITONGDAIMA, YBJK_JIEKOUBANBENHAO, YBJK_YIBAOJINGBANRENBIANHAO, "
        "YBJK_YIBAOJINGBANRENXINGMING, YBJK_BIND_MACADDR, YBJK_BIND_IPADDR, YBJK_APP_ID, YBJK_SM2_VALID, "
        "YBJK_SM2_PUBLICKEY_HEX, YBJK_SM2_PRIVATEKEY_HEX, YBJK_SM2_USERID, YBJK_SM4_VALID, YBJK_SM4_PASSWORD, "
        "YBJK_KUCUN_QISHIRIQI, YBJK_DAYIN_MOHUZHENGJIANHAO, YBJK_CHONGZHENG_DUKAJIANQUAN "
        "FROM G_AC01_A2 ORDER BY LIUSHUISN FETCH FIRST 1 ROWS ONLY"));
    // Fills the shared object in place. The HuNan_ members do not come from this table and keep
    // their values.
    _Rec_JieKouPeiZhi &c = g_peiZhi;
    // Without a row every member set below becomes empty or false, so nothing of an earlier load
    // lingers in them.
    const bool has = ds.rowCount() > 0;
    auto s = [&](const char *col) { return has ? ds.value(0, QString::fromLatin1(col)).toString().trimmed() : QString(); };
    auto b = [&](const char *col) { return has && ds.value(0, QString::fromLatin1(col)).toBool(); };
    // a secret that cannot be opened here stays empty: signing then fails with a clear text
    auto secret = [&](const char *col) {
        // JieMi gets the column name along with the stored text, so the name passed here has to be
        // that of the column the value was read from.
        return YBJK_HangMiWen::JieMi(QString::fromLatin1(col), s(col)).value_or(QString());
    };
    c.YBJK_JIGOUBIANMA = s("YBJK_JIGOUBIANMA");
    c.YBJK_JIEKOUDIZHI = s("YBJK_JIEKOUDIZHI");
    c.YBJK_DINGDIANJIGOUMINGCHENG = s("YBJK_DINGDIANJIGOUMINGCHENG");
    c.YBJK_JIUYIDIYIBAOQUHUA = s("YBJK_JIUYIDIYIBAOQUHUA");
    c.YBJK_JIESHOUFANGXITONGDAIMA = s("YBJK_JIESHOUFANGXITONGDAIMA");
    c.YBJK_JIEKOUBANBENHAO = s("YBJK_JIEKOUBANBENHAO");
    c.YBJK_YIBAOJINGBANRENBIANHAO = s("YBJK_YIBAOJINGBANRENBIANHAO");
    c.YBJK_YIBAOJINGBANRENXINGMING = s("YBJK_YIBAOJINGBANRENXINGMING");
    c.YBJK_BIND_MACADDR = s("YBJK_BIND_MACADDR");
    c.YBJK_BIND_IPADDR = s("YBJK_BIND_IPADDR");
    c.YBJK_APP_ID = s("YBJK_APP_ID");
    c.YBJK_SM2_VALID = b("YBJK_SM2_VALID");
    c.YBJK_SM2_PUBLICKEY_HEX = s("YBJK_SM2_PUBLICKEY_HEX");
    c.YBJK_SM2_PRIVATEKEY_HEX = secret("YBJK_SM2_PRIVATEKEY_HEX");
    c.YBJK_SM2_USERID = s("YBJK_SM2_USERID");
    c.YBJK_SM4_VALID = b("YBJK_SM4_VALID");
    c.YBJK_SM4_PASSWORD = secret("YBJK_SM4_PASSWORD");
    c.YBJK_KUCUN_QISHIRIQI = has ? ds.value(0, QStringLiteral("YBJK_KUCUN_QISHIRIQI")).toDateTime() : QDateTime();
    c.YBJK_DAYIN_MOHUZHENGJIANHAO = b("YBJK_DAYIN_MOHUZHENGJIANHAO");
    c.YBJK_CHONGZHENG_DUKAJIANQUAN = b("YBJK_CHONGZHENG_DUKAJIANQUAN");
}

// Masks the middle of a certificate number and keeps its length, so the number of stars is the
// length less the characters shown. Blanks at the ends are removed first and do not count.
QString TYiBaoJiXianBan::MoHuXianShiZhengJianHao(const QString &certno)
{
    const QString s = certno.trimmed();
    const int n = int(s.size());
    if (n < 4)
        return s;
    // 4 to 6 characters show the last three: "12345" becomes "**345".
    if (n <= 6)
        return QString(n - 3, u'*') + s.right(3);
    // 7 to 17 characters show three at each end; 15 characters get 9 stars. The lower bound of 7
    // keeps the star count at 1 or more.
    if (n <= 17)
        return s.left(3) + QString(n - 6, u'*') + s.right(3);
    // From 18 characters on, six in front and four behind stay visible, which puts 8 stars into an
    // 18-character number.
    return s.left(6) + QString(n - 10, u'*') + s.right(4);
}

// The download registry: one row per download transaction in G_BA01_CONFIG. Database errors
// reach the caller.
void TYiBaoJiXianBan::XiaZaiDengJi_ChuShiHua(const TmyUserSecurityData &usd, const QString &INFNO,
                                             const QString &INFONAME, const QString &VER_NAME)
{
    MyDataModule()->RequireRight(usd, Right::InsuranceCatalogueDownload);
    // Both times start as the database's own clock, not the workstation's. The statement does not
    // look for an existing row; that test is XiaZaiDengJi_CunZai.
    MyDataModule()->Execute(QStringLiteral("INSERT INTO G_BA01_CONFIG (INFNO, INFNAME, VER_NAME, LASTDOWNLOADTIME, "
                                           "DLD_ENDTIME) VALUES (:INFNO, :INFNAME, :VER_NAME, FUN_NOW(), FUN_NOW())"),
                            {{QStringLiteral("INFNO"), INFNO},
                             {QStringLiteral("INFNAME"), INFONAME},
                             {QStringLiteral("VER_NAME"), VER_NAME}});
}

void TYiBaoJiXianBan::XiaZaiDengJi_DuQu(const QString &INFNO, QString &VER_NAME, QDateTime &LASTDOWNLOADTIME,
                                         QDateTime &DLD_ENDTIME)
{
    VER_NAME.clear();
    const fb::DataSet ds = MyDataModule()->Query(
        QStringLiteral("SELECT INFNO, INFNAME, VER_NAME, LASTDOWNLOADTIME, DLD_ENDTIME FROM G_BA01_CONFIG "
                       "WHERE INFNO = :INFNO"),
        {{QStringLiteral("INFNO"), INFNO}});
    // Two rows for one transaction are treated like none. An empty VER_NAME is then the sign for
    // the caller, as the two times keep whatever values they came in with.
    if (ds.rowCount() != 1)
        return;
    VER_NAME = ds.value(0, QStringLiteral("VER_NAME")).toString();
    LASTDOWNLOADTIME = ds.value(0, QStringLiteral("LASTDOWNLOADTIME")).toDateTime();
    DLD_ENDTIME = ds.value(0, QStringLiteral("DLD_ENDTIME")).toDateTime();
}

void TYiBaoJiXianBan::XiaZaiDengJi_GengXin(const TmyUserSecurityData &usd, const QString &INFNO,
                                           const QString &VER_NAME, const QDateTime &LASTDOWNLOADTIME,
                                           const QDateTime &DLD_ENDTIME)
{
    MyDataModule()->RequireRight(usd, Right::InsuranceCatalogueDownload);
    // An UPDATE adds no row, so the transaction has to be registered through
    // XiaZaiDengJi_ChuShiHua before its progress can be stored.
    MyDataModule()->Execute(QStringLiteral("UPDATE G_BA01_CONFIG SET VER_NAME = :VER_NAME, LASTDOWNLOADTIME = "
                                           ":LASTDOWNLOADTIME, DLD_ENDTIME = :DLD_ENDTIME WHERE INFNO = :INFNO"),
                            {{QStringLiteral("INFNO"), INFNO},
                             {QStringLiteral("VER_NAME"), VER_NAME},
                             {QStringLiteral("LASTDOWNLOADTIME"), LASTDOWNLOADTIME},
                             {QStringLiteral("DLD_ENDTIME"), DLD_ENDTIME}});
}

bool TYiBaoJiXianBan::XiaZaiDengJi_CunZai(const QString &INFNO)
{
    // COUNT(*) yields exactly one row even when nothing matches, which suits a lookup of a single
    // value.
    return MyDataModule()
               ->DBExecProc_LookupSingleton(QStringLiteral("SELECT COUNT(*) AS SL FROM G_BA01_CONFIG WHERE INFNO = :INFNO"),
                                            QStringLiteral("INTEGER"), {{QStringLiteral("INFNO"), INFNO}})
               .asInteger()
        > 0;
}

bool TYiBaoJiXianBan::JieKou_ShiFouKeYong()
{
    return m_JieKouShiFouKeYong;
}

// Joins the institution code, 14 digits of date and time and the end of a database sequence value.
// dt counts only when bUserDBCurrentDateTime is false; the sequence is drawn from the database in
// either case.
QString TYiBaoJiXianBan::Create_msgid(bool bUserDBCurrentDateTime, const QDateTime &dt)
{
    TMyDataModule *dm = MyDataModule();
    const QDateTime t = bUserDBCurrentDateTime ? dm->DBExecProc_GetDBServerDateTime() : dt;
    const QString n = QString::number(dm->DBExecProc_GetSequenceValue(QStringLiteral("SEQ_G_YBJK_MSGID_SUFFIX_4CHARS")));
    // Of the sequence value the last four digits are kept: 120457 contributes "0457".
    return g_peiZhi.YBJK_JIGOUBIANMA + t.toString(QStringLiteral("yyyyMMddHHmmss")) + n.right(4);
}

QString TYiBaoJiXianBan::BaoWenTouQianMingWenBen(const TYbJson &json_header, bool bIncludeNullNode)
{
    QList<QPair<QString, QString>> pairs;
    for (const auto &m : json_header.members()) {
        // These two names are compared as they stand, before trimming, and skipped at the top
        // level only.
        if (m.first == QLatin1String("cainfo") || m.first == QLatin1String("input"))
            continue;
        pairs.append({m.first.trimmed(), m.second.textForm().trimmed()});
    }
    // ordinal (code unit) order of the names
    std::stable_sort(pairs.begin(), pairs.end(), [](const auto &a, const auto &b) {
        return QString::compare(a.first, b.first, Qt::CaseSensitive) < 0;
    });
    QStringList parts;
    // The filter looks at the trimmed content, so a member of blanks alone counts as empty. A head
    // of b "2", a " 1 " and an empty c gives "a=1&b=2", or "a=1&b=2&c=" with bIncludeNullNode.
    for (const auto &p : pairs)
        if (bIncludeNullNode || !p.second.isEmpty())
            parts.append(p.first + u'=' + p.second);
    return parts.join(u'&');
}

// An empty result stands for both a head that is null or has no members and a signing that failed,
// so the caller has to test for it before using the signature.
QString TYiBaoJiXianBan::ShengChengBaoWenTouQianMing_SM2(const TYbJson *json_header, const QString &sm2_userid,
                                                         const QString &privatekey_hex, const QString &publickey_hex,
                                                         bool bIncludeNullNode)
{
    if (!json_header || json_header->size() == 0)
        return QString();
    QString signature;
    // The signature covers the UTF-8 bytes of the text, so a head changed after this call no
    // longer matches it.
    if (!SM2_QianMing(sm2_userid, BaoWenTouQianMingWenBen(*json_header, bIncludeNullNode).toUtf8(), privatekey_hex,
                      publickey_hex, signature))
        return QString();
    return signature;
}

// From here to DuiZongZhang the bodies consist of the throw alone. They need no return value
// because abstractCall is [[noreturn]]; without that attribute they would run off their end.
bool TYiBaoJiXianBan::JieKou_DuKaJianQuan(const QDateTime &, _Rec_DuKaXinXi *, QString &)
{
    abstractCall("JieKou_DuKaJianQuan");
}
int TYiBaoJiXianBan::JieKou_ChuShiHua(QString &)
{
    abstractCall("JieKou_ChuShiHua");
}
int TYiBaoJiXianBan::JieKou_FanChuShiHua(QString &)
{
    abstractCall("JieKou_FanChuShiHua");
}
TYiBaoZhuLianJieJiShu TYiBaoJiXianBan::HuoQuYiBaoZhuLianJieJiShu()
{
    abstractCall("HuoQuYiBaoZhuLianJieJiShu");
}
TYiBaoShengShi TYiBaoJiXianBan::HuoQuYiBaoShengShi()
{
    abstractCall("HuoQuYiBaoShengShi");
}
QString TYiBaoJiXianBan::HuoQuMuLuXiaZaiChuShiHuaBanBenHao()
{
    abstractCall("HuoQuMuLuXiaZaiChuShiHuaBanBenHao");
}
QString TYiBaoJiXianBan::HuoQuMuLuXiaZaiChuShiHuaBanBenHao_1305()
{
    abstractCall("HuoQuMuLuXiaZaiChuShiHuaBanBenHao_1305");
}
QString TYiBaoJiXianBan::HuoQuZiDianXiaZaiXingZhengQuHua_1901()
{
    abstractCall("HuoQuZiDianXiaZaiXingZhengQuHua_1901");
}
QString TYiBaoJiXianBan::HuoQuMenZhenJiuZhenKeXuanXianZhong()
{
    abstractCall("HuoQuMenZhenJiuZhenKeXuanXianZhong");
}
QString TYiBaoJiXianBan::HuoQuMenZhenJiuZhenKeXuanYiLiaoLeiBie()
{
    abstractCall("HuoQuMenZhenJiuZhenKeXuanYiLiaoLeiBie");
}
QString TYiBaoJiXianBan::HuoQuMenZhenQingSuanKeXuanLeiBie()
{
    abstractCall("HuoQuMenZhenQingSuanKeXuanLeiBie");
}
QString TYiBaoJiXianBan::HuoQu5206KeXuanRenYuanLeiJi()
{
    abstractCall("HuoQu5206KeXuanRenYuanLeiJi");
}
bool TYiBaoJiXianBan::HuoQuDingDianJiGouXinXi(QString &, QString &, QString &)
{
    abstractCall("HuoQuDingDianJiGouXinXi");
}
int TYiBaoJiXianBan::ChongZhengJiaoYi(const QString &, const QString &, const QString &, const QString &, QString &)
{
    abstractCall("ChongZhengJiaoYi");
}
bool TYiBaoJiXianBan::JieKou_QianDao(const TmyUserSecurityData &, int, QString &)
{
    abstractCall("JieKou_QianDao");
}
bool TYiBaoJiXianBan::JieKou_QianTui(const TmyUserSecurityData &, QString &)
{
    abstractCall("JieKou_QianTui");
}
void TYiBaoJiXianBan::JieKou_HuoQuQianDaoXinXi(QString &, QDateTime &)
{
    abstractCall("JieKou_HuoQuQianDaoXinXi");
}
bool TYiBaoJiXianBan::JieKou_ShiFouXuYaoQianDao()
{
    abstractCall("JieKou_ShiFouXuYaoQianDao");
}
int TYiBaoJiXianBan::HuoQu3301MaxItemCount()
{
    abstractCall("HuoQu3301MaxItemCount");
}
int TYiBaoJiXianBan::MenZhen_JieSuanDanDaYin(const QString &, const QString &, const QString &, bool,
                                             const TmyUserSecurityData &)
{
    abstractCall("MenZhen_JieSuanDanDaYin");
}
int TYiBaoJiXianBan::MenZhen_QingSuanShenQingDanDaYin(const QString &, const QString &, const QString &,
                                                      const QString &, const TmyUserSecurityData &)
{
    abstractCall("MenZhen_QingSuanShenQingDanDaYin");
}
void TYiBaoJiXianBan::DuiZongZhang(const QDateTime &, const QDateTime &, const QString &, const QString &,
                                   const QString &, Decimal &, Decimal &, Decimal &, Decimal &, const TmyUserSecurityData &, int &, QString &,
                                   QString &, QString &)
{
    abstractCall("DuiZongZhang");
}

// Returns copies, so the list stays usable after the cache is reloaded or dropped. An unknown type
// gives an empty list.
QList<_Rec_ZiDianBiao> TYiBaoJiXianBan::HuoQuYiBaoZiDianLieBiao(const QString &f_type, bool bOnlyValid)
{
    JiaZaiYiBaoZiDian(false);
    QList<_Rec_ZiDianBiao> list;
    const QString type = f_type.toUpper();
    // Walks the whole cache, unlike the lookup of a single label, because the hash is keyed by
    // type and value together. as_const keeps the loop from detaching the shared hash.
    for (const _Rec_ZiDianBiao &e : std::as_const(g_ziDian))
        if (e.f_type == type && (!bOnlyValid || e.f_vali_flag == QLatin1String("1")))
            list.append(e);
    // The hash yields its entries in no useful order, so the display order comes from f_sort
    // alone.
    std::stable_sort(list.begin(), list.end(), [](const auto &a, const auto &b) { return a.f_sort < b.f_sort; });
    return list;
}

QString TYiBaoJiXianBan::_DateTimeToStr_1(const QDateTime &dt)
{
    return dt.isValid() ? dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QStringLiteral("1899-12-30 00:00:00");
}

QString TYiBaoJiXianBan::_DateToStr_1(const QDate &d)
{
    return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : QStringLiteral("1899-12-30");
}

// The parts are cut by position: "20240105083015123" reads as 2024-01-05 08:30:15.123. The length
// test comes first, so empty text gives null and does not throw in digitsAt.
QDateTime TYiBaoJiXianBan::_StrToDateTime_1(const QString &text)
{
    if (text.size() != 17)
        return QDateTime();
    return makeDateTime(text, digitsAt(text, 0, 4), digitsAt(text, 4, 2), digitsAt(text, 6, 2), digitsAt(text, 8, 2),
                        digitsAt(text, 10, 2), digitsAt(text, 12, 2), digitsAt(text, 14, 3));
}

QDateTime TYiBaoJiXianBan::_StrToDateTime_2(const QString &text)
{
    if (text.size() != 19)
        return QDateTime();
    // The offsets step over the separators at 4, 7, 10, 13 and 16. This form carries no
    // milliseconds, hence the final 0.
    return makeDateTime(text, digitsAt(text, 0, 4), digitsAt(text, 5, 2), digitsAt(text, 8, 2), digitsAt(text, 11, 2),
                        digitsAt(text, 14, 2), digitsAt(text, 17, 2), 0);
}

QDate TYiBaoJiXianBan::_StrToDate_1(const QString &text)
{
    if (text.size() < 10)
        return QDate();
    // Borrows makeDateTime at midnight for its check of the calendar date. Text after the tenth
    // character is ignored, so "2024-01-05 08:30:15" gives 2024-01-05.
    return makeDateTime(text, digitsAt(text, 0, 4), digitsAt(text, 5, 2), digitsAt(text, 8, 2), 0, 0, 0, 0).date();
}

namespace {
// Expects text already trimmed, as its callers pass it; a lone blank would not count as null here.
bool isNullText(const QString &s)
{
    return s.isEmpty() || s.toUpper() == QLatin1String("NULL");
}
} // namespace

int TYiBaoJiXianBan::_GetNullableIntegerNodeVal(const QString &_nodestring, int _defaultvalue)
{
    const QString s = _nodestring.trimmed();
    if (isNullText(s))
        return _defaultvalue;
    bool ok = false;
    const int v = s.toInt(&ok);
    // The default is for absent values only. Text that is present but no whole number, such as
    // "12.0", throws and is not quietly replaced.
    if (!ok)
        throw TYbJsonError(QStringLiteral("无法转换为整数: %1").arg(s));
    return v;
}

Decimal TYiBaoJiXianBan::_GetNullableDoubleNodeVal(const QString &_nodestring, const Decimal &_defaultvalue)
{
    const QString s = _nodestring.trimmed();
    if (isNullText(s))
        return _defaultvalue;
    // Goes through Decimal and not a binary floating-point number, so an amount like 0.1 keeps its
    // exact value.
    const auto v = parseDecimalText(s);
    if (!v)
        throw TYbJsonError(QStringLiteral("无法转换为数值: %1").arg(s));
    return *v;
}

QDateTime TYiBaoJiXianBan::_GetNullableDateTimeNodeVal(const QString &_nodestring, const QDateTime &_defaultvalue)
{
    const QString s = _nodestring.trimmed();
    // The default covers empty and NULL text alone. Text of another length, such as the bare date
    // "2024-01-05", gives the null date-time even when a default was passed.
    return isNullText(s) ? _defaultvalue : _StrToDateTime_2(s);
}

QDate TYiBaoJiXianBan::_GetNullableDateNodeVal(const QString &_nodestring, const QDate &_defaultvalue)
{
    const QString s = _nodestring.trimmed();
    // Text shorter than 10 characters likewise gives the null date and not the default, while a
    // full date-time is accepted for its date part.
    return isNullText(s) ? _defaultvalue : _StrToDate_1(s);
}

bool TYiBaoJiXianBan::_SM2_KeysMatched(const QString &PrivateKey_hex, const QString &PublicKey_hex)
{
    return SM2_KeysMatched(PrivateKey_hex, PublicKey_hex);
}
