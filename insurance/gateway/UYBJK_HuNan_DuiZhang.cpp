// Reconciliation with the fund and clearing: messages 3201-3204, the period totals, the detail
// file and its result, and the sequences that send them and store what the clinic keeps.
#include "UYBJK_HuNan_DuiZhang.h"

#include "UYBJK_HuNan.h"
#include "UYBJK_JieXi.h"
#include "insurance/UYiBaoDuiZhangShuJu.h"
#include "core/URightsCatalogue.h"
#include "core/UmyUserSecurityData.h"
#include "core/UzqkFunPack_Text.h"
#include "data/UMainDataModule.h"

#include <QBuffer>

using namespace ybjk_jiexi;

// ---------------------------------------------------------------- period, totals, files

namespace yibaoduizhang {

// Gives midnight of d1, the inclusive lower bound that both period queries bind with >=.
QDateTime QiJianKaiShi(const QDate &d1)
{
    return QDateTime(d1, QTime(0, 0));
}

// The queries compare with <=, so the bound has to be the last millisecond of d2. With d1 equal to
// d2 the period still covers that whole day.
QDateTime QiJianJieShu(const QDate &d2)
{
    return QDateTime(d2, QTime(23, 59, 59, 999));
}

// The validity tests matter because a null QDate reports year 0 and month 0, so two null dates
// would otherwise pass as the same month. The year is compared too: March 2023 and March 2024 do
// not match.
bool TongYiYueDu(const QDate &d1, const QDate &d2)
{
    return d1.isValid() && d2.isValid() && d1.year() == d2.year() && d1.month() == d2.month();
}

namespace {

// Reads a money cell whatever type the data set delivers: a Decimal is taken as it is, other types
// go through their text. A missing value or text that does not parse counts as 0.00 and does not
// stop the reading.
Decimal amount(const fb::DataSet &ds, int r, const char *col)
{
    const QVariant v = ds.value(r, QString::fromLatin1(col));
    if (!v.isValid())
        return Decimal::fromScaled(0, 2);
    if (v.userType() == qMetaTypeId<Decimal>())
        return v.value<Decimal>();
    return Decimal::parse(v.toString()).value_or(Decimal::fromScaled(0, 2));
}

// Ids read here are compared with the trimmed fields of the result file and written into
// TAB-separated lines, so surrounding blanks would break the match.
QString trimmed(const fb::DataSet &ds, int r, const char *col)
{
    return ds.value(r, QString::fromLatin1(col)).toString().trimmed();
}

} // namespace

QList<TYiBaoDuiZhangJieSuan> QiJianJieSuan(TMyDataModule &dm, const QDate &d1, const QDate &d2,
                                           const QString &insutype, const QString &clr_type,
                                           const QString &clr_optins)
{
    // The caller's values are bound as parameters and only fixed text is ever appended. A row
    // whose reversal flag is NULL is not equal to FALSE in SQL and therefore drops out as well.
    QString sql = QStringLiteral(
        "SELECT SHIFOUCHEXIAO, SETL_ID, MDTRT_ID, PSN_NO, CHEXIAO_SETL_ID, INSUTYPE, MEDFEE_SUMAMT, FUND_PAY_SUMAMT, "
        "ACCT_PAY, PSN_CASH_PAY FROM G_BA02_A2207A WHERE SETL_TIME >= :T1 AND SETL_TIME <= :T2 AND CLR_TYPE = :CT "
        "AND CLR_OPTINS = :OP AND CHONGZHENG_SHIFOUCHONGZHENG = FALSE");
    fb::Params p{{"T1", QiJianKaiShi(d1)}, {"T2", QiJianJieShu(d2)}, {"CT", clr_type}, {"OP", clr_optins}};
    // DuiMingXiZhang passes an empty type so that its detail covers all insurance types, while the
    // other two sequences pass on what their caller chose.
    if (!insutype.isEmpty()) {
        sql += QStringLiteral(" AND INSUTYPE = :IT");
        p.insert("IT", insutype);
    }
    // SETL_ID settles the order of settlements made at the same moment, so the detail file built
    // from this list has a repeatable line order.
    sql += QStringLiteral(" ORDER BY SETL_TIME, SETL_ID");
    const fb::DataSet ds = dm.Query(sql, p);
    QList<TYiBaoDuiZhangJieSuan> list;
    list.reserve(ds.rowCount());
    for (int r = 0; r < ds.rowCount(); ++r) {
        TYiBaoDuiZhangJieSuan j;
        // This flag decides later whether HeJi counts the row twice and whether MingXiWenJian
        // writes a second line for it.
        j.shifouchexiao = ds.value(r, QStringLiteral("SHIFOUCHEXIAO")).toBool();
        j.setl_id = trimmed(ds, r, "SETL_ID");
        j.mdtrt_id = trimmed(ds, r, "MDTRT_ID");
        j.psn_no = trimmed(ds, r, "PSN_NO");
        j.chexiao_setl_id = trimmed(ds, r, "CHEXIAO_SETL_ID");
        j.insutype = trimmed(ds, r, "INSUTYPE");
        j.medfee_sumamt = amount(ds, r, "MEDFEE_SUMAMT");
        j.fund_pay_sumamt = amount(ds, r, "FUND_PAY_SUMAMT");
        j.acct_pay = amount(ds, r, "ACCT_PAY");
        j.psn_cash_pay = amount(ds, r, "PSN_CASH_PAY");
        list.append(j);
    }
    return list;
}

// Example: a settlement of 100.00 and a cancelled one of 50.00 give a medfee_sumamt of 100.00 and
// a count of 3.
TYiBaoQiJianHeJi HeJi(const QList<TYiBaoDuiZhangJieSuan> &list)
{
    TYiBaoQiJianHeJi h;
    // Set explicitly at two decimals, so an empty list returns sums of 0.00 with a count of 0.
    h.medfee_sumamt = h.fund_pay_sumamt = h.acct_pay = h.psn_cash_pay = Decimal::fromScaled(0, 2);
    for (const TYiBaoDuiZhangJieSuan &j : list) {
        // a cancelled settlement and its cancellation: two settlements that net to nothing
        if (j.shifouchexiao) {
            // The two match the two lines MingXiWenJian writes for such a settlement, so the count
            // sent with 3202 equals the lines of the file after its first one. The amounts are
            // skipped because plus and minus cancel out.
            h.fixmedins_setl_cnt += 2;
            continue;
        }
        h.medfee_sumamt += j.medfee_sumamt;
        h.fund_pay_sumamt += j.fund_pay_sumamt;
        h.acct_pay += j.acct_pay;
        h.psn_cash_pay += j.psn_cash_pay;
        h.fixmedins_setl_cnt += 1;
    }
    return h;
}

// Example: S1 with amounts 50.00, 30.00 and 5.00, cancelled by S2, gives a line S1 with 50.00,
// 30.00, 5.00 and flag 1, then a line S2 with -50.00, -30.00, -5.00 and flag 1.
QByteArray MingXiWenJian(const QList<TYiBaoDuiZhangJieSuan> &list)
{
    // The literal is split after the mark because a hex escape takes in all hex digits that follow
    // it; joined, the first "0" would be read as part of \xBF.
    QByteArray out("\xEF\xBB\xBF" "0\t0\t0\t0\t0\t0\t0\r\n");
    // 96 bytes a line is only an estimate to save reallocations; longer lines simply make the
    // array grow.
    out.reserve(out.size() + list.size() * 96);
    const auto line = [&out](const QString &setl_id, const TYiBaoDuiZhangJieSuan &j, int sign, const char *flag) {
        const Decimal s = Decimal::fromInt(sign);
        out += setl_id.toUtf8();
        out += '\t';
        out += j.mdtrt_id.toUtf8();
        out += '\t';
        out += j.psn_no.toUtf8();
        // The columns are known by position only, so the order of this list is the order in the
        // file. The cash share is part of the totals but is not written here.
        for (const Decimal *a : {&j.medfee_sumamt, &j.fund_pay_sumamt, &j.acct_pay}) {
            out += '\t';
            out += (*a * s).toString(2).toLatin1();
        }
        out += '\t';
        out += flag;
        out += "\r\n";
    };
    for (const TYiBaoDuiZhangJieSuan &j : list) {
        // A cancelled settlement keeps its positive amounts on its own line and differs from an
        // ordinary one only in the flag.
        line(j.setl_id, j, 1, j.shifouchexiao ? "1" : "0");
        // The second line takes only its id from the cancellation; the visit, the person and the
        // amounts come from the settlement it cancels.
        if (j.shifouchexiao)
            line(j.chexiao_setl_id, j, -1, "1");
    }
    return out;
}

// Rows are appended and the list is not cleared here, so the caller has to pass an empty one, as
// DuiMingXiZhang does. Empty text is a success with no rows.
bool JieXiJieGuo(const QByteArray &utf8, QList<TYiBaoDuiMingXiJieGuoHang> &rows, QString &error)
{
    error.clear();
    QString text = QString::fromUtf8(utf8);
    // A mark left at the front would become part of the first psn_no, because trimming does not
    // remove it.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    // Splitting at LF and cutting a CR below accepts both kinds of line end. A final line end
    // leaves one empty piece, which the blank test skips.
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (QString l : lines) {
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
        // Only a copy is trimmed for this test. Trimming the line itself would remove trailing
        // TABs and with them empty last fields, and a valid line would then seem too short.
        if (l.trimmed().isEmpty())
            continue;
        const QStringList f = l.split(QLatin1Char('\t'));
        // An empty memo is fine as long as its TAB is there, since the split keeps empty parts.
        // Fields after the seventh are ignored.
        if (f.size() < 7) {
            // The line number counts the rows read so far, without skipped blank lines: after
            // three rows it says 4. The raw line is inserted last, so a percent sign in it cannot
            // be taken for a placeholder.
            error = QStringLiteral("%1 交易下载的文件经TAB分割后不是规定的 %2 列(解析得到%3列)，解析失败。发生错误的第 %4 行原文:\r\n%5")
                        .arg(QStringLiteral("3202"))
                        .arg(7)
                        .arg(f.size())
                        .arg(rows.size() + 1)
                        .arg(l);
            return false;
        }
        TYiBaoDuiMingXiJieGuoHang h;
        // This order is the column order of the result file; exchanging two entries would silently
        // swap their values. The size test above keeps the seven accesses within the list.
        QString *fields[] = {&h.psn_no, &h.mdtrt_id, &h.setl_id, &h.msgid, &h.stmt_rslt, &h.refd_setl_flag, &h.memo};
        for (int i = 0; i < 7; ++i)
            *fields[i] = f.at(i).trimmed();
        rows.append(h);
    }
    return true;
}

// Runs both steps in one call. The indexes in `unknown` point into the list PiPeiJieGuo returned,
// so the second step completes those lines in place and the order stays that of `rows`.
QList<TYiBaoDuiMingXiXianShiHang> BuQuanJieGuo(THuNanYB &yb, TMyDataModule &dm, const QDate &d1, const QDate &d2,
                                               const QList<TYiBaoDuiMingXiJieGuoHang> &rows, QStringList &errors)
{
    QList<int> unknown;
    QList<TYiBaoDuiMingXiXianShiHang> out = PiPeiJieGuo(dm, d1, d2, rows, unknown);
    // With nothing left to ask, neither the server time nor the platform is needed.
    if (unknown.isEmpty())
        return out;
    // One server time serves all the 5203 requests of this run, while each request gets its own
    // Create_msgid call.
    const QDateTime t = dm.DBExecProc_GetDBServerDateTime();
    for (const int i : std::as_const(unknown)) {
        // Null means success. An empty text that is not null is a failure without a message, so
        // the test must be isNull and not isEmpty.
        const QString why = BuQuanWeiZhiHang(yb, out[i], t);
        if (!why.isNull())
            errors << why;
    }
    return out;
}

// Loads the period into a hash by settlement id and then looks up each result line there, which
// avoids a query per line. The output has one line for each input line, in the same order.
QList<TYiBaoDuiMingXiXianShiHang> PiPeiJieGuo(TMyDataModule &dm, const QDate &d1, const QDate &d2,
                                              const QList<TYiBaoDuiMingXiJieGuoHang> &rows, QList<int> &unknown)
{
    struct BenDi {
        QString certno, psn_name;
        QDateTime setl_time;
        Decimal medfee_sumamt;
    };
    unknown.clear();
    // Clearing type and agency are not filtered here, unlike in QiJianJieSuan, so a settlement
    // kept under another type is still found locally. CHEXIAO_SETL_ID is not read: the line of a
    // cancellation is found only if its id is itself a SETL_ID of the period.
    const fb::DataSet ds = dm.Query(
        QStringLiteral("SELECT SETL_ID, SETL_TIME, CERTNO, PSN_NAME, MEDFEE_SUMAMT FROM G_BA02_A2207A WHERE "
                       "SETL_TIME >= :T1 AND SETL_TIME <= :T2 AND CHONGZHENG_SHIFOUCHONGZHENG = FALSE"),
        {{"T1", QiJianKaiShi(d1)}, {"T2", QiJianJieShu(d2)}});
    // Should an id occur twice, the later row replaces the earlier one.
    QHash<QString, BenDi> local;
    local.reserve(ds.rowCount());
    for (int r = 0; r < ds.rowCount(); ++r)
        local.insert(trimmed(ds, r, "SETL_ID"), BenDi{trimmed(ds, r, "CERTNO"), trimmed(ds, r, "PSN_NAME"),
                                                      ds.value(r, QStringLiteral("SETL_TIME")).toDateTime(),
                                                      amount(ds, r, "MEDFEE_SUMAMT")});
    QList<TYiBaoDuiMingXiXianShiHang> out;
    out.reserve(rows.size());
    for (const TYiBaoDuiMingXiJieGuoHang &h : rows) {
        TYiBaoDuiMingXiXianShiHang x;
        x.h = h;
        // Counts from 1, whereas the indexes in `unknown` count from 0: the first line has
        // RecNumber 1 and index 0.
        x.RecNumber = out.size() + 1;
        // These defaults stay on a line found neither here nor by 5203; its setl_time then stays a
        // null QDateTime.
        x.certno = x.psn_name = QStringLiteral("本机软件无");
        x.medfee_sumamt = Decimal::fromScaled(0, 2);
        // The dictionary key is the field name, a bar and the code: code 0 is looked up as
        // "stmt_rslt|0".
        x.stmt_rslt_label = TYiBaoJiXianBan::HuoQuYiBaoZiDianBiaoQian(QStringLiteral("stmt_rslt|") + h.stmt_rslt);
        x.refd_setl_flag_label =
            TYiBaoJiXianBan::HuoQuYiBaoZiDianBiaoQian(QStringLiteral("refd_setl_flag|") + h.refd_setl_flag);
        const auto it = local.constFind(h.setl_id);
        if (it != local.constEnd()) {
            x.certno = it->certno;
            x.psn_name = it->psn_name;
            x.setl_time = it->setl_time;
            x.medfee_sumamt = it->medfee_sumamt;
        } else {
            // The size before the append is the index this line is about to get, so this has to
            // come before out.append.
            unknown << out.size();
        }
        out.append(x);
    }
    return out;
}

// The line is written only after the call, the parsing and infcode have all passed, so a failure
// cannot leave it half filled.
QString BuQuanWeiZhiHang(THuNanYB &yb, TYiBaoDuiMingXiXianShiHang &line, const QDateTime &t)
{
    const TYiBaoDuiMingXiJieGuoHang &h = line.h;
    QString answer, why;
    _Rec_Output_Head head;
    _Rec_5203_Out_setlinfo s;
    const QString request = yb.JSON_5203_InputMakeString(h.psn_no, h.setl_id, h.mdtrt_id, yb.Create_msgid(false, t),
                                                         TYiBaoJiXianBan::_DateTimeToStr_1(t));
    // The answer is parsed only if the call returned 0. A null error text is turned into an empty
    // one that is not null, because the caller would take null for success.
    if (yb.Call_InterfaceService(request, answer, why) != 0 || !yb.JSON_5203_Output(answer, head, s, why))
        return why.isNull() ? QStringLiteral("") : why;
    if (head.infcode != 0)
        return QStringLiteral("【医保接口】调用5203获取个人结算信息返回错误，接口返回的错误信息是:\r\n") + head.err_msg;
    line.certno = s.certno;
    line.psn_name = s.psn_name;
    line.setl_time = s.setl_time;
    line.medfee_sumamt = s.medfee_sumamt;
    // A null string, the sign of success that BuQuanJieGuo tests for.
    return QString();
}

} // namespace yibaoduizhang

