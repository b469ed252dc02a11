// What the TV display and phone apps read (settings row, scrolling pictures and texts), the
// insurance interface's call log and the operators' own menu rows.
#include "UMainDataModule.h"
#include "data/UMainDataModule_Records_WoDeCaiDan.h"

#include <QCryptographicHash>
#include <QSet>

namespace {
using P = fb::Params;

// Shared by the two updates of the settings row that treat its absence as a failure.
const QString kNoSettingsRow = QStringLiteral("没有找到展示屏设置记录");

// Cuts white space, line breaks included, from the end only, where QString::trimmed would also
// take a leading indent. Two blanks, "abc", a blank and a line break make 7 characters; the loop
// stops at 5 and keeps the indent. Text of white space alone becomes empty, as n runs down to 0.
QString withoutTrailingSpace(const QString &s)
{
    int n = s.size();
    while (n > 0 && s.at(n - 1).isSpace())
        --n;
    return s.left(n);
}
} // namespace

// ---- TV display ----

void TMyDataModule::TVAPP_PADAPP_BiaoZhiGengXin(const TmyUserSecurityData &usd)
{
    // the settings row has no key the program knows: the update writes the table's one row
    RunOperation([&] {
        RequireRight(usd, Right::TvDisplay);
        // Raises both flags at once, one for the display and one for the phone side. The count is
        // not checked, so a missing settings row passes silently here, unlike in the two updates
        // below.
        Execute(QStringLiteral("UPDATE G_AM01 SET AM01A1_ZHANSHIPING = TRUE, AM01A1_SHOUJIDUAN = TRUE, "
                               "R_LASTMODIFYTIME = FUN_NOW()"));
    });
}

// Writes the whole set of display rules in one statement. There is no partial update: a caller has
// to pass the current value of each setting it does not mean to change.
void TMyDataModule::TVZhanShiPingGuiZe_BaoCun(const TmyUserSecurityData &usd, const QString &xianshifangshi,
                                              const QString &jiaohao_1, const QString &jiaohao_2,
                                              const QString &jiaohao_xm, int jiaohao_zihao, quint32 jiaohao_yanse,
                                              int jiaohao_zuijinshuliang, bool jiaohaobiao_xingming,
                                              bool jiaohaobiao_yishengkeshi, bool jiaohaobiao_zhenduanshi,
                                              bool jiaohaobiao_touxiang, bool jiaohaobiao_disejiaoti, int wenzi_zihao,
                                              quint32 wenzi_yanse1, quint32 wenzi_yanse2, int zuokongbai, int youkongbai)
{
    // a database without the settings row writes nothing: that is a failure the window shows
    RunOperation([&] {
        RequireRight(usd, Right::TvDisplay);
        // Colours are widened to qint64 before binding, as a quint32 with its top bit set does not
        // fit a signed 32-bit integer: 0xFF000000 is 4278190080, above the limit of 2147483647.
        // With the wider type it stays positive.
        ExpectAtLeastOneRow(Execute(QStringLiteral(
                    "UPDATE G_AM01 SET R_LASTMODIFYTIME = FUN_NOW(), AM01A2_1 = 523, AM01A2_2 = 523, "
                    "AM01A3_ZHANSHIPING_FANGSHI = :FANGSHI, AM01A3_ZHANSHIPING_JIAOHAO_1 = :JH1, "
                    "AM01A3_ZHANSHIPING_JIAOHAO_2 = :JH2, AM01A3_ZHANSHIPING_JIAOHAO_XM = :XM, "
                    "AM01A3_ZHANSHIPING_JIAOHAO_ZH = :ZH, AM01A3_ZHANSHIPING_JIAOHAO_YS = :YS, "
                    "AM01A3_ZHANSHIPING_JIAOHAO_ZJ = :ZJ, AM01A3_JIAOHAOBIAO_XINGMING = :B_XM, "
                    "AM01A3_JIAOHAOBIAO_YISHENGKESHI = :B_YSKS, AM01A3_JIAOHAOBIAO_ZHENDUANSHI = :B_ZDS, "
                    "AM01A3_JIAOHAOBIAO_TOUXIANG = :B_TX, AM01A3_JIAOHAOBIAO_DISEJIAOTI = :B_DSJT, "
                    "AM01A3_ZHANSHIPING_WENZI_ZIHAO = :WZ_ZH, AM01A3_ZHANSHIPING_WENZI_YANSE1 = :WZ_YS1, "
                    "AM01A3_ZHANSHIPING_WENZI_YANSE2 = :WZ_YS2, AM01A3_ZHANSHIPING_ZUOKONGBAI = :ZKB, "
                    "AM01A3_ZHANSHIPING_YOUKONGBAI = :YKB"),
                P{{"FANGSHI", xianshifangshi.trimmed()},
                  {"JH1", jiaohao_1},
                  {"JH2", jiaohao_2},
                  {"XM", jiaohao_xm.trimmed()},
                  {"ZH", jiaohao_zihao},
                  {"YS", qint64(jiaohao_yanse)},
                  {"ZJ", jiaohao_zuijinshuliang},
                  {"B_XM", jiaohaobiao_xingming},
                  {"B_YSKS", jiaohaobiao_yishengkeshi},
                  {"B_ZDS", jiaohaobiao_zhenduanshi},
                  {"B_TX", jiaohaobiao_touxiang},
                  {"B_DSJT", jiaohaobiao_disejiaoti},
                  {"WZ_ZH", wenzi_zihao},
                  {"WZ_YS1", qint64(wenzi_yanse1)},
                  {"WZ_YS2", qint64(wenzi_yanse2)},
                  {"ZKB", zuokongbai},
                  {"YKB", youkongbai}}),
                            kNoSettingsRow);
    });
}

