// Operators and departments.
#include "UMainDataModule.h"
#include "core/UStyleDataModule.h"

#include <QIODevice>

namespace {

// A picture argument is a stream (QIODevice); its bytes from the start, empty for none.
QByteArray streamBytes(const TValue &v)
{
    // An argument that holds no stream gives a null pointer here, which is treated as no picture.
    auto *dev = v.asObject<QIODevice>();
    if (!dev)
        return QByteArray();
    if (!dev->isOpen())
        dev->open(QIODevice::ReadOnly);
    // The stream may have been read before, for example to show a preview, and would then stand at
    // its end. Without going back to the start, readAll would return nothing and the picture would
    // be stored as NULL.
    dev->seek(0);
    return dev->readAll();
}

// Stores NULL instead of a blob of zero length, because CaoZuoYuan_TiQuXinXi falls back to the
// default portrait only when the column is NULL. When an operator is changed, a picture argument
// that is given but yields no bytes therefore clears the stored picture.
QVariant pictureParam(const TValue &v)
{
    const QByteArray bytes = streamBytes(v);
    return bytes.isEmpty() ? QVariant() : QVariant(bytes);
}

// A registration prefix blank after trimming is stored as NULL.
QVariant prefixParam(const QString &text)
{
    const QString t = text.trimmed();
    return t.isEmpty() ? QVariant() : QVariant(t);
}

// Pairs a database column with the conversion its argument needs. The name is put into the SQL
// text as it stands and also serves as the parameter name, so it must be a fixed column name and
// not come from input.
struct Column {
    const char *name;
    enum Kind { Text, Int, Bool, Picture, Prefix } kind;
};

// In the order of the operator's columns; the arguments follow the same order.
const Column kOperatorColumns[] = {
    {"USERNAME", Column::Text},        {"USERSEX", Column::Text},        {"USERPASSWORD", Column::Text},
    {"DEPTSN", Column::Int},           {"TELNO", Column::Text},          {"IDNO", Column::Text},
    {"ISLOCKED", Column::Bool},        {"ISNURSEROLE", Column::Bool},    {"ISDOCTORROLE", Column::Bool},
    {"ISOPERATORROLE", Column::Bool},  {"ISYAOFANGROLE", Column::Bool},  {"ISSHOUFEIROLE", Column::Bool},
    {"ISJIANCHAROLE", Column::Bool},   {"ISJIANYANROLE", Column::Bool},  {"ISHOUQINROLE", Column::Bool},
    {"USERPICTURE", Column::Picture},  {"ZHIWU", Column::Text},          {"ZHICHENG", Column::Text},
    {"ZHENDUANSHI", Column::Text},     {"GUAHAOFEISN", Column::Int},     {"GUAHAODANQIANZHUI", Column::Prefix},
    {"QIANMINGTUPIAN", Column::Picture},
};

// Converts one argument by the kind of its column. Text is trimmed and may be stored as an empty
// string, while a blank prefix or an empty picture becomes NULL.
QVariant operatorValue(const Column &c, const TValue &v)
{
    switch (c.kind) {
    case Column::Text:
        return v.asString().trimmed();
    case Column::Int:
        return v.asInt64();
    case Column::Bool:
        return v.asBoolean();
    case Column::Picture:
        return pictureParam(v);
    case Column::Prefix:
        return prefixParam(v.asString());
    }
    return QVariant();
}

// Gives a null image when there is no style module, so reading an operator does not depend on the
// user interface being set up.
QImage defaultPortrait(const QString &sex)
{
    TStyleDataModule *style = StyleDataModule();
    return style ? style->DefaultPortrait(sex).toImage() : QImage();
}

} // namespace

