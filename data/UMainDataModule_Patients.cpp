// Patient master file, portraits and memberships; attachments, health measurements and
// families kept with the patient.
#include "UMainDataModule.h"

namespace {
using P = fb::Params;

// Deleting a row one recorded oneself needs `ownRight`, anyone else's `othersRight`; the owner
// is read in the deleting transaction. A row that is gone is left to the DELETE to report.
void requireOwnOrOthersRight(TMyDataModule &dm, const TmyUserSecurityData &usd, const QString &ownerSql, qint64 key,
                             int ownRight, int othersRight)
{
    // The statement passed in must select the owner as its first column and take the row's key as
    // :SN.
    const fb::DataSet ds = dm.Query(ownerSql, P{{"SN", key}});
    if (ds.isEmpty())
        return;
    // A row without a recorded owner is not anyone's own, so it needs the right over other
    // people's rows. Without the NULL test such a row would be compared as number 0.
    const bool own = !ds.isNull(0, 0) && ds.value(0, 0).toLongLong() == usd.UserSN;
    dm.RequireRight(usd, own ? ownRight : othersRight);
}

// Patient fields that are written when given, in column order; the widths a text is cut to
// before trimming, for a new patient and for a change (0 = not cut).
enum class Kind { Text, Timestamp, Number };
// Ties a field of TPatientData to its column through a member pointer, so that adding, changing
// and reading a patient run over the same table. A new patient field needs an entry here and also
// its column in the SELECT of RenYuan_DuQuDangAn.
struct PatientColumn {
    TValue TPatientData::*field;
    const char *column;
    Kind kind;
    int newWidth;
    int changeWidth;
};
// AAC003 and XB are listed although RenYuan_ZengJiaDangAn sets them itself, because the change and
// the reading depend on this table for them. Their width of 0 for a new patient has no effect
// there, since the loop skips them.
const PatientColumn kPatientColumns[] = {
    {&TPatientData::aac002, "AAC002", Kind::Text, 0, 50},
    {&TPatientData::aac003, "AAC003", Kind::Text, 0, 50},
    {&TPatientData::xb, "XB", Kind::Text, 0, 10},
    {&TPatientData::csrq, "CSRQ", Kind::Timestamp, 0, 0},
    {&TPatientData::lxdz_txdz, "LXDZ_TXDZ", Kind::Text, 100, 100},
    {&TPatientData::lxdz_hjdz, "LXDZ_HJDZ", Kind::Text, 100, 100},
    {&TPatientData::lxdh, "LXDH", Kind::Text, 50, 50},
    {&TPatientData::bm1, "BM1", Kind::Text, 50, 50},
    {&TPatientData::bm2, "BM2", Kind::Text, 50, 50},
    {&TPatientData::jsm, "JSM", Kind::Text, 10, 10},
    {&TPatientData::card_sbk, "CARD_SBK", Kind::Text, 100, 100},
    {&TPatientData::card_hyk, "CARD_HYK", Kind::Text, 100, 100},
    {&TPatientData::card_qt, "CARD_QT", Kind::Text, 100, 100},
    {&TPatientData::Professional, "PROFESSIONAL", Kind::Text, 20, 20},
    {&TPatientData::WorkPlace, "WORKPLACE", Kind::Text, 100, 100},
    {&TPatientData::ContactPerson, "CONTACTPERSON", Kind::Text, 50, 50},
    {&TPatientData::ContactPersonRelation, "CONTACTPERSONRELATION", Kind::Text, 20, 20},
    {&TPatientData::ContactPersonTel, "CONTACTPERSONTEL", Kind::Text, 50, 50},
    {&TPatientData::AllergyDrug, "ALLERGYDRUG", Kind::Text, 200, 200},
    {&TPatientData::PastIllness, "PASTILLNESS", Kind::Text, 200, 200},
    {&TPatientData::MinZu, "MINZU", Kind::Text, 10, 10},
    {&TPatientData::TiZhong, "TIZHONG", Kind::Number, 0, 0},
    {&TPatientData::ShenGao, "SHENGAO", Kind::Number, 0, 0},
    {&TPatientData::ABOXueXing, "ABOXUEXING", Kind::Text, 0, 0},
    {&TPatientData::RHXueXing, "RHXUEXING", Kind::Text, 0, 0},
    {&TPatientData::JianKangWenTi, "JIANKANGWENTI", Kind::Text, 0, 0},
};

// Converts one field to what is bound in the SQL. A value that does not convert throws, so it must
// be called inside RunOperation if the failure is to be reported as a failed operation; where it
// is called earlier, the exception goes to the caller.
QVariant patientValue(const TValue &v, Kind kind, int width)
{
    bool ok = true;
    QVariant out;
    switch (kind) {
    case Kind::Text: {
        const QString s = v.asString(&ok);
        // The cut comes before the trim, so the result can be shorter than the width although more
        // text was there. With width 10, a leading space followed by 12345678901 is cut to the
        // space and 123456789, and nine characters are stored.
        out = (width > 0 ? s.left(width) : s).trimmed();
        break;
    }
    case Kind::Timestamp:
        out = v.asDateTime(&ok);
        break;
    case Kind::Number:
        out = QVariant::fromValue(v.asDecimal(&ok).rescaled(4));
        break;
    }
    if (!ok)
        throw OperationError(QStringLiteral("病人信息的值类型不正确"));
    return out;
}

// The value a date-time field reads as when the column is empty (the zero date-time).
QDateTime zeroDateTime()
{
    return QDateTime(QDate(1899, 12, 30), QTime(0, 0));
}
} // namespace