// A null pointer or an empty array removes the stored package instead of uploading one.
void TMyDataModule::TVZhanShiPingGuiZe_ShangChuanTVAPPShengJiBao(const TmyUserSecurityData &usd, const QByteArray *ms)
{
    // The package is kept with its SHA-256 (of the bytes stored, which the TV app downloads
    // and checks before it inflates them), their size and who uploaded it.
    const bool clear = !ms || ms->isEmpty();
    // An invalid QVariant stands for NULL and gives both branches of the conditionals below the
    // same type.
    const QVariant none;
    RunOperation([&] {
        RequireRight(usd, Right::TvDisplay);
        // Package, hash, size and uploader change in one statement, so a reader can't meet a new
        // package with the old hash. The hash is stored as 64 lowercase hex characters. ms is
        // dereferenced only in the branches where clear is false, which is what makes a null
        // pointer acceptable.
        ExpectAtLeastOneRow(
            Execute(QStringLiteral("UPDATE G_AM01 SET AM01A2_3 = :PKG, AM01A2_3_SHA256 = :SHA, AM01A2_3_DAXIAO = :SIZE, "
                                   "AM01A2_3_SHANGCHUANREN = :BY, R_LASTMODIFYTIME = FUN_NOW()"),
                    P{{"PKG", clear ? none : QVariant(*ms)},
                      {"SHA", clear ? none
                                    : QVariant(QString::fromLatin1(
                                          QCryptographicHash::hash(*ms, QCryptographicHash::Sha256).toHex()))},
                      {"SIZE", clear ? none : QVariant(qint64(ms->size()))},
                      {"BY", clear ? none : QVariant(usd.UserSN)}}),
            kNoSettingsRow);
    });
}

// Stores one more scrolling picture and returns its number, the key for deleting it, or -1 on
// failure. The bytes are stored as passed, without a test for empty.
qint64 TMyDataModule::TVZhanShiPingGuiZe_ShangChuanZhanShiTuPian(const TmyUserSecurityData &usd, const QByteArray &ms)
{
    qint64 id = -1;
    const bool ok = RunOperation([&] {
        RequireRight(usd, Right::TvDisplay);
        id = DBExecProc_GetSequenceValue(QStringLiteral("SEQ_KB02"));
        ExpectRows(Execute(QStringLiteral("INSERT INTO G_AM01_A1 (MINGXIJILUSN, ZHANSHIPING_TUPIAN, R_GUID, R_LASTMODIFYTIME) "
                                          "VALUES (:ID, :TUPIAN, FUN_GENUUID_D(), FUN_NOW())"),
                           P{{"ID", id}, {"TUPIAN", ms}}),
                   1);
    });
    // id may hold a drawn number even though the insert failed, hence the test of ok.
    return ok ? id : -1;
}