// ---------------------------------------------------------------- messages

namespace {

// Shared envelope of 3201 to 3204: the message fields go under input.data, beside the head fields
// from GouZaoBaoWenTou.
QString withData(THuNanYB &yb, const char *infno, const QString &msgid, const QString &area, const QString &inf_time,
                 const TYbJson &data)
{
    TYbJson input = TYbJson::object();
    input.add(QStringLiteral("data"), data);
    TYbJson h = yb.GouZaoBaoWenTou(QString::fromLatin1(infno), msgid, area, inf_time);
    h.add(QStringLiteral("input"), input);
    return h.toJson();
}

// Sends the amount as a JSON string with two decimals, so 12.5 becomes "12.50". Only 3201 uses
// this form; 3202 and 3203 pass their amounts through TYbJson::fromDecimal.
TYbJson money(const Decimal &x)
{
    return TYbJson::string(x.toString(2));
}

} // namespace

// The message has no field for the cash share, though DuiZongZhang returns that sum to its caller.
QString THuNanYB::JSON_3201_InputMakeString(const QString &msgid, const QString &insuplc_admdvs,
                                            const QString &inf_time, const QString &insutype, const QString &clr_type,
                                            const QString &setl_optins, const QString &stmt_begndate,
                                            const QString &stmt_enddate, const Decimal &medfee_sumamt,
                                            const Decimal &fund_pay_sumamt, const Decimal &acct_pay,
                                            int fixmedins_setl_cnt, const QString &refd_setl_flag)
{
    TYbJson d = TYbJson::object();
    d.add(QStringLiteral("insutype"), insutype);
    d.add(QStringLiteral("clr_type"), clr_type);
    d.add(QStringLiteral("setl_optins"), setl_optins);
    d.add(QStringLiteral("stmt_begndate"), stmt_begndate);
    d.add(QStringLiteral("stmt_enddate"), stmt_enddate);
    d.add(QStringLiteral("medfee_sumamt"), money(medfee_sumamt));
    d.add(QStringLiteral("fund_pay_sumamt"), money(fund_pay_sumamt));
    d.add(QStringLiteral("acct_pay"), money(acct_pay));
    d.add(QStringLiteral("fixmedins_setl_cnt"), TYbJson::integer(fixmedins_setl_cnt));
    d.add(QStringLiteral("refd_setl_flag"), refd_setl_flag);
    return withData(*this, "3201", msgid, insuplc_admdvs, inf_time, d);
}