// Creates a patient with the master row and the portrait row, and returns the new number. The
// right to check is chosen by the caller, so different places can ask for different rights. A
// missing name or sex is refused before the operation starts and gives -1.
qint64 TMyDataModule::RenYuan_ZengJiaDangAn(const TPatientData &pd, const TmyUserSecurityData &pusd, int right)
{
    if (pd.aac003.isEmpty() || pd.xb.isEmpty() || pd.aac003.asString().trimmed().isEmpty())
        return -1;
    qint64 result = -1;
    RunOperation([&] {
        RequireRight(pusd, right);
        const qint64 aac001 = DBExecProc_GetSequenceValue(QStringLiteral("SEQ_G_JCXXBAAC001"));
        QString columns = QStringLiteral("R_GUID, R_LASTMODIFYTIME, ZUIJINJIUZHENSHIJIAN, CREATEDATE, AAC001, AAC003, XB, "
                                         "CREATEUSERSN, ISLOCKED, LOCKUSERSN, JIATINGSN");
        QString values = QStringLiteral("FUN_GENUUID_D(), FUN_NOW(), FUN_NOW(), FUN_NOW(), :AAC001, :AAC003, :XB, "
                                        ":CREATEUSERSN, FALSE, -1, -1");
        // The required fields are placed in the map first, trimmed and uncut. Their presence in
        // the map is also what stops the loop below from adding them a second time.
        P p{{"AAC001", aac001},
            {"AAC003", pd.aac003.asString().trimmed()},
            {"XB", pd.xb.asString().trimmed()},
            {"CREATEUSERSN", pusd.UserSN}};
        for (const PatientColumn &c : kPatientColumns) {
            const TValue &v = pd.*(c.field);
            const QString name = QLatin1String(c.column);
            // Without the second test AAC003 and XB would appear twice in the column list and the
            // INSERT would be rejected. Fields that are not given are left out, so their columns
            // take the default of the table.
            if (v.isEmpty() || p.contains(name))
                continue;
            columns += QStringLiteral(", ") + name;
            values += QStringLiteral(", :") + name;
            p.insert(name, patientValue(v, c.kind, c.newWidth));
        }
        ExpectRows(Execute(QStringLiteral("INSERT INTO G_JCXXB (%1) VALUES (%2)").arg(columns, values), p), 1);
        // The portrait row is created empty together with the patient because
        // RenYuan_TouXiangXiuGai only updates it. Without this row a later portrait could not be
        // saved.
        ExpectRows(Execute(QStringLiteral("INSERT INTO G_JCXXB_A1 (AAC001, TOUXIANG, R_GUID, R_LASTMODIFYTIME) "
                                          "VALUES (:AAC001, NULL, FUN_GENUUID_D(), FUN_NOW())"),
                           P{{"AAC001", aac001}}),
                   1);
        // Reached once both rows are written, so a missing right, a value of the wrong type or a
        // failed insert leaves the result at -1.
        result = aac001;
    });
    return result;
}

// Writes only the fields that are given, so an empty one keeps its stored value. A change also
// counts as contact with the patient and moves ZUIJINJIUZHENSHIJIAN to now. The texts are cut to
// the widths for a change, which differ from those for a new patient in the first three entries of
// the table.
bool TMyDataModule::RenYuan_XiuGaiDangAn(const TPatientData &pd, const TmyUserSecurityData &pusd, int right)
{
    if (pd.aac001.isEmpty())
        return false;
    QString set = QStringLiteral("R_LASTMODIFYTIME = FUN_NOW(), ZUIJINJIUZHENSHIJIAN = FUN_NOW()");
    P p{{"AAC001", pd.aac001.asInt64()}};
    for (const PatientColumn &c : kPatientColumns) {
        const TValue &v = pd.*(c.field);
        if (v.isEmpty())
            continue;
        const QString name = QLatin1String(c.column);
        set += QStringLiteral(", %1 = :%1").arg(name);
        p.insert(name, patientValue(v, c.kind, c.changeWidth));
    }
    // a single statement (joining the caller's transaction when one is open); an unknown
    // patient changes nothing and is reported
    return RunOperation([&] {
        RequireRight(pusd, right);
        ExpectRows(Execute(QStringLiteral("UPDATE G_JCXXB SET %1 WHERE AAC001 = :AAC001").arg(set), p), 1,
                   QStringLiteral("病人档案不存在"));
    });
}