// Fills usd from the operator's row and returns false, with usd untouched, when the number is
// unknown. It fills only the fields assigned here; others, such as the business rule parameters,
// keep what they held. The LEFT JOIN keeps an operator without a department in the result, where
// an inner join would make him look unknown.
bool TMyDataModule::CaoZuoYuan_TiQuXinXi(qint64 usersn, TmyUserSecurityData &usd)
{
    const fb::DataSet ds = Query(QStringLiteral(
        "SELECT A.USERSN, A.USERNAME, A.TELNO, A.IDNO, A.USERPASSWORD, A.USERPICTURE, A.USERSEX, A.DEPTSN, "
        "A.ZHIWU, A.ZHICHENG, A.ZHENDUANSHI, A.QIANMINGTUPIAN, B.DEPTNAME "
        "FROM G_AE01_A1 A LEFT JOIN G_AE02_A1 B ON A.DEPTSN = B.DEPTSN WHERE A.USERSN = :USERSN"),
                                 {{"USERSN", usersn}});
    if (ds.rowCount() == 0)
        return false;
    auto text = [&](const char *f) { return ds.value(0, QString::fromLatin1(f)).toString().trimmed(); };
    usd.UserSN = ds.value(0, "USERSN").toLongLong();
    usd.UserName = text("USERNAME");
    usd.UserTelNo = text("TELNO");
    usd.UserIDNo = text("IDNO");
    usd.PassWord = text("USERPASSWORD");
    usd.UserSex = text("USERSEX");
    // A missing department is kept as -1, since a plain conversion would turn NULL into 0, which
    // reads like a department number.
    usd.UserDeptSN = ds.isNull(0, ds.fieldIndex("DEPTSN")) ? -1 : ds.value(0, "DEPTSN").toLongLong();
    usd.UserDeptName = text("DEPTNAME");
    usd.ZhiWu = text("ZHIWU");
    usd.ZhiCheng = text("ZHICHENG");
    usd.ZhenDuanShi = text("ZHENDUANSHI");
    const QVariant pic = ds.value(0, "USERPICTURE");
    // The default portrait depends on UserSex, so the sex has to be filled in before this line.
    // Stored bytes that are not a readable image give a null image and not the default portrait.
    usd.UserPicture = pic.isValid() ? QImage::fromData(pic.toByteArray()) : defaultPortrait(usd.UserSex);
    const QVariant sig = ds.value(0, "QIANMINGTUPIAN");
    usd.QIANMINGTUPIAN = sig.isValid() ? QImage::fromData(sig.toByteArray()) : QImage();
    return true;
}

// Adds an operator and returns the new number, or -1 when the right is missing or the insert
// fails. The column list, the placeholders and the parameters are built together from
// kOperatorColumns, so the three cannot drift apart.
qint64 TMyDataModule::CaoZuoYuan_ZengJia(
    const TmyUserSecurityData &usd, const TValue &xm, const TValue &xb, const TValue &mima_miwen,
    const TValue &bumenbianhao, const TValue &dianhua, const TValue &shenfenzheng, const TValue &shifoujinyong,
    const TValue &hushijiaose, const TValue &yishengjiaose, const TValue &caozuoyuanjiaose,
    const TValue &yaofangjiaose, const TValue &shoufeijiaose, const TValue &jianchajiaose,
    const TValue &jianyanjiaose, const TValue &houqinjiaose, const TValue &touxiang, const TValue &zhiwu,
    const TValue &zhicheng, const TValue &zhenduanshi, const TValue &guahaofeisn, const TValue &guahaodanqianzhui,
    const TValue &qianmingtupian)
{
    // The position ties an argument to its column: args[2] is the password and goes to
    // USERPASSWORD, the third entry of kOperatorColumns. An argument added or moved here needs the
    // same change in that table and in CaoZuoYuan_XiuGai, otherwise values land in the wrong
    // columns or the loop reads past the end of this array.
    const TValue *args[] = {&xm, &xb, &mima_miwen, &bumenbianhao, &dianhua, &shenfenzheng, &shifoujinyong,
                            &hushijiaose, &yishengjiaose, &caozuoyuanjiaose, &yaofangjiaose, &shoufeijiaose,
                            &jianchajiaose, &jianyanjiaose, &houqinjiaose, &touxiang, &zhiwu, &zhicheng,
                            &zhenduanshi, &guahaofeisn, &guahaodanqianzhui, &qianmingtupian};
    qint64 usersn = -1;
    QString columns = QStringLiteral("USERSN"), values = QStringLiteral(":USERSN");
    fb::Params params;
    for (size_t i = 0; i < std::size(kOperatorColumns); ++i) {
        const QString name = QString::fromLatin1(kOperatorColumns[i].name);
        columns += QStringLiteral(", ") + name;
        values += QStringLiteral(", :") + name;
        params.insert(name, operatorValue(kOperatorColumns[i], *args[i]));
    }
    const bool ok = RunOperation([&] {
        RequireRight(usd, Right::Operators);
        usersn = DBExecProc_GetSequenceValue(QStringLiteral("SEQ_G_AE01_A1_USERSN"));
        params.insert(QStringLiteral("USERSN"), usersn);
        ExpectRows(Execute(QStringLiteral("INSERT INTO G_AE01_A1 (%1, R_GUID, R_LASTMODIFYTIME) "
                                          "VALUES (%2, FUN_GENUUID_D(), FUN_NOW())")
                               .arg(columns, values),
                           params),
                   1);
    });
    return ok ? usersn : -1;
}

