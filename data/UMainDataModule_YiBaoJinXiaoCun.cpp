/*
 * Keeps the local record of stock reports sent to the insurance platform, with G_BA01_K35_FASONG
 * as an outbox. A send is first stored there as 'P' with the JSON of the log row to insert later;
 * YiBaoKuCun_ZhanYong does this under a lock on the source row. After acceptance YiBaoKuCun_JiLu
 * turns that JSON into a log row, flags the source row and moves the outbox row to 'D', or to 'A'
 * if this fails. Rows in 'P' or 'A' count as unsettled and are what the two listing functions
 * return. YiBaoKuCun_CheHui clears the local marks of withdrawn reports.
 */
#include "UMainDataModule_YiBaoJinXiaoCun.h"

#include "data/UMainDataModule.h"
#include "data/fb/FbError.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// The tables a report may name; identifiers only ever come from here.
struct BiaoXinXi {
    const char *table;
    const char *key;
};
// Source rows that can be claimed for a report. YiBaoKuCun_JiLu also looks up here the row it has
// to flag.
const BiaoXinXi kYuanBiao[] = {
    {"G_3MMX", "MLSN"}, {"G_KC_R2", "MINGXIJILUSN"}, {"G_KC_C2", "MINGXIJILUSN"}, {"G_KC_P2", "MINGXIJILUSN"}};
// Rows whose upload marks a withdrawal may clear. G_KC_P2 is not among them, because its reported
// state is read from G_BA01_K3501. G_KC_R2_A2 is keyed by MINGXIJILUSN_1, unlike its neighbours.
const BiaoXinXi kQingChuBiao[] = {{"G_3MMX", "MLSN"},
                                  {"G_KC_R2", "MINGXIJILUSN"},
                                  {"G_KC_R2_A2", "MINGXIJILUSN_1"},
                                  {"G_KC_C2", "MINGXIJILUSN"},
                                  {"G_KC_C2T2", "MINGXIJILUSN"}};
const char *const kRiZhiBiao[] = {"G_BA01_K3501", "G_BA01_K3502", "G_BA01_K3503", "G_BA01_K3504", "G_BA01_K3505"};

// Taking the array by reference keeps its length for the loop. The result refers to a static
// entry, so callers may hold it. An unknown name throws, which makes the surrounding RunOperation
// fail before any SQL is built from it.
template <size_t N>
const BiaoXinXi &biao(const BiaoXinXi (&list)[N], const QString &name)
{
    for (const BiaoXinXi &b : list)
        if (name == QLatin1String(b.table))
            return b;
    throw OperationError(QStringLiteral("未知的库存表 %1").arg(name));
}

// A table name cannot be a bound parameter and is pasted into the SQL text, so only an exact match
// with the list gets through.
QString riZhiBiao(const QString &name)
{
    for (const char *t : kRiZhiBiao)
        if (name == QLatin1String(t))
            return name;
    throw OperationError(QStringLiteral("未知的上传日志表 %1").arg(name));
}

// Column names of a log row: letters, digits and underscores only.
QString lieMing(const QString &name)
{
    // isLetterOrNumber() alone also accepts Chinese characters, hence the extra limit to code
    // points below 128: YUAN_SN passes, "A B" throws.
    for (const QChar c : name)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != u'_')
            throw OperationError(QStringLiteral("非法的列名 %1").arg(name));
    return name;
}

// Stores a value with a type tag in "t", so that fromJsonValue can rebuild a variant of a fitting
// type for binding. Types without a tag of their own are stored as strings.
QJsonValue toJsonValue(const QVariant &v)
{
    QJsonObject o;
    // Tested first because a null variant can still carry a type and would otherwise be stored as
    // 0, false or an empty text. Tag "0" has no "v".
    if (!v.isValid() || v.isNull()) {
        o.insert("t", "0");
    } else if (v.metaType() == QMetaType::fromType<Decimal>()) {
        o.insert("t", "n");
        // Written as text, since a JSON number may be read as a double and lose decimal digits.
        o.insert("v", v.value<Decimal>().toString());
    } else if (v.metaType().id() == QMetaType::Bool) {
        o.insert("t", "b");
        o.insert("v", v.toBool());
    } else if (v.metaType().id() == QMetaType::Int || v.metaType().id() == QMetaType::LongLong) {
        o.insert("t", "i");
        // Text keeps all digits of a 64-bit value; as a double, 9007199254740993 would come back
        // as 9007199254740992. Int and LongLong share the tag, so both return as 64-bit integers.
        o.insert("v", QString::number(v.toLongLong()));
    } else if (v.metaType().id() == QMetaType::QDate) {
        o.insert("t", "d");
        o.insert("v", v.toDate().toString(Qt::ISODate));
    } else if (v.metaType().id() == QMetaType::QDateTime) {
        o.insert("t", "t");
        o.insert("v", v.toDateTime().toString(Qt::ISODateWithMs));
    } else {
        o.insert("t", "s");
        o.insert("v", v.toString());
    }
    return o;
}