// A true return means the answer could be read, not that the platform accepted the request; the
// caller still has to test infcode in the head.
bool THuNanYB::JSON_3201_Output(const QString &json_string, _Rec_Output_Head &_rec_out_head,
                                _Rec_3201_Out &_rec3201out, QString &errormsg)
{
    return JieXiShuChu(QStringLiteral("3201"), json_string, _rec_out_head, errormsg, [&](const TYbJson &a) {
        const TYbJson &s = objectOf(objectOf(a, "output"), "stmtinfo");
        // Collected in a local record and assigned in one step, so an exception while reading
        // would leave the caller's record unchanged.
        _Rec_3201_Out r;
        r.setl_optins = text(s, "setl_optins");
        r.stmt_rslt = text(s, "stmt_rslt");
        r.stmt_rslt_dscr = text(s, "stmt_rslt_dscr");
        _rec3201out = r;
    });
}

// Needs the file_qury_no that the 9101 upload returned, so the detail file must be uploaded before
// this request is built.
QString THuNanYB::JSON_3202_InputMakeString(const _Rec_3202_In &in, const QString &msgid,
                                            const QString &insuplc_admdvs, const QString &inf_time)
{
    TYbJson d = TYbJson::object();
    d.add(QStringLiteral("setl_optins"), in.setl_optins);
    d.add(QStringLiteral("file_qury_no"), in.file_qury_no);
    d.add(QStringLiteral("stmt_begndate"), _DateToStr_1(in.stmt_begndate));
    d.add(QStringLiteral("stmt_enddate"), _DateToStr_1(in.stmt_enddate));
    d.add(QStringLiteral("medfee_sumamt"), TYbJson::fromDecimal(in.medfee_sumamt));
    d.add(QStringLiteral("fund_pay_sumamt"), TYbJson::fromDecimal(in.fund_pay_sumamt));
    d.add(QStringLiteral("cash_payamt"), TYbJson::fromDecimal(in.cash_payamt));
    d.add(QStringLiteral("fixmedins_setl_cnt"), TYbJson::integer(in.fixmedins_setl_cnt));
    d.add(QStringLiteral("clr_type"), in.clr_type);
    d.add(QStringLiteral("refd_setl_flag"), in.refd_setl_flag);
    return withData(*this, "3202", msgid, insuplc_admdvs, inf_time, d);
}