bool TMyDataModule::TVZhanShiPingGuiZe_ShanChuZhanShiTuPian(const TmyUserSecurityData &usd, qint64 mingxijilusn)
{
    // Carries the delete count out of the lambda, because the operation itself reports only
    // whether it ran through.
    qint64 rows = 0;
    const bool ok = RunOperation([&] {
        RequireRight(usd, Right::TvDisplay);
        rows = Execute(QStringLiteral("DELETE FROM G_AM01_A1 WHERE MINGXIJILUSN = :ID"), P{{"ID", mingxijilusn}});
    });
    // Deleting a picture that is already gone is no error inside the operation, but the caller
    // still gets false: ok is true and rows is 0.
    return ok && rows == 1;
}

// Counterpart of the picture upload for scrolling texts, kept in G_AM01_A2. Only the end of the
// text is trimmed, so spaces placed in front of it remain.
qint64 TMyDataModule::TVZhanShiPingGuiZe_ShangChuanZhanShiWenZi(const TmyUserSecurityData &usd, const QString &str)
{
    qint64 id = -1;
    const bool ok = RunOperation([&] {
        RequireRight(usd, Right::TvDisplay);
        id = DBExecProc_GetSequenceValue(QStringLiteral("SEQ_KB02"));
        ExpectRows(Execute(QStringLiteral("INSERT INTO G_AM01_A2 (MINGXIJILUSN, ZHANSHIPING_WENZI, R_GUID, R_LASTMODIFYTIME) "
                                          "VALUES (:ID, :WENZI, FUN_GENUUID_D(), FUN_NOW())"),
                           P{{"ID", id}, {"WENZI", withoutTrailingSpace(str)}}),
                   1);
    });
    // As with pictures, -1 means nothing was stored.
    return ok ? id : -1;
}

// Works on G_AM01_A2 alone; a picture's number must go to the picture method. True means that
// exactly one text was removed.
bool TMyDataModule::TVZhanShiPingGuiZe_ShanChuZhanShiWenZi(const TmyUserSecurityData &usd, qint64 mingxijilusn)
{
    qint64 rows = 0;
    const bool ok = RunOperation([&] {
        RequireRight(usd, Right::TvDisplay);
        rows = Execute(QStringLiteral("DELETE FROM G_AM01_A2 WHERE MINGXIJILUSN = :ID"), P{{"ID", mingxijilusn}});
    });
    return ok && rows == 1;
}

// ---- insurance call log ----

void TMyDataModule::YBJK_JiLuRiZhi(const QString &INFNO, const QString &MSGID, const QString &RUCAN,
                                   const QString &CHUCAN)
{
    // a lost log row must never break the insurance call that wrote it
    RunOperation([&] {
        // The row number is drawn within the statement because nobody needs it back. The result of
        // the operation is dropped, so the caller is not told about a failure.
        Execute(QStringLiteral("INSERT INTO G_BA01_JIEKOUDIAOYONGRIZHI (MINGXIJILUSN, DIAOYONGSHIJIAN, INFNO, MSGID, RUCAN, "
                               "CHUCAN, R_GUID, R_LASTMODIFYTIME) VALUES (NEXT VALUE FOR SEQ_KB02, FUN_NOW(), :INFNO, "
                               ":MSGID, :RUCAN, :CHUCAN, FUN_GENUUID_D(), FUN_NOW())"),
                P{{"INFNO", INFNO}, {"MSGID", MSGID}, {"RUCAN", RUCAN}, {"CHUCAN", CHUCAN}});
    });
}

namespace {

// Checks no right itself, so a caller must do that first, inside its own operation. The UPDATE has
// no WHERE: the sign-in is shared by the whole installation, not kept per user. An invalid time is
// stored as NULL.
void storeSignIn(TMyDataModule &dm, const QString &sign_no, const QDateTime &sign_time)
{
    dm.Execute(QStringLiteral("UPDATE G_AC01_A2 SET YBJK_LAST_SIGN_NO = :YBJK_LAST_SIGN_NO, "
                              "YBJK_LAST_SIGN_TIME = :YBJK_LAST_SIGN_TIME"),
               P{{"YBJK_LAST_SIGN_NO", sign_no},
                 {"YBJK_LAST_SIGN_TIME", sign_time.isValid() ? QVariant(sign_time) : QVariant()}});
}

} // namespace