QVariant fromJsonValue(const QJsonObject &o)
{
    const QString t = o.value("t").toString();
    const QString v = o.value("v").toVariant().toString();
    if (t == "n")
        return QVariant::fromValue(Decimal::parse(v).value_or(Decimal()));
    if (t == "b")
        return o.value("v").toBool();
    if (t == "i")
        return v.toLongLong();
    if (t == "d")
        return QDate::fromString(v, Qt::ISODate);
    if (t == "t")
        return QDateTime::fromString(v, Qt::ISODateWithMs);
    if (t == "s")
        return v;
    // Tag "0", a missing tag and an unknown one end here as an invalid variant.
    return QVariant();
}

// Codes and table names are trimmed so that padding cannot break later comparisons, such as
// yuanBiao with the names in kYuanBiao.
TYbKcFaSong faSongOf(const fb::DataSet &ds, int r)
{
    TYbKcFaSong f;
    f.id = ds.value(r, "MINGXIJILUSN").toLongLong();
    f.infno = ds.value(r, "INFNO").toString().trimmed();
    f.msgid = ds.value(r, "MSGID").toString();
    f.bchno = ds.value(r, "FIXMEDINS_BCHNO").toString().trimmed();
    f.dataType = ds.value(r, "INV_DATA_TYPE").toString().trimmed();
    f.yuanBiao = ds.value(r, "YUAN_BIAO").toString().trimmed();
    f.yuanSn = ds.value(r, "YUAN_SN").toLongLong();
    f.companion = ds.value(r, "SHIFOUGUANLIANDAN").toBool();
    f.mlsn = ds.value(r, "MLSN").toLongLong();
    f.name = ds.value(r, "FIXMEDINS_HILIST_NAME").toString();
    f.zhuangTai = ds.value(r, "ZHUANGTAI").toString().trimmed();
    f.gongZuoZhan = ds.value(r, "GONGZUOZHAN").toString();
    f.faSongShiJian = ds.value(r, "FASONGSHIJIAN").toDateTime();
    f.jiLu = TYbKcJiLu::fromJson(ds.value(r, "JILUNEIRONG").toString());
    return f;
}

// Shared by the insert and both listing queries. The order must match the VALUES list in
// xieFaSong; reading goes by column name.
const QString kFaSongLie = QStringLiteral(
    "MINGXIJILUSN, INFNO, MSGID, FIXMEDINS_BCHNO, INV_DATA_TYPE, YUAN_BIAO, YUAN_SN, SHIFOUGUANLIANDAN, MLSN, "
    "FIXMEDINS_HILIST_NAME, ZHUANGTAI, GONGZUOZHAN, FASONGSHIJIAN, JILUNEIRONG");

// Must run inside the caller's RunOperation. It fills f.id and f.zhuangTai in the caller's object,
// and the id is what later settles the row. The send time comes from the database and is not
// copied back into f.
void xieFaSong(TMyDataModule &dm, TYbKcFaSong &f, qint64 operatorSn)
{
    f.id = dm.DBExecProc_GetSequenceValue(QStringLiteral("SEQ_KB02"));
    f.zhuangTai = QStringLiteral("P");
    dm.Execute(QStringLiteral("INSERT INTO G_BA01_K35_FASONG (") + kFaSongLie + QStringLiteral(", CAOZUOYUANSN) "
               "VALUES (:ID, :INFNO, :MSGID, :BCHNO, :DT, :YB, :YS, :GL, :MLSN, :MC, 'P', :GZZ, FUN_NOW(), :JL, :CZY)"),
               {{"ID", f.id},
                {"INFNO", f.infno},
                {"MSGID", f.msgid},
                {"BCHNO", f.bchno},
                {"DT", f.dataType},
                {"YB", f.yuanBiao},
                {"YS", f.yuanSn},
                {"GL", f.companion},
                {"MLSN", f.mlsn},
                {"MC", f.name.left(200)},
                {"GZZ", f.gongZuoZhan},
                {"JL", f.jiLu.toJson()},
                {"CZY", operatorSn}});
}

} // namespace