// Reads a patient into TPatientData, using kPatientColumns to find the field for a column. An
// unknown number gives a TPatientData as constructed, with no field filled in, so callers should
// test aac001 before using the rest.
TPatientData TMyDataModule::RenYuan_DuQuDangAn(qint64 aac001, const TmyUserSecurityData &pusd)
{
    Q_UNUSED(pusd);
    TPatientData pd;
    const fb::DataSet ds = Query(
        QStringLiteral("SELECT AAC001, AAC002, AAC003, XB, CSRQ, LXDZ_HJDZ, LXDZ_TXDZ, LXDH, CREATEDATE, CREATEUSERSN, "
                       "ISLOCKED, LOCKUSERSN, CARD_SBK, CARD_HYK, CARD_QT, JSM, BM1, BM2, PROFESSIONAL, WORKPLACE, "
                       "CONTACTPERSON, CONTACTPERSONRELATION, CONTACTPERSONTEL, ALLERGYDRUG, PASTILLNESS, MINZU, "
                       "TIZHONG, SHENGAO, ABOXUEXING, RHXUEXING, JIANKANGWENTI FROM G_JCXXB WHERE AAC001 = :AAC001"),
        P{{"AAC001", aac001}});
    if (ds.rowCount() == 0)
        return pd;
    pd.aac001 = TValue(ds.value(0, QStringLiteral("AAC001")).toLongLong());
    // Each column of the table must appear in the SELECT above, since it is looked up by name.
    // NULL does not leave a field unset here: a text becomes empty, a time becomes the zero
    // date-time and a number becomes a default Decimal.
    for (const PatientColumn &c : kPatientColumns) {
        const QVariant v = ds.value(0, QLatin1String(c.column));
        switch (c.kind) {
        case Kind::Text:
            pd.*(c.field) = TValue(v.toString().trimmed());
            break;
        case Kind::Timestamp:
            pd.*(c.field) = TValue(v.isValid() ? v.toDateTime() : zeroDateTime());
            break;
        case Kind::Number:
            pd.*(c.field) = TValue(v.isValid() ? TValue::fromVariant(v).asDecimal() : Decimal());
            break;
        }
    }
    return pd;
}

// Seals or reopens a patient's file and records who sealed it. Reopening sets LOCKUSERSN back to
// -1, the value a new patient starts with.
bool TMyDataModule::RenYuan_FengCunHuoJieFengCunDangAn(qint64 aac001, bool bIfLock, const TmyUserSecurityData &pusd)
{
    return RunOperation([&] {
        RequireRight(pusd, Right::SealPatientFile);
        // The current state is part of the condition, so sealing a sealed file changes no row and
        // fails. This keeps the user who sealed it first from being replaced by a later one.
        const qint64 rows =
            bIfLock ? APPExeDelUpdSQLWithouParam(
                          QStringLiteral("UPDATE G_JCXXB SET ISLOCKED = TRUE, LOCKUSERSN = :USERSN, R_LASTMODIFYTIME = FUN_NOW() "
                                         "WHERE AAC001 = :AAC001 AND ISLOCKED = FALSE"),
                          P{{"AAC001", aac001}, {"USERSN", pusd.UserSN}})
                    : APPExeDelUpdSQLWithouParam(
                          QStringLiteral("UPDATE G_JCXXB SET ISLOCKED = FALSE, LOCKUSERSN = -1, R_LASTMODIFYTIME = FUN_NOW() "
                                         "WHERE AAC001 = :AAC001 AND ISLOCKED = TRUE"),
                          P{{"AAC001", aac001}});
        ExpectRows(rows, 1);
    });
}

// Reads the portrait into ms through the general blob reader and passes on its result.
bool TMyDataModule::RenYuan_TouXiangDuQu(const TmyUserSecurityData &usd, qint64 aac001, QByteArray &ms)
{
    Q_UNUSED(usd);
    return BLOB_DuShuJu(QStringLiteral("SELECT TOUXIANG FROM G_JCXXB_A1 WHERE AAC001 = :AAC001"), ms,
                        P{{"AAC001", aac001}});
}

// Replaces the portrait, or removes it when ts is null or points to an empty array, as both are
// stored as NULL. The portrait row must already exist, which RenYuan_ZengJiaDangAn sees to for the
// patients it creates.
bool TMyDataModule::RenYuan_TouXiangXiuGai(const TmyUserSecurityData &usd, qint64 aac001, const QByteArray *ts)
{
    Q_UNUSED(usd);
    // like the blob writer, but a patient without a portrait row is reported, not passed as done
    return RunOperation([&] {
        ExpectRows(Execute(QStringLiteral("UPDATE G_JCXXB_A1 SET TOUXIANG = :BLOB, R_LASTMODIFYTIME = FUN_NOW() "
                                          "WHERE AAC001 = :AAC001"),
                           P{{"AAC001", aac001}, {"BLOB", (ts && !ts->isEmpty()) ? QVariant(*ts) : QVariant()}}),
                   1);
    });
}