// The file number returned here belongs to the result file and is the one to download with 9102;
// it is not the number that was sent in the request.
bool THuNanYB::JSON_3202_Output(const QString &json_string, _Rec_Output_Head &_rec_out_head, QString &file_qury_no,
                                QString &filename, QString &errormsg)
{
    return JieXiShuChu(QStringLiteral("3202"), json_string, _rec_out_head, errormsg, [&](const TYbJson &a) {
        const TYbJson &f = objectOf(objectOf(a, "output"), "fileinfo");
        // Both values are read before either is assigned, because the download needs the number
        // and the name as a pair.
        const QString no = text(f, "file_qury_no");
        const QString name = text(f, "filename");
        file_qury_no = no;
        filename = name;
    });
}

// The area code is not a parameter here: it comes from the configuration, as with 3204, whereas
// 3201 and 3202 get it from their caller.
QString THuNanYB::JSON_3203_InputMakeString(const QString &msgid, const QString &inf_time, const _Rec_3203_In &in)
{
    TYbJson d = TYbJson::object();
    d.add(QStringLiteral("clr_type"), in.clr_type);
    d.add(QStringLiteral("clr_way"), in.clr_way);
    d.add(QStringLiteral("setlym"), in.setlym);
    d.add(QStringLiteral("psntime"), TYbJson::integer(in.psntime));
    d.add(QStringLiteral("medfee_sumamt"), TYbJson::fromDecimal(in.medfee_sumamt));
    d.add(QStringLiteral("med_sumfee"), TYbJson::fromDecimal(in.med_sumfee));
    d.add(QStringLiteral("fund_appy_sum"), TYbJson::fromDecimal(in.fund_appy_sum));
    d.add(QStringLiteral("cash_payamt"), TYbJson::fromDecimal(in.cash_payamt));
    d.add(QStringLiteral("acct_pay"), TYbJson::fromDecimal(in.acct_pay));
    d.add(QStringLiteral("begndate"), _DateToStr_1(in.begndate));
    d.add(QStringLiteral("enddate"), _DateToStr_1(in.enddate));
    return withData(*this, "3203", msgid, PeiZhi().YBJK_JIUYIDIYIBAOQUHUA, inf_time, d);
}