QString TYbKcJiLu::toJson() const
{
    QJsonObject o;
    o.insert("table", table);
    o.insert("sn", QString::number(sn));
    QJsonArray cols;
    for (const auto &c : columns) {
        // The column name joins the tagged value in one object, for example
        // {"c":"MLSN","t":"i","v":"12"}.
        QJsonObject e = toJsonValue(c.second).toObject();
        e.insert("c", c.first);
        cols.append(e);
    }
    o.insert("columns", cols);
    o.insert("biaoJiBiao", biaoJiBiao);
    o.insert("biaoJiSn", QString::number(biaoJiSn));
    o.insert("biaoJiBchno", biaoJiBchno);
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// Unreadable or empty text yields an empty object, hence empty names and zero serials.
// YiBaoKuCun_JiLu then fails, because riZhiBiao rejects an empty table name.
TYbKcJiLu TYbKcJiLu::fromJson(const QString &json)
{
    TYbKcJiLu j;
    const QJsonObject o = QJsonDocument::fromJson(json.toUtf8()).object();
    j.table = o.value("table").toString();
    j.sn = o.value("sn").toString().toLongLong();
    for (const QJsonValue &e : o.value("columns").toArray())
        j.columns.append({e.toObject().value("c").toString(), fromJsonValue(e.toObject())});
    j.biaoJiBiao = o.value("biaoJiBiao").toString();
    j.biaoJiSn = o.value("biaoJiSn").toString().toLongLong();
    j.biaoJiBchno = o.value("biaoJiBchno").toString();
    return j;
}

// Checks and claim share one operation, so the outbox row exists before anything is sent. On
// ZhanYong f carries the new id.
TYbKcZhanYong YiBaoKuCun_ZhanYong(TMyDataModule &dm, const TmyUserSecurityData &usd, TYbKcFaSong &f)
{
    const qint64 operatorSn = usd.UserSN;
    // The lambda can only report failure by throwing, so the reason is kept out here. It stays
    // ShiBai unless a branch finds the record claimed or reported.
    TYbKcZhanYong result = TYbKcZhanYong::ShiBai;
    const bool ok = dm.RunOperation([&] {
        dm.RequireRight(usd, Right::InsuranceInventoryUpload);
        const BiaoXinXi &b = biao(kYuanBiao, f.yuanBiao);
        const fb::Params key{{"SN", f.yuanSn}};
        fb::DataSet row;
        try {
            // the lock keeps a second workstation out until this claim is committed; it then
            // finds the outbox row (or its lock attempt conflicts) and refuses
            row = dm.Query(QStringLiteral("SELECT %1 FROM %2 WHERE %1 = :SN WITH LOCK")
                               .arg(QLatin1String(b.key), QLatin1String(b.table)),
                           key);
        } catch (const fb::Error &e) {
            // Other database errors are no sign of a competing claim and must end as ShiBai.
            if (!e.isLockConflict())
                throw;
            result = TYbKcZhanYong::YiShangChuan;
            throw OperationError(QStringLiteral("该记录正由其他工作站上传医保"));
        }
        if (row.rowCount() != 1)
            throw OperationError(QStringLiteral("库存记录已经不存在"));
        bool reported = false;
        // For G_KC_P2 the log rows decide instead of a flag: once its G_BA01_K3501 row is marked
        // withdrawn, the record can be claimed again.
        if (f.yuanBiao == QLatin1String("G_KC_P2")) {
            reported = dm.Query(QStringLiteral("SELECT COUNT(*) FROM G_BA01_K3501 WHERE (NOT SHIFOUCHEHUI) "
                                               "AND PANDIAN_MINGXIJILUSN = :SN"),
                                key)
                           .value(0, 0)
                           .toLongLong() > 0;
        } else {
            // A NULL flag does not satisfy the WHERE, so rows cleared by YiBaoKuCun_CheHui count
            // as not reported.
            reported = dm.Query(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE YBJK_KUCUN_SHIFOUSHANGCHUAN AND %2 = :SN")
                                    .arg(QLatin1String(b.table), QLatin1String(b.key)),
                                key)
                           .value(0, 0)
                           .toLongLong() > 0;
        }
        // Catches sends whose outcome is not yet recorded, when the source row has no flag.
        // Companion rows do not block a claim, nor do settled ones.
        const bool unsettled =
            dm.Query(QStringLiteral("SELECT COUNT(*) FROM G_BA01_K35_FASONG WHERE YUAN_BIAO = :YB AND YUAN_SN = :SN "
                                    "AND ZHUANGTAI IN ('P', 'A') AND NOT SHIFOUGUANLIANDAN"),
                     {{"YB", f.yuanBiao}, {"SN", f.yuanSn}})
                .value(0, 0)
                .toLongLong() > 0;
        if (reported || unsettled) {
            result = TYbKcZhanYong::YiShangChuan;
            throw OperationError(QStringLiteral("该记录已经上传医保"));
        }
        xieFaSong(dm, f, operatorSn);
    });
    return ok ? TYbKcZhanYong::ZhanYong : result;
}

// Adds an outbox row without the row lock and the already-reported checks of YiBaoKuCun_ZhanYong.
bool YiBaoKuCun_XieFaSong(TMyDataModule &dm, const TmyUserSecurityData &usd, TYbKcFaSong &f)
{
    return dm.RunOperation([&] {
        dm.RequireRight(usd, Right::InsuranceInventoryUpload);
        xieFaSong(dm, f, usd.UserSN);
    });
}

bool YiBaoKuCun_JiLu(TMyDataModule &dm, const TmyUserSecurityData &usd, const TYbKcFaSong &f, QString &error)
{
    error.clear();
    // Checked before the operation, so a refusal returns without reaching the fallback below and
    // the outbox state stays as it was.
    if (dm.RefuseWithoutRight(usd, Right::InsuranceInventoryUpload)) {
        error = dm.LastErrorText();
        return false;
    }
    const TYbKcJiLu &j = f.jiLu;
    const bool ok = dm.RunOperation([&] {
        QStringList names{QStringLiteral("MINGXIJILUSN")};
        QStringList params{QStringLiteral(":P0")};
        // P0 is the log row's own serial, the columns follow from P1. Two columns A and B give
        // (MINGXIJILUSN, A, B) VALUES (:P0, :P1, :P2).
        fb::Params p{{"P0", j.sn}};
        int i = 0;
        for (const auto &c : j.columns) {
            names << lieMing(c.first);
            const QString n = QStringLiteral("P%1").arg(++i);
            params << QLatin1Char(':') + n;
            p.insert(n, c.second);
        }
        dm.Execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                       .arg(riZhiBiao(j.table), names.join(QStringLiteral(", ")), params.join(QStringLiteral(", "))),
                   p);
        // G_3MMX gets only the flag, without a batch number; YiBaoKuCun_CheHui makes the same
        // distinction.
        if (j.biaoJiBiao == QLatin1String("G_3MMX")) {
            dm.Execute(QStringLiteral("UPDATE G_3MMX SET YBJK_KUCUN_SHIFOUSHANGCHUAN = TRUE WHERE MLSN = :SN"),
                       {{"SN", j.biaoJiSn}});
        } else if (!j.biaoJiBiao.isEmpty()) {
            // An empty biaoJiBiao means there is no row to flag. A name outside kYuanBiao throws,
            // and the log row is not kept either.
            const BiaoXinXi &b = biao(kYuanBiao, j.biaoJiBiao);
            dm.Execute(QStringLiteral("UPDATE %1 SET YBJK_KUCUN_SHIFOUSHANGCHUAN = TRUE, "
                                      "YBJK_KUCUN_FIXMEDINS_BCHNO = :B WHERE %2 = :SN")
                           .arg(QLatin1String(b.table), QLatin1String(b.key)),
                       {{"B", j.biaoJiBchno}, {"SN", j.biaoJiSn}});
        }
        // Part of the same operation, so 'D' appears only together with the log row and the flag.
        dm.Execute(QStringLiteral("UPDATE G_BA01_K35_FASONG SET ZHUANGTAI = 'D', JIESUANSHIJIAN = FUN_NOW() "
                                  "WHERE MINGXIJILUSN = :ID"),
                   {{"ID", f.id}});
    }, &error);
    if (!ok) {
        // the platform holds the report: remember that, so the next run records it
        dm.RunOperation([&] {
            // Needs an operation of its own, as the first one failed. Only 'P' is changed, so a
            // state set meanwhile survives. If this fails too, the row stays 'P' and is still
            // listed as unsettled.
            dm.Execute(QStringLiteral("UPDATE G_BA01_K35_FASONG SET ZHUANGTAI = 'A' WHERE MINGXIJILUSN = :ID "
                                      "AND ZHUANGTAI = 'P'"),
                       {{"ID", f.id}});
        });
    }
    return ok;
}