// Gives the name, number and charge ratio of the patient's active membership. The outputs have
// defined values in each case, so callers need no separate test for members.
void TMyDataModule::HuiYuan_HuoQuGeRenXinXi(qint64 aac001, QString &huiyuanleixingmingcheng,
                                            QString &huiyuanleixinghao, Decimal &shoufeibili)
{
    huiyuanleixingmingcheng.clear();
    huiyuanleixinghao.clear();
    const fb::DataSet ds = Query(QStringLiteral("SELECT C.HUIYUANLEIXINGMINGCHENG, A.HUIYUANLEIXINGHAO, C.SHOUFEIBILI "
                                                "FROM G_JCXXB_A3 A JOIN G_JCXXB_A3C1 C "
                                                "ON C.HUIYUANLEIXINGHAO = A.HUIYUANLEIXINGHAO "
                                                "WHERE A.AAC001 = :AAC001 AND A.HUIYUANZHUANGTAI = TRUE"),
                                 P{{"AAC001", aac001}});
    // A closed membership counts as none because of the HUIYUANZHUANGTAI condition. The same
    // happens when the type number has no row in G_JCXXB_A3C1, since the inner join then drops the
    // membership. Both end with the text for non-members and a ratio of 100.
    if (ds.rowCount() == 0) {
        huiyuanleixingmingcheng = QStringLiteral("(非会员)");
        huiyuanleixinghao = QStringLiteral("(非会员)");
        shoufeibili = Decimal::fromInt(100);
        return;
    }
    huiyuanleixingmingcheng = ds.value(0, 0).toString().trimmed();
    huiyuanleixinghao = ds.value(0, 1).toString().trimmed();
    // A type without a ratio is charged like a non-member, at 100. Converting the NULL directly
    // could give a ratio of 0.
    shoufeibili = ds.isNull(0, 2) ? Decimal::fromInt(100) : TValue::fromVariant(ds.value(0, 2)).asDecimal();
}

// Opens a membership, either by reopening the patient's closed row or by inserting the first one.
// A patient has one row in G_JCXXB_A3 that is kept after closing, which is how the earlier points
// survive.
bool TMyDataModule::HuiYuan_XinDengJiHuoDaKai(const TmyUserSecurityData &usd, qint64 aac001,
                                               const QString &huiyuanleixinghao, const QString &beizhuxinxi)
{
    return RunOperation([&] {
        RequireRight(usd, Right::Members);
        const P p{{"AAC001", aac001}, {"LXH", huiyuanleixinghao}, {"BEIZHU", beizhuxinxi}};
        const fb::DataSet ds = Query(QStringLiteral("SELECT COUNT(*) FROM G_JCXXB_A3 WHERE AAC001 = :AAC001"),
                                     P{{"AAC001", aac001}});
        // An active membership also takes this branch, but the UPDATE asks for HUIYUANZHUANGTAI =
        // FALSE, so it changes no row and the call fails. Otherwise opening twice would reset the
        // current points to 0 without carrying them over.
        if (ds.value(0, 0).toLongLong() == 1) {
            // reopening: the points of earlier periods stay in SHANGCILEIJIJIFEN
            ExpectRows(Execute(QStringLiteral("UPDATE G_JCXXB_A3 SET R_LASTMODIFYTIME = FUN_NOW(), DANGQIANJIFEN = 0, "
                                              "DANGQIANJIFENKAISHISHIJIAN = FUN_NOW(), HUIYUANLEIXINGHAO = :LXH, "
                                              "BEIZHUXINXI = :BEIZHU, HUIYUANZHUANGTAI = TRUE "
                                              "WHERE AAC001 = :AAC001 AND HUIYUANZHUANGTAI = FALSE"),
                               p),
                       1);
            return;
        }
        // The INSERT also records who registered the member. That parameter goes into a copy,
        // since the UPDATE for reopening does not name it and the registration data stays as it
        // was.
        P q = p;
        q.insert(QStringLiteral("USERSN"), usd.UserSN);
        // only for a patient that exists
        ExpectRows(Execute(QStringLiteral("INSERT INTO G_JCXXB_A3 (R_GUID, R_LASTMODIFYTIME, AAC001, DENGJISHIJIAN, "
                                          "DENGJIRENSN, HUIYUANZHUANGTAI, HUIYUANLEIXINGHAO, DANGQIANJIFEN, "
                                          "DANGQIANJIFENKAISHISHIJIAN, BEIZHUXINXI, SHANGCILEIJIJIFEN) "
                                          "SELECT FUN_GENUUID_D(), FUN_NOW(), AAC001, FUN_NOW(), :USERSN, TRUE, :LXH, 0, "
                                          "FUN_NOW(), :BEIZHU, 0 FROM G_JCXXB WHERE AAC001 = :AAC001"),
                           q),
                   1);
    });
}