// The id read here is what 3204 later needs to withdraw the application.
bool THuNanYB::JSON_3203_Output(const QString &json_string, _Rec_Output_Head &_rec_out_head,
                                QString &clr_appy_evt_id, QString &errormsg)
{
    return JieXiShuChu(QStringLiteral("3203"), json_string, _rec_out_head, errormsg, [&](const TYbJson &a) {
        clr_appy_evt_id = text(objectOf(objectOf(a, "output"), "result"), "clr_appy_evt_id");
    });
}

QString THuNanYB::JSON_3204_InputMakeString(const QString &msgid, const QString &inf_time,
                                            const QString &clr_appy_evt_id)
{
    TYbJson d = TYbJson::object();
    d.add(QStringLiteral("clr_appy_evt_id"), clr_appy_evt_id);
    return withData(*this, "3204", msgid, PeiZhi().YBJK_JIUYIDIYIBAOQUHUA, inf_time, d);
}

// No field of the output is read, hence no handler; the outcome lies in the return value and in
// infcode.
bool THuNanYB::JSON_3204_Output(const QString &json_string, _Rec_Output_Head &_rec_out_head, QString &errormsg)
{
    return JieXiShuChu(QStringLiteral("3204"), json_string, _rec_out_head, errormsg, nullptr);
}