bool YiBaoKuCun_BiaoJiFaSong(TMyDataModule &dm, const TmyUserSecurityData &usd, qint64 id, const QString &zhuangTai,
                             const QString &msgid)
{
    // Only these closing states may be set here; 'D' is left to YiBaoKuCun_JiLu, which writes it
    // along with the log row.
    if (!QStringList{"R", "W", "X"}.contains(zhuangTai))
        return false;
    return dm.RunOperation([&] {
        dm.RequireRight(usd, Right::InsuranceInventoryUpload);
        dm.Execute(QStringLiteral("UPDATE G_BA01_K35_FASONG SET ZHUANGTAI = :Z, JIESUANSHIJIAN = FUN_NOW(), "
                                  "JIESUAN_MSGID = :M WHERE MINGXIJILUSN = :ID"),
                   {{"Z", zhuangTai}, {"M", msgid}, {"ID", id}});
    });
}

// A workstation gets its own unsettled rows at once, those of others only when old enough, since
// they may still be in progress there. With olderThan at 10:00, another station's row from 09:50
// is listed, one from 10:05 is not.
QList<TYbKcFaSong> YiBaoKuCun_DaiJieSuan(TMyDataModule &dm, const QString &gongZuoZhan, const QDateTime &olderThan)
{
    const fb::DataSet ds = dm.Query(QStringLiteral("SELECT ") + kFaSongLie +
                                        QStringLiteral(" FROM G_BA01_K35_FASONG WHERE ZHUANGTAI IN ('P', 'A') "
                                                       "AND (GONGZUOZHAN = :GZZ OR FASONGSHIJIAN < :T) "
                                                       "ORDER BY MINGXIJILUSN"),
                                    {{"GZZ", gongZuoZhan}, {"T", olderThan}});
    QList<TYbKcFaSong> out;
    for (int r = 0; r < ds.rowCount(); ++r)
        out.append(faSongOf(ds, r));
    return out;
}