// Changes the type or the remark of a membership and leaves an empty argument's column alone. The
// state is not part of the condition, so a closed membership can be changed too, while a patient
// who was never a member gives a failure.
bool TMyDataModule::HuiYuan_XiuGaiXinXi(const TmyUserSecurityData &usd, qint64 aac001, const TValue &huiyuanleixinghao,
                                        const TValue &beizhuxinxi)
{
    return RunOperation([&] {
        RequireRight(usd, Right::Members);
        QString set = QStringLiteral("R_LASTMODIFYTIME = FUN_NOW()");
        P p{{"AAC001", aac001}};
        if (!huiyuanleixinghao.isEmpty()) {
            set += QStringLiteral(", HUIYUANLEIXINGHAO = :LXH");
            p.insert(QStringLiteral("LXH"), huiyuanleixinghao.asString().trimmed());
        }
        if (!beizhuxinxi.isEmpty()) {
            set += QStringLiteral(", BEIZHUXINXI = :BEIZHU");
            p.insert(QStringLiteral("BEIZHU"), beizhuxinxi.asString().trimmed());
        }
        ExpectRows(Execute(QStringLiteral("UPDATE G_JCXXB_A3 SET %1 WHERE AAC001 = :AAC001").arg(set), p), 1);
    });
}

// Closes an active membership and moves its points to the total of earlier periods. With 120
// earlier and 30 current points, the row ends with 150 and 0. The additions read the values from
// before the update, so setting the current points to 0 in the same statement loses nothing.
bool TMyDataModule::HuiYuan_GuanBi(const TmyUserSecurityData &usd, qint64 aac001)
{
    if (RefuseWithoutRight(usd, Right::Members))
        return false;
    try {
        // A second close finds no active row and gives false, so the points cannot be added twice.
        // A database error gives false as well, and the caller cannot tell the two apart.
        return APPExeDelUpdSQLWithouParam(
                   QStringLiteral("UPDATE G_JCXXB_A3 SET SHANGCILEIJIJIFEN = COALESCE(SHANGCILEIJIJIFEN, 0) + "
                                  "COALESCE(DANGQIANJIFEN, 0), DANGQIANJIFEN = 0, HUIYUANZHUANGTAI = FALSE, "
                                  "R_LASTMODIFYTIME = FUN_NOW() WHERE AAC001 = :AAC001 AND HUIYUANZHUANGTAI = TRUE"),
                   P{{"AAC001", aac001}}) == 1;
    } catch (const std::exception &) {
        return false;
    }
}

// Recounts the current points from the charges in G_AE23_A1 since the period began. The sum
// replaces the old figure instead of being added to it, so the call can be repeated without harm.
// Two charges with 12 and 8, and 30 and 0, give 50 points; no charge gives 0 through the COALESCE.
bool TMyDataModule::HuiYuan_ShuaXinJiFen(qint64 aac001)
{
    if (aac001 <= 0)
        return false;
    bool member = false;
    // Finding no active membership ends the operation normally and not with an error. The flag
    // member carries that outcome out of the lambda, because the result of RunOperation alone
    // would read as success.
    const bool ok = RunOperation([&] {
        member = !DBExecProc_LookupSingleton(QStringLiteral("SELECT DANGQIANJIFENKAISHISHIJIAN FROM G_JCXXB_A3 "
                                                            "WHERE AAC001 = :AAC001 AND HUIYUANZHUANGTAI = TRUE"),
                                             QStringLiteral("TIMESTAMP"), P{{"AAC001", aac001}})
                      .isEmpty();
        if (!member)
            return; // no active membership: nothing to count
        // the period start is read by the same statement, so a reopening meanwhile is respected
        ExpectRows(Execute(QStringLiteral("UPDATE G_JCXXB_A3 A SET A.DANGQIANJIFEN = (SELECT COALESCE(CAST(SUM(B.XJ_A1K2 + "
                                          "B.XJ_A2K2) AS BIGINT), 0) FROM G_AE23_A1 B WHERE B.BINGRENSN = A.AAC001 AND "
                                          "B.SHOUFEISHIJIAN >= A.DANGQIANJIFENKAISHISHIJIAN), A.R_LASTMODIFYTIME = FUN_NOW() "
                                          "WHERE A.AAC001 = :AAC001 AND A.HUIYUANZHUANGTAI = TRUE"),
                           P{{"AAC001", aac001}}),
                   1);
    });
    return ok && member;
}