// ---------------------------------------------------------------- sequences

void THuNanYB::DuiZongZhang(const QDateTime &dt1, const QDateTime &dt2, const QString &insutype,
                            const QString &clr_type, const QString &clr_optins, Decimal &medfee_sumamt,
                            Decimal &fund_pay_sumamt, Decimal &acct_pay, Decimal &psn_cash_pay,
                            const TmyUserSecurityData &usd,
                            int &fixmedins_setl_cnt, QString &stmt_rslt, QString &stmt_rslt_dscr, QString &errormsg)
{
    // The outputs are reset first, so a return before the totals are read leaves zeros and empty
    // texts instead of the caller's old values.
    medfee_sumamt = fund_pay_sumamt = acct_pay = psn_cash_pay = Decimal::fromScaled(0, 2);
    fixmedins_setl_cnt = 0;
    stmt_rslt.clear();
    stmt_rslt_dscr.clear();
    errormsg.clear();
    TMyDataModule &dm = *MyDataModule();
    // The right is tested before any settlement is read or sent, and the reason is fetched from
    // the data module straight away.
    if (dm.RefuseWithoutRight(usd, Right::InsuranceReconciliation)) {
        errormsg = dm.LastErrorText();
        return;
    }
    // It has to be a named local: it then lasts to the end of the method and covers the platform
    // call and the storing, while a temporary would end on this line.
    const OperatorScope scope(*this, usd, Right::InsuranceReconciliation);
    // The time of day is dropped, so the period consists of whole days even if the caller passes
    // times.
    const QDate d1 = dt1.date(), d2 = dt2.date();
    TYiBaoQiJianHeJi h;
    QDateTime t;
    try {
        h = yibaoduizhang::HeJi(yibaoduizhang::QiJianJieSuan(dm, d1, d2, insutype, clr_type, clr_optins));
        t = dm.DBExecProc_GetDBServerDateTime();
    } catch (const std::exception &e) {
        errormsg = TMyDataModule::UserErrorText(e);
        return;
    }
    // Handed out before the call, so the caller keeps the clinic's own totals even when the
    // platform cannot be reached or refuses.
    medfee_sumamt = h.medfee_sumamt;
    fund_pay_sumamt = h.fund_pay_sumamt;
    acct_pay = h.acct_pay;
    psn_cash_pay = h.psn_cash_pay;
    fixmedins_setl_cnt = h.fixmedins_setl_cnt;
    const QString request = JSON_3201_InputMakeString(
        Create_msgid(false, t), QString(), _DateTimeToStr_1(t), insutype, clr_type, clr_optins, _DateToStr_1(d1),
        _DateToStr_1(d2), h.medfee_sumamt, h.fund_pay_sumamt, h.acct_pay, h.fixmedins_setl_cnt, QString());
    QString answer;
    if (Call_InterfaceService(request, answer, errormsg) != 0)
        return;
    _Rec_Output_Head head;
    _Rec_3201_Out out;
    if (!JSON_3201_Output(answer, head, out, errormsg))
        return;
    // A refusal ends here: nothing is stored and stmt_rslt stays empty.
    if (head.infcode != 0) {
        errormsg = QStringLiteral("【医保接口】调用3201 进行对总账返回错误，接口返回的错误信息是:\r\n") + head.err_msg;
        return;
    }
    stmt_rslt = out.stmt_rslt;
    stmt_rslt_dscr = out.stmt_rslt_dscr;
    qint64 no = 0;
    // Stores the same totals that were sent, and only after the platform accepted the message.
    // stmt_rslt and its description are already set and stay filled whatever this step reports in
    // errormsg.
    YiBaoDuiZhang_CunChu(dm, usd, TYiBaoDuiZhangQiJian{insutype, clr_type, clr_optins, d1, d2}, h, no, errormsg);
}