// Changes only what is given: an empty argument leaves its column alone, and the SET list grows by
// one entry for each argument that is not empty. It starts with the modification time, so the
// statement stays valid even when nothing else is given.
bool TMyDataModule::CaoZuoYuan_XiuGai(
    const TmyUserSecurityData &usd, qint64 usersn, const TValue &xm, const TValue &xb, const TValue &mima_miwen,
    const TValue &bumenbianhao, const TValue &dianhua, const TValue &shenfenzheng, const TValue &shifoujinyong,
    const TValue &hushijiaose, const TValue &yishengjiaose, const TValue &caozuoyuanjiaose,
    const TValue &yaofangjiaose, const TValue &shoufeijiaose, const TValue &jianchajiaose,
    const TValue &jianyanjiaose, const TValue &houqinjiaose, const TValue &touxiang, const TValue &zhiwu,
    const TValue &zhicheng, const TValue &zhenduanshi, const TValue &guahaofeisn, const TValue &guahaodanqianzhui,
    const TValue &qianmingtupian)
{
    const TValue *args[] = {&xm, &xb, &mima_miwen, &bumenbianhao, &dianhua, &shenfenzheng, &shifoujinyong,
                            &hushijiaose, &yishengjiaose, &caozuoyuanjiaose, &yaofangjiaose, &shoufeijiaose,
                            &jianchajiaose, &jianyanjiaose, &houqinjiaose, &touxiang, &zhiwu, &zhicheng,
                            &zhenduanshi, &guahaofeisn, &guahaodanqianzhui, &qianmingtupian};
    QString set = QStringLiteral("R_LASTMODIFYTIME = FUN_NOW()");
    fb::Params params{{"USERSN", usersn}};
    bool onlyPassword = true;
    for (size_t i = 0; i < std::size(kOperatorColumns); ++i) {
        if (args[i]->isEmpty())
            continue;
        const QString name = QString::fromLatin1(kOperatorColumns[i].name);
        // Both occurrences of %1 are replaced by the same name, so ZHIWU gives ", ZHIWU = :ZHIWU".
        set += QStringLiteral(", %1 = :%1").arg(name);
        params.insert(name, operatorValue(kOperatorColumns[i], *args[i]));
        // Compares addresses, not values, to recognise the password argument. The flag stays true
        // as long as no other argument is given: password alone keeps it true, password plus
        // telephone number turns it false and the right is needed even for one's own record.
        onlyPassword = onlyPassword && args[i] == &mima_miwen;
    }
    // everyone may change his own password; anything else about an operator needs the right
    const bool ownPassword = onlyPassword && usersn == usd.UserSN;
    return RunOperation([&] {
        if (!ownPassword)
            RequireRight(usd, Right::Operators);
        ExpectRows(Execute(QStringLiteral("UPDATE G_AE01_A1 SET %1 WHERE USERSN = :USERSN").arg(set), params), 1);
    });
}