// Changes the settings of a membership type. It asks for the business rules right, not the members
// right, because a new ratio affects everyone who holds this type. The checks throw before the
// UPDATE is run, so one bad value keeps the valid ones from being stored as well.
bool TMyDataModule::HuiYuanGuiZe_XiuGai(const TmyUserSecurityData &usd, const QString &huiyuanleixinghao,
                                        const TValue &shifoushiyong, const TValue &xianshimingcheng,
                                        const TValue &shoufeibili)
{
    return RunOperation([&] {
        RequireRight(usd, Right::BusinessRules);
        QString set = QStringLiteral("R_LASTMODIFYTIME = FUN_NOW()");
        P p{{"LXH", huiyuanleixinghao.trimmed()}};
        if (!shifoushiyong.isEmpty()) {
            set += QStringLiteral(", SHIYONGBIAOZHI = :SYBZ");
            p.insert(QStringLiteral("SYBZ"), shifoushiyong.asBoolean());
        }
        if (!xianshimingcheng.isEmpty()) {
            // The test is repeated after trimming because a name made of spaces is not an empty
            // argument but would leave the type without a visible name.
            const QString mc = xianshimingcheng.asString().trimmed();
            if (mc.isEmpty())
                throw OperationError(QStringLiteral("会员类型显示名称不能为空"));
            set += QStringLiteral(", HUIYUANLEIXINGMINGCHENG = :MC");
            p.insert(QStringLiteral("MC"), mc);
        }
        if (!shoufeibili.isEmpty()) {
            // The flag tells text that is not a number from a real value, so the user gets a
            // message about the format and not one about the range.
            bool ok = true;
            const Decimal bili = shoufeibili.asDecimal(&ok);
            if (!ok)
                throw OperationError(QStringLiteral("收费比例不是数字"));
            // a ratio of 0 would give members everything for free; the bound keeps typing slips out
            if (!HuiYuanShouFeiBiLi_HeFa(bili))
                throw OperationError(QStringLiteral("输入收费比例错误,应该介于0.01-500之间"));
            set += QStringLiteral(", SHOUFEIBILI = :BILI");
            p.insert(QStringLiteral("BILI"), QVariant::fromValue(bili));
        }
        ExpectRows(Execute(QStringLiteral("UPDATE G_JCXXB_A3C1 SET %1 WHERE HUIYUANLEIXINGHAO = :LXH").arg(set), p), 1);
    });
}

// Both bounds are allowed: 0.01 and 500 pass, 0 and 500.01 do not. The lower bound is built from
// text, so it is exactly 0.01 and not the nearest binary fraction.
bool TMyDataModule::HuiYuanShouFeiBiLi_HeFa(const Decimal &bili)
{
    return bili >= Decimal::of("0.01") && bili <= Decimal::fromInt(500);
}

// ---- attachments ----

qint64 TMyDataModule::FuJianTuPian_ZengJia(const TmyUserSecurityData &usd, qint64 aac001, const QByteArray &neirong,
                                           const QString &guanlianleixing, const QString &yuanshiwenjianming,
                                           const QString &zhaiyaoxinxi)
{
    qint64 liushuisn = -1;
    const bool ok = RunOperation([&] {
        RequireRight(usd, Right::AttachmentImport);
        // The number is drawn inside the operation after the right is checked, so a user without
        // the right does not use one up.
        liushuisn = DBExecProc_GetSequenceValue(QStringLiteral("SEQ_KB01"));
        // BYTESIZE is worked out from the content here and not taken from the caller, so the two
        // agree. Code that replaces the content later has to update it too. The attachment is
        // stored with -1 as GUANLIANDANJUHAO, tied to the patient alone.
        ExpectRows(Execute(QStringLiteral("INSERT INTO G_FJ_A1 (LIUSHUISN, USERSN, DAORUSHIJIAN, BINGRENSN, GUANLIANLEIXING, "
                                          "ZHAIYAO, GUANLIANDANJUHAO, FUJIANNEIRONG, YUANSHIWENJIANMING, BYTESIZE, R_GUID, "
                                          "R_LASTMODIFYTIME) VALUES (:LIUSHUISN, :USERSN, FUN_NOW(), :AAC001, :GLLX, "
                                          ":ZHAIYAO, -1, :NEIRONG, :WJM, :BYTESIZE, FUN_GENUUID_D(), FUN_NOW())"),
                           P{{"LIUSHUISN", liushuisn},
                             {"USERSN", usd.UserSN},
                             {"AAC001", aac001},
                             {"GLLX", guanlianleixing.trimmed()},
                             {"ZHAIYAO", zhaiyaoxinxi.trimmed()},
                             {"NEIRONG", neirong},
                             {"WJM", yuanshiwenjianming},
                             {"BYTESIZE", qint64(neirong.size())}}),
                   1);
    });
    return ok ? liushuisn : -1;
}