// Unlike YiBaoKuCun_DaiJieSuan this ignores workstation and age; batch number and INFNO must both
// match.
QList<TYbKcFaSong> YiBaoKuCun_WeiJieSuanPiCi(TMyDataModule &dm, const QString &bchno, const QString &infno)
{
    const fb::DataSet ds = dm.Query(QStringLiteral("SELECT ") + kFaSongLie +
                                        QStringLiteral(" FROM G_BA01_K35_FASONG WHERE ZHUANGTAI IN ('P', 'A') "
                                                       "AND FIXMEDINS_BCHNO = :B AND INFNO = :I"),
                                    {{"B", bchno}, {"I", infno}});
    QList<TYbKcFaSong> out;
    for (int r = 0; r < ds.rowCount(); ++r)
        out.append(faSongOf(ds, r));
    return out;
}

// Marks, log rows and outbox rows change in one operation, so a bad table name in either list
// undoes the whole withdrawal.
bool YiBaoKuCun_CheHui(TMyDataModule &dm, const TmyUserSecurityData &usd, const TYbKcCheHui &c, QString &error)
{
    const qint64 operatorSn = usd.UserSN;
    return dm.RunOperation([&] {
        dm.RequireRight(usd, Right::InsuranceInventoryUpload);
        for (const auto &q : c.qingChu) {
            const BiaoXinXi &b = biao(kQingChuBiao, q.first);
            const QString set = q.first == QLatin1String("G_3MMX")
                                    ? QStringLiteral("YBJK_KUCUN_SHIFOUSHANGCHUAN = NULL")
                                    : QStringLiteral("YBJK_KUCUN_SHIFOUSHANGCHUAN = NULL, YBJK_KUCUN_FIXMEDINS_BCHNO = NULL");
            dm.Execute(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = :SN")
                           .arg(QLatin1String(b.table), set, QLatin1String(b.key)),
                       {{"SN", q.second}});
        }
        // The NOT SHIFOUCHEHUI condition makes a repeat harmless: the time, operator and message
        // id of the first withdrawal stay.
        for (const TYbKcCheHui::RiZhi &r : c.riZhi)
            dm.Execute(QStringLiteral("UPDATE %1 SET SHIFOUCHEHUI = TRUE, CHEHUISHIJIAN = FUN_NOW(), "
                                      "CHEHUIZHESN = :CZY, MSGID_2 = :M WHERE MINGXIJILUSN = :SN AND NOT SHIFOUCHEHUI")
                           .arg(riZhiBiao(r.table)),
                       {{"CZY", operatorSn}, {"M", r.msgid}, {"SN", r.sn}});
        // Closes sends that were still unsettled, so they no longer block a new claim. Rows
        // already in 'D' or another closing state keep it.
        for (const auto &f : c.faSong)
            dm.Execute(QStringLiteral("UPDATE G_BA01_K35_FASONG SET ZHUANGTAI = 'W', JIESUANSHIJIAN = FUN_NOW(), "
                                      "JIESUAN_MSGID = :M WHERE MINGXIJILUSN = :ID AND ZHUANGTAI IN ('P', 'A')"),
                       {{"M", f.second}, {"ID", f.first}});
    }, &error);
}