// Adds a department and returns its new number, or -1 on failure. A new department starts with
// YBJK_SHIFOUSHANGCHUAN false, and the prefix follows the same rule as for operators, so a blank
// one is stored as NULL.
qint64 TMyDataModule::KeShiBuMen_ZengJia(const TmyUserSecurityData &usd, const QString &mc, const QString &fenlei,
                                         bool shifoujinyong, const QString &guahaodanqianzhui)
{
    qint64 deptsn = -1;
    const bool ok = RunOperation([&] {
        RequireRight(usd, Right::Departments);
        deptsn = DBExecProc_GetSequenceValue(QStringLiteral("SEQ_G_AE02_A1_DEPTSN"));
        ExpectRows(Execute(QStringLiteral(
                               "INSERT INTO G_AE02_A1 (DEPTSN, DEPTNAME, DEPTKIND, ISLOCKED, GUAHAODANQIANZHUI, "
                               "YBJK_SHIFOUSHANGCHUAN, R_GUID, R_LASTMODIFYTIME) VALUES (:DEPTSN, :DEPTNAME, "
                               ":DEPTKIND, :ISLOCKED, :GUAHAODANQIANZHUI, FALSE, FUN_GENUUID_D(), FUN_NOW())"),
                           {{"DEPTSN", deptsn},
                            {"DEPTNAME", mc.trimmed()},
                            {"DEPTKIND", fenlei.trimmed()},
                            {"ISLOCKED", shifoujinyong},
                            {"GUAHAODANQIANZHUI", prefixParam(guahaodanqianzhui)}}),
                   1);
    });
    return ok ? deptsn : -1;
}

// Works like the change of an operator: an empty argument keeps the stored value. The right is
// needed for each change, with no exception for the user's own department.
bool TMyDataModule::KeShiBuMen_XiuGai(const TmyUserSecurityData &usd, qint64 deptsn, const TValue &mc,
                                      const TValue &fenlei, const TValue &shifoujinyong,
                                      const TValue &guahaodanqianzhui)
{
    QString set = QStringLiteral("R_LASTMODIFYTIME = FUN_NOW()");
    fb::Params params{{"DEPTSN", deptsn}};
    if (!mc.isEmpty()) {
        set += QStringLiteral(", DEPTNAME = :DEPTNAME");
        params.insert("DEPTNAME", mc.asString().trimmed());
    }
    if (!fenlei.isEmpty()) {
        set += QStringLiteral(", DEPTKIND = :DEPTKIND");
        params.insert("DEPTKIND", fenlei.asString().trimmed());
    }
    if (!shifoujinyong.isEmpty()) {
        set += QStringLiteral(", ISLOCKED = :ISLOCKED");
        params.insert("ISLOCKED", shifoujinyong.asBoolean());
    }
    // A prefix that is given but blank after trimming removes the stored one by writing NULL,
    // which differs from an empty argument, where the column is not mentioned.
    if (!guahaodanqianzhui.isEmpty()) {
        set += QStringLiteral(", GUAHAODANQIANZHUI = :GUAHAODANQIANZHUI");
        params.insert("GUAHAODANQIANZHUI", prefixParam(guahaodanqianzhui.asString()));
    }
    // a department that does not exist is a failure, not a silent success
    return RunOperation([&] {
        RequireRight(usd, Right::Departments);
        ExpectRows(Execute(QStringLiteral("UPDATE G_AE02_A1 SET %1 WHERE DEPTSN = :DEPTSN").arg(set), params), 1);
    });
}