// Lets a sign-in made on the way to another task be stored under that task's right. With right at
// 0 or below, Right::InsuranceSignIn is required instead, so the check is never skipped.
bool TMyDataModule::YBJK_BaoCunQianDaoXinXi(const TmyUserSecurityData &usd, int right, const QString &sign_no,
                                            const QDateTime &sign_time)
{
    return RunOperation([&] {
        // a path without a right of its own never stores a sign-in
        RequireRight(usd, right > 0 ? right : Right::InsuranceSignIn);
        storeSignIn(*this, sign_no, sign_time);
    });
}

bool TMyDataModule::YBJK_QingChuQianDaoXinXi(const TmyUserSecurityData &usd)
{
    return RunOperation([&] {
        RequireRight(usd, Right::InsuranceSignIn);
        // Number and time are cleared together, so no time remains without the sign-in it belongs
        // to.
        Execute(QStringLiteral("UPDATE G_AC01_A2 SET YBJK_LAST_SIGN_NO = NULL, YBJK_LAST_SIGN_TIME = NULL"));
    });
}

// ---- own menu ----

void TMyDataModule::WoDeCaiDan_ChongXinBaoCun(const TmyUserSecurityData &pusd, const QList<_WoDeCaiDanRec> &actionlist)
{
    // Replaces the user's menu as a whole. Delete and inserts share one operation, so a failed
    // insert brings the old menu back instead of leaving half of the new one. An empty list leaves
    // the user with no rows.
    RunOperation([&] {
        Execute(QStringLiteral("DELETE FROM G_GERENDINGZHI_A6 WHERE KAIFABAO = 1 AND USERSN = :USERSN"),
                P{{"USERSN", pusd.UserSN}});
        // Unlike most inserts here, the row number comes from the record and not from a sequence,
        // so the caller must have given each record its own before saving.
        for (const _WoDeCaiDanRec &r : actionlist)
            Execute(QStringLiteral("INSERT INTO G_GERENDINGZHI_A6 (MINGXIJILUSN, USERSN, EXE_ACTIONNAME, SHUNXUHAO, "
                                   "SHIFOUFENGEFUHAO, SHIFOUKUAIJIEFANGSHI, KAIFABAO, R_GUID, R_LASTMODIFYTIME) VALUES "
                                   "(:ID, :USERSN, :NAME, :SHUNXUHAO, :FENGE, :KUAIJIE, 1, FUN_GENUUID_D(), FUN_NOW())"),
                    P{{"ID", r.MINGXIJILUSN},
                      {"USERSN", r.USERSN},
                      {"NAME", r.EXE_ACTIONNAME},
                      {"SHUNXUHAO", r.SHUNXUHAO},
                      {"FENGE", r.SHIFOUFENGEFUHAO},
                      {"KUAIJIE", r.SHIFOUKUAIJIEFANGSHI}});
    });
}

// Removes menu rows whose action is not in actionnamelist, for all users and not just the current
// one. The list must therefore name every valid action. An empty list returns early, since
// otherwise each row examined would count as invalid and be deleted.
void TMyDataModule::WoDeCaiDan_ShanChuWuXiaoXiangMu(const TmyUserSecurityData &pusd, const QStringList &actionnamelist)
{
    Q_UNUSED(pusd);
    if (actionnamelist.isEmpty())
        return;
    // compared here rather than in an IN list of the statement: the action list is long and
    // its names reach SQL only as the keys of the rows to delete
    const QSet<QString> names(actionnamelist.cbegin(), actionnamelist.cend());
    RunOperation([&] {
        // Rows with either flag set are not fetched, so they stay whatever their name is.
        const fb::DataSet ds = Query(QStringLiteral("SELECT MINGXIJILUSN, EXE_ACTIONNAME FROM G_GERENDINGZHI_A6 "
                                                    "WHERE KAIFABAO = 1 AND SHIFOUFENGEFUHAO = FALSE "
                                                    "AND SHIFOUKUAIJIEFANGSHI = FALSE"));
        // The names must match exactly, including case. With a and b in the list and rows a, c and
        // b, only the row of c is deleted, by its own key. The deletes form one operation, so a
        // failure partway leaves the menus as they were.
        for (int r = 0; r < ds.rowCount(); ++r) {
            if (!names.contains(ds.value(r, 1).toString()))
                Execute(QStringLiteral("DELETE FROM G_GERENDINGZHI_A6 WHERE MINGXIJILUSN = :ID AND KAIFABAO = 1"),
                        P{{"ID", ds.value(r, 0)}});
        }
    });
}