void THuNanYB::QingSuanShenQing(const TmyUserSecurityData &usd, const QDate &dt1, const QDate &dt2, const QString &clr_type,
                                const QString &insutype, const QString &clr_ym, const QString &clr_options,
                                QString &clr_appy_evt_id, QString &errormsg)
{
    clr_appy_evt_id.clear();
    errormsg.clear();
    TMyDataModule &dm = *MyDataModule();
    if (dm.RefuseWithoutRight(usd, Right::InsuranceReconciliation)) {
        errormsg = dm.LastErrorText();
        return;
    }
    const OperatorScope scope(*this, usd, Right::InsuranceReconciliation);
    TYiBaoQiJianHeJi h;
    QDateTime t;
    // The test for an active application stands inside the try block, so a database error during
    // it also ends the method before anything is sent.
    try {
        // a second active application of the month would be paid twice
        if (YiBaoQingSuan_YouHuoDongShenQing(dm, clr_ym, clr_type, insutype, clr_options)) {
            errormsg = YiBaoQingSuan_ChongFuTiShi();
            return;
        }
        h = yibaoduizhang::HeJi(yibaoduizhang::QiJianJieSuan(dm, dt1, dt2, insutype, clr_type, clr_options));
        t = dm.DBExecProc_GetDBServerDateTime();
    } catch (const std::exception &e) {
        errormsg = TMyDataModule::UserErrorText(e);
        return;
    }
    _Rec_3203_In in;
    in.clr_type = clr_type;
    in.clr_way = QStringLiteral("1");
    in.setlym = clr_ym;
    // This is the settlement count of HeJi, in which a cancelled settlement counts 2; it is not a
    // number of different persons.
    in.psntime = h.fixmedins_setl_cnt;
    in.medfee_sumamt = h.medfee_sumamt;
    in.med_sumfee = h.fund_pay_sumamt;
    in.fund_appy_sum = h.fund_pay_sumamt;
    in.cash_payamt = h.psn_cash_pay;
    in.acct_pay = h.acct_pay;
    in.begndate = dt1;
    in.enddate = dt2;
    const QString request = JSON_3203_InputMakeString(Create_msgid(false, t), _DateTimeToStr_1(t), in);
    QString answer, why;
    // The lower layers write into `why`, so that the text shown can say whether the call, the
    // parsing or the platform's own check failed.
    if (Call_InterfaceService(request, answer, why) != 0) {
        errormsg = QStringLiteral("【HIS】调用接口错误,错误信息是:") + why;
        return;
    }
    _Rec_Output_Head head;
    QString evt;
    if (!JSON_3203_Output(answer, head, evt, why)) {
        errormsg = QStringLiteral("【HIS】解析医保接口返回JSON错误,错误信息是:") + why;
        return;
    }
    if (head.infcode != 0) {
        errormsg = QStringLiteral("【医保接口】调用3203 提交清算申请返回错误，接口返回的错误信息是:\r\n") + head.err_msg;
        return;
    }
    // Set before the local record is written, so the caller holds the id needed for a withdrawal
    // even if that write fails.
    clr_appy_evt_id = evt;
    // errormsg carries text on success too, so a filled errormsg does not mean failure here;
    // clr_appy_evt_id is cleared at the start and set only after acceptance.
    errormsg = QStringLiteral("调用3203交易 清算申请提交成功,返回的机构清算申请事件ID是:") + evt;
    // The local record takes its period, sums and count from the same variables as the request, so
    // both describe the same application.
    TYiBaoQingSuanShenQing a;
    a.d1 = dt1;
    a.d2 = dt2;
    a.clr_type = clr_type;
    a.clr_options = clr_options;
    a.insutype = insutype;
    a.clr_ym = clr_ym;
    a.clr_appy_evt_id = evt;
    a.clr_cnt = h.fixmedins_setl_cnt;
    a.medfee_sumamt = h.medfee_sumamt;
    a.fund_pay_sumamt = h.fund_pay_sumamt;
    a.acct_pay = h.acct_pay;
    a.cash_payamt = h.psn_cash_pay;
    QString dbError;
    // The platform has already accepted the application at this point, so the text is appended and
    // not replaced: the event id above it must remain readable.
    if (!YiBaoQingSuan_JiLu(dm, usd, a, dbError))
        errormsg += QStringLiteral("\r\n\r\n【HIS】但写入本地清算申请记录失败，请记下上述事件ID，错误信息是:\r\n") + dbError;
}

// Returns true only if the call, the parsing and infcode all succeeded. It talks to the platform
// alone and changes no local application record.
bool THuNanYB::QingSuanShenQingCheXiao(const QString &clr_appy_evt_id, QString &errormsg)
{
    errormsg.clear();
    QDateTime t;
    try {
        t = MyDataModule()->DBExecProc_GetDBServerDateTime();
    } catch (const std::exception &e) {
        errormsg = TMyDataModule::UserErrorText(e);
        return false;
    }
    const QString request = JSON_3204_InputMakeString(Create_msgid(false, t), _DateTimeToStr_1(t), clr_appy_evt_id);
    QString answer;
    if (Call_InterfaceService(request, answer, errormsg) != 0)
        return false;
    _Rec_Output_Head head;
    if (!JSON_3204_Output(answer, head, errormsg))
        return false;
    if (head.infcode != 0) {
        errormsg = QStringLiteral("【医保接口】调用3204清算申请撤销返回错误，接口返回的错误信息是:\r\n") + head.err_msg;
        return false;
    }
    return true;
}