bool TMyDataModule::FuJianTuPian_XiuGai(const TmyUserSecurityData &usd, qint64 liushuisn, const QString &zhaiyaoxinxi)
{
    // only the operator who imported the picture corrects its summary
    return RunOperation([&] {
        ExpectRows(Execute(QStringLiteral("UPDATE G_FJ_A1 SET ZHAIYAO = :ZHAIYAO, R_LASTMODIFYTIME = FUN_NOW() "
                                          "WHERE LIUSHUISN = :LIUSHUISN AND USERSN = :USERSN"),
                           P{{"LIUSHUISN", liushuisn}, {"ZHAIYAO", zhaiyaoxinxi}, {"USERSN", usd.UserSN}}),
                   1, QStringLiteral("这份资料不是你导入的,不能修改它的摘要"));
    });
}

// Deletes an attachment after choosing the right by who imported it. Unlike the summary, which
// only the importer can change, the picture itself can also be removed by a user with the right
// over others' attachments.
bool TMyDataModule::FuJianTuPian_ShanChu(const TmyUserSecurityData &usd, qint64 liushuisn)
{
    return RunOperation([&] {
        requireOwnOrOthersRight(*this, usd, QStringLiteral("SELECT USERSN FROM G_FJ_A1 WHERE LIUSHUISN = :SN"),
                                liushuisn, Right::OwnAttachmentDelete, Right::OtherAttachmentDelete);
        ExpectRows(APPExeDelUpdSQLWithouParam(QStringLiteral("DELETE FROM G_FJ_A1 WHERE LIUSHUISN = :LIUSHUISN"),
                                              P{{"LIUSHUISN", liushuisn}}),
                   1);
    });
}

// ---- health measurements ----

bool TMyDataModule::JianKangJianCe_ZengJia(const TmyUserSecurityData &usd, qint64 MINGXIJILUSN, qint64 BINGRENSN,
                                           const QString &JIANCEXIANGMU, const QString &JIANCEBEIZHU,
                                           const Decimal &JIEGUO1, const Decimal &JIEGUO2, const QDateTime &jianceshijian)
{
    // The number of the measurement is supplied by the caller and is not drawn here, so it has to
    // be unique beforehand. The acting user is stored as CAOZUOYUANSN, which
    // JianKangJianCe_ShanChu later reads to decide whose measurement it is.
    return RunOperation([&] {
        RequireRight(usd, Right::HealthMeasurement);
        ExpectRows(Execute(QStringLiteral("INSERT INTO G_JCXXB_A2 (MINGXIJILUSN, BINGRENSN, JIANCESHIJIAN, JIANCEXIANGMU, "
                                          "JIEGUO1, JIEGUO2, JIANCEBEIZHU, CAOZUOYUANSN, R_GUID, R_LASTMODIFYTIME) VALUES "
                                          "(:ID, :BINGRENSN, :SJ, :XM, :JG1, :JG2, :BZ, :USERSN, FUN_GENUUID_D(), FUN_NOW())"),
                           P{{"ID", MINGXIJILUSN},
                             {"BINGRENSN", BINGRENSN},
                             {"SJ", jianceshijian},
                             {"XM", JIANCEXIANGMU},
                             {"BZ", JIANCEBEIZHU},
                             {"JG1", QVariant::fromValue(JIEGUO1.rounded(4))},
                             {"JG2", QVariant::fromValue(JIEGUO2.rounded(4))},
                             {"USERSN", usd.UserSN}}),
                   1);
    });
}

// Deletes a measurement under the same rule as an attachment. If the row is already gone, no right
// is asked for and the DELETE fails on its row count.
bool TMyDataModule::JianKangJianCe_ShanChu(const TmyUserSecurityData &usd, qint64 MINGXIJILUSN)
{
    return RunOperation([&] {
        requireOwnOrOthersRight(*this, usd,
                                QStringLiteral("SELECT CAOZUOYUANSN FROM G_JCXXB_A2 WHERE MINGXIJILUSN = :SN"),
                                MINGXIJILUSN, Right::OwnMeasurementDelete, Right::OtherMeasurementDelete);
        ExpectRows(Execute(QStringLiteral("DELETE FROM G_JCXXB_A2 WHERE MINGXIJILUSN = :ID"), P{{"ID", MINGXIJILUSN}}),
                   1);
    });
}

// ---- families ----