// Each step feeds the next: the period gives totals and text, the zipped text is uploaded by 9101,
// its number goes into 3202, and the number and name answered there fetch the result by 9102. A
// failure ends the chain; `heji` stays filled once the period has been read.
bool THuNanYB::DuiMingXiZhang(const QDate &dt1, const QDate &dt2, const QString &clr_type, const QString &setl_optins,
                              TYiBaoQiJianHeJi &heji, QList<TYiBaoDuiMingXiJieGuoHang> &rows, QString &errormsg)
{
    rows.clear();
    errormsg.clear();
    TMyDataModule &dm = *MyDataModule();
    QByteArray text;
    QDateTime t;
    try {
        // Totals and file come from this one list. Two separate queries could differ if a
        // settlement were saved in between, and the sums in 3202 would then not fit the uploaded
        // lines.
        const QList<TYiBaoDuiZhangJieSuan> list =
            yibaoduizhang::QiJianJieSuan(dm, dt1, dt2, QString(), clr_type, setl_optins);
        heji = yibaoduizhang::HeJi(list);
        text = yibaoduizhang::MingXiWenJian(list);
        t = dm.DBExecProc_GetDBServerDateTime();
    } catch (const std::exception &e) {
        errormsg = TMyDataModule::UserErrorText(e);
        return false;
    }
    QByteArray zip;
    {
        // The buffers work directly on `zip` and `text`; the inner block closes them before `zip`
        // is put into the upload message.
        QBuffer zb(&zip), tb(&text);
        zb.open(QIODevice::ReadWrite);
        tb.open(QIODevice::ReadOnly);
        if (!TzqkFunPack_Text::ZipSingleIntoStream(&zb, &tb, QStringLiteral("a3202.txt"), errormsg)) {
            if (errormsg.isEmpty())
                errormsg = QStringLiteral("【HIS】对账明细文件压缩失败");
            return false;
        }
    }
    // The 9101, 3202 and 9102 messages share this one time, but each gets its own Create_msgid
    // call.
    const QString inf_time = _DateTimeToStr_1(t);
    QString answer;
    _Rec_Output_Head head;
    _Rec_9101Out up;
    if (Call_InterfaceService(JSON_9101_InputMakeString(QStringLiteral("a3202.txt"), Create_msgid(false, t), inf_time,
                                                        zip),
                              answer, errormsg)
            != 0
        || !JSON_9101_Output(answer, head, up, errormsg))
        return false;
    if (head.infcode != 0) {
        errormsg = QStringLiteral("【医保接口】调用9101 上传对账明细信息返回错误，接口返回的错误信息是:\r\n") + head.err_msg;
        return false;
    }
    // refd_setl_flag is not set and goes out empty. The sums are those of the uploaded file's
    // settlements; acct_pay is in the file but has no field in this message.
    _Rec_3202_In in;
    in.setl_optins = setl_optins;
    in.file_qury_no = up.file_qury_no;
    in.stmt_begndate = dt1;
    in.stmt_enddate = dt2;
    in.medfee_sumamt = heji.medfee_sumamt;
    in.fund_pay_sumamt = heji.fund_pay_sumamt;
    in.cash_payamt = heji.psn_cash_pay;
    in.fixmedins_setl_cnt = heji.fixmedins_setl_cnt;
    in.clr_type = clr_type;
    QString file_qury_no, filename;
    // `answer` and `head` are reused from the upload, so infcode has to be tested again after this
    // call.
    if (Call_InterfaceService(JSON_3202_InputMakeString(in, Create_msgid(false, t), PeiZhi().YBJK_JIUYIDIYIBAOQUHUA,
                                                        inf_time),
                              answer, errormsg)
            != 0
        || !JSON_3202_Output(answer, head, file_qury_no, filename, errormsg))
        return false;
    if (head.infcode != 0) {
        errormsg = QStringLiteral("【医保接口】调用3202 医药机构费用结算对明细账返回错误，接口返回的错误信息是:\r\n")
                   + head.err_msg;
        return false;
    }
    QByteArray download;
    // The answer is the archive itself and not a JSON message, hence the separate call and no head
    // to test.
    if (Call_InterfaceService9102(
            JSON_9102_InputMakeString(file_qury_no, filename, QString(), Create_msgid(false, t), inf_time), download,
            errormsg)
        != 0)
        return false;
    // only the first entry is read, its name is never used, and neither the archive nor what
    // it unpacks to may grow without bound
    QByteArray result;
    QString why;
    // The size is tested before unpacking starts. An archive of exactly 64 MiB (67108864 bytes)
    // still passes.
    bool ok = download.size() <= yibaoduizhang::JieGuoZuiDaZiJie;
    if (!ok) {
        why = QStringLiteral("Zip文件超过%1字节,不予解压缩").arg(yibaoduizhang::JieGuoZuiDaZiJie);
    } else {
        QBuffer zb(&download), rb(&result);
        zb.open(QIODevice::ReadOnly);
        rb.open(QIODevice::ReadWrite);
        ok = TzqkFunPack_Text::UnzipSingleFromStream(&zb, &rb, QString(), why, yibaoduizhang::JieGuoZuiDaZiJie);
        // Makes sure the message built below has a reason even if the unpacking gave none.
        if (!ok && why.isEmpty())
            why = QStringLiteral("Zip压缩包内的文件无法读取");
    }
    if (!ok) {
        errormsg = QStringLiteral("【HIS】对下载的医保局返回的对账明细结果Zip文件解压缩失败,错误信息是:") + why;
        return false;
    }
    // On a malformed line this returns false, yet `rows` keeps the lines read before it, so the
    // caller must go by the return value and not by whether rows are present.
    return yibaoduizhang::JieXiJieGuo(result, rows, errormsg);
}