qint64 TMyDataModule::JiaTingDangAn_ChuangJian(const TmyUserSecurityData &usd, const QString &jiatingbianhao,
                                               qint64 chengyuansn)
{
    // Creates a family, with a first member if one is given, and returns its number or -1. A
    // chengyuansn of 0 or less creates the family without members.
    qint64 jiatingsn = -1;
    const bool ok = RunOperation([&] {
        // the unique index on the number holds it against two workstations creating at once
        if (!jiatingbianhao.trimmed().isEmpty()) {
            // This query exists to give a clear message in the usual case. A blank number skips
            // it, since there is nothing to compare.
            const fb::DataSet ds = Query(QStringLiteral("SELECT COUNT(*) FROM G_JT_A1 WHERE JIATINGBIANHAO = :BH"),
                                         P{{"BH", jiatingbianhao}});
            if (ds.value(0, 0).toLongLong() > 0)
                throw OperationError(QStringLiteral("家庭编号已存在"));
        }
        jiatingsn = DBExecProc_GetSequenceValue(QStringLiteral("SEQ_KB02"));
        ExpectRows(Execute(QStringLiteral("INSERT INTO G_JT_A1 (JIATINGSN, JIATINGBIANHAO, R_GUID, R_LASTMODIFYTIME) "
                                          "VALUES (:JTSN, :BH, FUN_GENUUID_D(), FUN_NOW())"),
                           P{{"JTSN", jiatingsn}, {"BH", jiatingbianhao}}),
                   1);
        // The member is added by the same method that is used for existing families, and it must
        // come after the INSERT because that method looks the family up. Its false result is
        // turned into an exception, as otherwise the family would be kept without the member who
        // was asked for.
        if (chengyuansn > 0 && !JiaTingDangAn_XiuGaiChengYuan(usd, true, jiatingsn, chengyuansn))
            throw OperationError(QStringLiteral("加入家庭档案失败"));
    });
    return ok ? jiatingsn : -1;
}

// Adds a patient to a family or removes him from it. Membership is held in two places, the row in
// G_JT_A2 and JIATINGSN in the patient's master row, and both branches change the two together.
// Code that writes only one of them would leave them contradicting each other.
bool TMyDataModule::JiaTingDangAn_XiuGaiChengYuan(const TmyUserSecurityData &usd, bool bShiFouZengJia, qint64 jiatingsn,
                                                  qint64 chengyuansn)
{
    Q_UNUSED(usd);
    const P p{{"JTSN", jiatingsn}, {"BRSN", chengyuansn}};
    const P family{{"JTSN", jiatingsn}};
    const P patient{{"BRSN", chengyuansn}};
    return RunOperation([&] {
        // Removing by patient alone, without the family, keeps a patient in one family at a time.
        // It also lets him be added again to the family he is in. The row count is not checked,
        // because having no earlier family is normal.
        if (bShiFouZengJia) {
            // he leaves any earlier family, which stays even when empty
            APPExeDelUpdSQLWithouParam(QStringLiteral("DELETE FROM G_JT_A2 WHERE BINGRENSN = :BRSN"), patient);
            // the family must exist
            ExpectRows(Execute(QStringLiteral("INSERT INTO G_JT_A2 (JIATINGSN, BINGRENSN, R_GUID, R_LASTMODIFYTIME) "
                                              "SELECT JIATINGSN, :BRSN, FUN_GENUUID_D(), FUN_NOW() FROM G_JT_A1 "
                                              "WHERE JIATINGSN = :JTSN"),
                               p),
                       1);
            APPExeDelUpdSQLWithouParam(
                QStringLiteral("UPDATE G_JT_A1 SET R_LASTMODIFYTIME = FUN_NOW() WHERE JIATINGSN = :JTSN"), family);
            // The count is checked here because the insert above only proves that the family
            // exists. For an unknown patient this fails and takes the new membership row back with
            // it.
            ExpectRows(APPExeDelUpdSQLWithouParam(
                           QStringLiteral("UPDATE G_JCXXB SET JIATINGSN = :JTSN, R_LASTMODIFYTIME = FUN_NOW() "
                                          "WHERE AAC001 = :BRSN"),
                           p),
                       1);
            return;
        }
        // removing someone who is not a member of this family is reported, not passed as done
        ExpectRows(APPExeDelUpdSQLWithouParam(
                       QStringLiteral("DELETE FROM G_JT_A2 WHERE BINGRENSN = :BRSN AND JIATINGSN = :JTSN"), p),
                   1);
        // Sets the patient back to -1, the value for no family that new patients also start with.
        // It runs after the checked DELETE, so a patient who belongs to another family does not
        // lose that link.
        APPExeDelUpdSQLWithouParam(QStringLiteral("UPDATE G_JCXXB SET JIATINGSN = -1, R_LASTMODIFYTIME = FUN_NOW() "
                                                  "WHERE AAC001 = :BRSN"),
                                   patient);
        APPExeDelUpdSQLWithouParam(QStringLiteral("UPDATE G_JT_A1 SET R_LASTMODIFYTIME = FUN_NOW() WHERE JIATINGSN = :JTSN"),
                                   family);
        // A family disappears with its last member. This has to follow the deletion of the
        // membership row, since NOT EXISTS would still find it before. With two members, removing
        // one leaves the family and removing the second deletes it; while members remain, zero
        // rows is the normal result and is not checked.
        APPExeDelUpdSQLWithouParam(QStringLiteral("DELETE FROM G_JT_A1 WHERE JIATINGSN = :JTSN AND NOT EXISTS "
                                                  "(SELECT 1 FROM G_JT_A2 WHERE JIATINGSN = :JTSN)"),
                                   family);
    });
}
