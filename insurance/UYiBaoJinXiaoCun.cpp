/*
 * Reports receipts, initial stock and stock counts to the insurance platform and withdraws such
 * reports, keeping the local log in step. An upload turns one grid row into a platform record plus
 * a TYbKcFaSong, which BaoGao stores before sending and records in the log after acceptance.
 * Purchases and initial stock are followed by a linked 3502 stock change with its own batch.
 * Withdrawals send 3507 first and then write the local changes together. The outcome of the last
 * call is shared through m_lastSend, and JieSuan later settles reports whose outcome stayed open.
 */
#include "UYiBaoJinXiaoCun.h"
#include "UYiBaoJinXiaoCun_NeiBu.h"

#include "core/URightsCatalogue.h"
#include "data/UMainDataModule.h"

#include <QHostInfo>

using namespace yibao_jinxiaocun;

namespace {

// Prefix for a receipt line's failure; %1 takes the item name and the cause is appended after the
// colon. The linked stock change of a purchase uses it too.
const QString kRuKuCuo = QStringLiteral("上传 [%1] 入库到医保端出现错误，错误信息是:");

} // namespace

// ---------------------------------------------------------------- movement kinds

const QList<TYiBaoJinXiaoCun::LeiXing> &TYiBaoJinXiaoCun::LeiXingBiao()
{
    // Columns: local kind, whether it is a receipt, transaction, a flag, the platform's change
    // type, and the gift flag, which is filled for 3503 rows alone. Being a static const list, its
    // elements stay in place, so the pointers ChaLeiXing hands out remain valid.
    static const QList<LeiXing> table = {
        {"普通进货入库", true, "3503", true, "106", "0"},
        {"供货商赠送入库", true, "3503", true, "110", "1"},
        {"调拨入库", true, "3502", false, "101", ""},
        {"实物盘盈补上账", true, "3502", false, "103", ""},
        {"前台划价销售", false, "3505", true, "107", ""},
        {"医嘱划价出库", false, "3505", true, "107", ""},
        {"供货商退货", false, "3504", true, "109", ""}, // of goods received as "普通进货入库"
        {"供货商退货", false, "3504", true, "111", ""}, // of goods received as "供货商赠送入库"
        {"调拨出库", false, "3502", false, "102", ""},
        {"实物盘亏补下账", false, "3502", false, "104", ""},
        {"实物报损", false, "3502", false, "105", ""},
    };
    return table;
}

// Finds the table row for a movement kind in the given direction, or nullptr when the kind is not
// reported, so callers must test the result. A supplier return also needs the kind of the original
// receipt: "供货商退货" with source "供货商赠送入库" passes over the 109 row and yields 111, while another or
// empty source yields 109.
const TYiBaoJinXiaoCun::LeiXing *TYiBaoJinXiaoCun::ChaLeiXing(const QString &kind, bool ruKu,
                                                             const QString &sourceKind)
{
    const QString k = kind.trimmed();
    for (const LeiXing &l : LeiXingBiao()) {
        if (l.ruKu != ruKu || k != QString::fromUtf8(l.kind))
            continue;
        // The return kind stands in the table twice, so kind and direction alone cannot decide;
        // without this step the 109 row would win for returned gifts as well.
        if (QLatin1String(l.first) == QLatin1String("3504")) {
            const QString s = sourceKind.trimmed();
            const bool gift = s == QStringLiteral("供货商赠送入库");
            if (QLatin1String(l.chgType) == QLatin1String(gift ? "111" : "109"))
                return &l;
            continue;
        }
        return &l;
    }
    return nullptr;
}

// Data type that 3507 needs, next to the batch number, to address an earlier report. Purchase and
// return share type 3 because a return is reported under its purchase's batch. An unlisted
// transaction gives an empty string.
QString TYiBaoJinXiaoCun::ShuJuLeiXing(const QString &infno)
{
    if (infno == QLatin1String("3501"))
        return QStringLiteral("1");
    if (infno == QLatin1String("3502"))
        return QStringLiteral("2");
    if (infno == QLatin1String("3503") || infno == QLatin1String("3504"))
        return QStringLiteral("3");
    if (infno == QLatin1String("3505"))
        return QStringLiteral("4");
    return QString();
}

// Heading put before the platform's own refusal text. A transaction missing from the table appears
// by its bare number, since the lookup falls back to infno.
QString TYiBaoJinXiaoCun::CuoWuQianZhui(const QString &infno)
{
    static const QHash<QString, QString> names = {
        {"3501", QStringLiteral("3501 商品盘存上传")},   {"3502", QStringLiteral("3502 商品库存变更交易")},
        {"3503", QStringLiteral("3503 商品采购交易")},   {"3504", QStringLiteral("3504 商品采购退货交易")},
        {"3505", QStringLiteral("3505 商品销售交易")},   {"3507", QStringLiteral("3507 商品信息删除交易")}};
    return QStringLiteral("【医保接口】调用%1返回错误，接口返回的错误信息是:\r\n").arg(names.value(infno, infno));
}

// An empty workstation name is replaced by the host name. The name is stored with each report and
// JieSuan asks for open reports by it, so a changed name leaves the earlier name's reports out of
// that search.
TYiBaoJinXiaoCun::TYiBaoJinXiaoCun(TMyDataModule &dm, THuNanYB &yb, const TmyUserSecurityData &usd,
                                   const QString &gongZuoZhan)
    : m_dm(dm), m_yb(yb), m_usd(usd), m_userSn(usd.UserSN), m_gongZuoZhan(gongZuoZhan.isEmpty() ? QHostInfo::localHostName() : gongZuoZhan)
{
}

// ---------------------------------------------------------------- message, batch, log numbers

TYiBaoJinXiaoCun::XiaoXi TYiBaoJinXiaoCun::XinXiaoXi()
{
    // One server time feeds the message id, inf_time and the upload time written to the log, so
    // the three agree. Take a fresh XiaoXi for each message: a linked stock change or a withdrawal
    // must not reuse the id of the report before it.
    XiaoXi x;
    x.t = m_dm.DBExecProc_GetDBServerDateTime();
    x.msgid = m_yb.Create_msgid(false, x.t);
    x.inf_time = TYiBaoJiXianBan::_DateTimeToStr_1(x.t);
    return x;
}

QString TYiBaoJinXiaoCun::XinPiCiHao()
{
    // Batch numbers come from a database sequence, so workstations uploading at the same time do
    // not draw the same one. A number drawn for a report that then fails is simply skipped.
    return QString::number(m_dm.DBExecProc_GetSequenceValue(QStringLiteral("SEQ_G_YBJK_KUCUN_BCHNO")));
}

qint64 TYiBaoJinXiaoCun::XinRiZhiHao()
{
    // The log row's serial is drawn before the row exists, which lets a linked stock change name
    // its primary report's log row in GUANLIANDAN_RIZHISN.
    return m_dm.DBExecProc_GetSequenceValue(QStringLiteral("SEQ_KB02"));
}

TYbKcFaSong TYiBaoJinXiaoCun::XinBaoGao(const QString &infno, const QString &yuanBiao, qint64 yuanSn, qint64 mlsn,
                                        const QString &name, const XiaoXi &x, const QString &bchno,
                                        const QString &table, bool biaoJi)
{
    TYbKcFaSong f;
    f.infno = infno;
    f.yuanBiao = yuanBiao;
    f.yuanSn = yuanSn;
    f.mlsn = mlsn;
    f.name = name;
    f.msgid = x.msgid;
    f.bchno = bchno;
    f.jiLu.table = table;
    f.jiLu.sn = XinRiZhiHao();
    // With biaoJi the source row is named as well, to be marked with this batch. Linked stock
    // changes and count lines pass false and name no row.
    if (biaoJi) {
        f.jiLu.biaoJiBiao = yuanBiao;
        f.jiLu.biaoJiSn = yuanSn;
        f.jiLu.biaoJiBchno = bchno;
    }
    return f;
}

// Log columns for a 3502 that stems from a real stock movement. The direction, document and line
// point back to that movement, and CheHuiDan3502 later uses the line to find the stock rows to
// clear. `linked` tells a companion from a stock change reported on its own.
QList<QPair<QString, QVariant>> TYiBaoJinXiaoCun::BianGengLie(const _Rec_3502_In &c, const XiaoXi &x, bool ruKu,
                                                              qint64 danju, qint64 line, const QString &kind,
                                                              qint64 mlsn, bool linked) const
{
    return {{"SHANGCHUANSHIJIAN", x.t}, {"SHANGCHUANZHESN", m_userSn}, {"MLSN", mlsn}, {"SHIFOUCHEHUI", false},
            {"MSGID_1", x.msgid}, {"RUKU_CHUKU_SHIFOURUKU", ruKu}, {"RUKU_CHUKU_DANJUHAO", danju},
            {"RUKU_CHUKU_MINGXIJILUSN", line}, {"RUKU_CHUKU_LEIXING", kind}, {"MED_LIST_CODG", c.med_list_codg},
            {"INV_CHG_TYPE", c.inv_chg_type}, {"FIXMEDINS_HILIST_NAME", c.fixmedins_hilist_name},
            {"FIXMEDINS_BCHNO", c.fixmedins_bchno}, {"PRIC", dec(c.pric)}, {"CNT", dec(c.cnt)},
            {"RX_FLAG", c.rx_flag}, {"INV_CHG_TIME", c.inv_chg_time}, {"MEMO", QString()},
            {"SHIFOUCHUSHIKUCUN", false}, {"SHIFOUGUANLIANDAN", linked}};
}

// Sends the 3502 that follows an accepted primary report f, under its own message and batch.
// Returns empty on success; otherwise the text starts with weiJiLu when the platform accepted it
// but the local log failed, and with juJue when it was refused or the outcome is unknown.
QString TYiBaoJinXiaoCun::FaGuanLianDan(const TYbKcFaSong &f, const _Rec_3502_In &c, const XiaoXi &cx,
                                       QList<QPair<QString, QVariant>> columns,
                                       const std::function<QStringList()> &codes, const QString &weiJiLu,
                                       const QString &juJue)
{
    TYbKcFaSong g = XinBaoGao(QStringLiteral("3502"), f.yuanBiao, f.yuanSn, f.mlsn, f.name, cx, c.fixmedins_bchno,
                              QStringLiteral("G_BA01_K3502"), false);
    g.jiLu.columns = std::move(columns);
    // These three columns tie the companion to its primary. HuoDongGuanLianDan searches by
    // transaction and log serial, so without them a withdrawal of the primary could not find the
    // companion.
    g.jiLu.columns += QList<QPair<QString, QVariant>>{
        {"GUANLIANDAN_BCHNO", f.bchno}, {"GUANLIANDAN_INFNO", f.infno}, {"GUANLIANDAN_RIZHISN", f.jiLu.sn}};
    QString e;
    // The report goes in as non-primary, so BaoGao does not claim the source line, which the
    // primary already holds. YiShangChuan therefore cannot come back, and the default branch
    // stands for a refusal or an unknown outcome.
    switch (BaoGao(g, false, [&](QString &err) { return ShangChuan_3502(c, codes(), cx.msgid, cx.inf_time, err); }, e)) {
    case BaoGaoJieGuo::JieShou:
        return QString();
    case BaoGaoJieGuo::WeiJiLu:
        return weiJiLu + e;
    default:
        return juJue + e;
    }
}

// ---------------------------------------------------------------- senders

TYiBaoJinXiaoCun::FaSong TYiBaoJinXiaoCun::faSong(const QString &infno, const QString &request, QString &errormsg)
{
    // Sorts a call into four outcomes that decide what may happen next: NotSent and JuJue mean the
    // platform holds nothing and the line may go again, JieShou means it holds the report, and
    // WeiZhi means nobody can tell yet.
    errormsg.clear();
    QString answer;
    // a sign-in this call makes is the uploading operator's
    const THuNanYB::OperatorScope flow(m_yb, m_usd, Right::InsuranceInventoryUpload);
    // no answer (refused connection, time-out) may still have reached the platform; a call
    // stopped before sending (the day's sign-in refused, say) certainly did not
    const int rc = m_yb.Call_InterfaceService(request, answer, errormsg);
    if (rc == THuNanYB::NotSent)
        return FaSong::NotSent;
    if (rc != 0)
        return FaSong::WeiZhi;
    _Rec_Output_Head head;
    if (!m_yb.JSON_3501_Output(answer, head, errormsg)) {
        // every inventory answer is read by its head alone; name the transaction sent
        errormsg.replace(QStringLiteral(" 3501 "), QLatin1Char(' ') + infno + QLatin1Char(' '));
        // An answer that cannot be read does not say whether the report was taken. Calling it a
        // refusal would let the line go again under a new batch while the platform might already
        // hold the first.
        return FaSong::WeiZhi;
    }
    if (head.infcode == 0)
        return FaSong::JieShou;
    errormsg = CuoWuQianZhui(infno) + head.err_msg;
    return FaSong::JuJue;
}

bool TYiBaoJinXiaoCun::send(const QString &infno, const QString &request, QString &errormsg)
{
    // The callers' callbacks return a plain bool, so the finer outcome is kept in m_lastSend.
    // BaoGao and JieSuan read it straight after the call; another send in between would overwrite
    // it.
    m_lastSend = faSong(infno, request, errormsg);
    return m_lastSend == FaSong::JieShou;
}

// Both initial stock and stock counts go out through this sender; the trace codes travel beside
// the record because they come from a separate query.
bool TYiBaoJinXiaoCun::ShangChuan_3501(const _Rec_3501_In &r, const QStringList &zhuisuma_list, const QString &msgid,
                                       const QString &inf_time, QString &errormsg)
{
    return send("3501", m_yb.JSON_3501_InputMakeString(r, zhuisuma_list, msgid, inf_time), errormsg);
}

bool TYiBaoJinXiaoCun::ShangChuan_3502(const _Rec_3502_In &r, const QStringList &zhuisuma_list, const QString &msgid,
                                       const QString &inf_time, QString &errormsg)
{
    return send("3502", m_yb.JSON_3502_InputMakeString(r, zhuisuma_list, msgid, inf_time), errormsg);
}

bool TYiBaoJinXiaoCun::ShangChuan_3503(const _Rec_3503_In &r, const QString &msgid, const QString &inf_time,
                                       QString &errormsg)
{
    return send("3503", m_yb.JSON_3503_InputMakeString(r, msgid, inf_time), errormsg);
}

bool TYiBaoJinXiaoCun::ShangChuan_3504(const _Rec_3504_In &r, const QString &msgid, const QString &inf_time,
                                       QString &errormsg)
{
    return send("3504", m_yb.JSON_3504_InputMakeString(r, msgid, inf_time), errormsg);
}

bool TYiBaoJinXiaoCun::ShangChuan_3505(const _Rec_3505_In &r, const QStringList &zhuisuma_list, const QString &msgid,
                                       const QString &inf_time, QString &errormsg)
{
    return send("3505", m_yb.JSON_3505_InputMakeString(r, zhuisuma_list, msgid, inf_time), errormsg);
}

// Takes back what was reported under a batch. inv_data_type must be the one ShuJuLeiXing gives for
// the transaction that reported it: "1" for 3501, "2" for 3502, "3" for purchases and returns.
bool TYiBaoJinXiaoCun::ShanChu_3507(const QString &fixmedins_bchno, const QString &inv_data_type,
                                    const QString &msgid, const QString &inf_time, QString &errormsg)
{
    return send("3507", m_yb.JSON_3507_InputMakeString(fixmedins_bchno, inv_data_type, msgid, inf_time), errormsg);
}

// ---------------------------------------------------------------- trace codes

void TYiBaoJinXiaoCun::HuoQuZhuiSuMa(bool bRuKu, qint64 mingxijilusn, QStringList &list)
{
    // The list is emptied first, so a line without codes leaves none from an earlier call. bRuKu
    // selects the receipt or the issue table, and mingxijilusn must be a line serial of that same
    // side.
    list.clear();
    const fb::DataSet ds = m_dm.Query(
        bRuKu ? QStringLiteral("SELECT ZHUISUMA FROM G_KC_R3 WHERE RUKU_MINGXIJILUSN = :SN ORDER BY MINGXIJILUSN")
              : QStringLiteral("SELECT ZHUISUMA FROM G_KC_C3 WHERE CHUKU_MINGXIJILUSN = :SN ORDER BY MINGXIJILUSN"),
        {{"SN", mingxijilusn}});
    for (int r = 0; r < ds.rowCount(); ++r)
        list.append(ds.value(r, 0).toString().trimmed());
}

QStringList TYiBaoJinXiaoCun::WeiChuKuZhuiSuMa(qint64 mlsn)
{
    // Looks across the item's receipts instead of one line, because initial stock belongs to the
    // item as a whole; codes already marked used are left out.
    const fb::DataSet ds = m_dm.Query(QStringLiteral("SELECT ZHUISUMA FROM G_KC_R3 WHERE NOT SHIFOUSHIYONG "
                                                     "AND MLSN = :MLSN ORDER BY MINGXIJILUSN"),
                                      {{"MLSN", mlsn}});
    QStringList list;
    for (int r = 0; r < ds.rowCount(); ++r)
        list.append(ds.value(r, 0).toString().trimmed());
    return list;
}

QStringList TYiBaoJinXiaoCun::PanDianZhuiSuMa(qint64 pandianMingxijilusn)
{
    // The codes scanned for one count line, in the order of their serials; empty when none were
    // scanned.
    const fb::DataSet ds = m_dm.Query(QStringLiteral("SELECT ZHUISUMA FROM G_KC_P3 WHERE PANDIAN_MINGXIJILUSN = :SN "
                                                     "ORDER BY MINGXIJILUSN"),
                                      {{"SN", pandianMingxijilusn}});
    QStringList list;
    for (int r = 0; r < ds.rowCount(); ++r)
        list.append(ds.value(r, 0).toString().trimmed());
    return list;
}

// ---------------------------------------------------------------- one report, settlement

TYiBaoJinXiaoCun::BaoGaoJieGuo TYiBaoJinXiaoCun::BaoGao(TYbKcFaSong &f, bool primary,
                                                         const std::function<bool(QString &)> &sendIt,
                                                         QString &errormsg)
{
    // Runs one report from start to end: store it as pending, send it, record it. The pending row
    // must exist before the message leaves, or a lost answer would leave no trace for JieSuan.
    // f.id, used further down, is not set by XinBaoGao and is usable only after one of the two
    // storing calls below.
    errormsg.clear();
    f.companion = !primary;
    f.gongZuoZhan = m_gongZuoZhan;
    f.dataType = ShuJuLeiXing(f.infno);
    // A primary report has to claim its source line, which is where a line already uploaded,
    // perhaps from another workstation, is caught. If the claim or the pending row fails, nothing
    // has been sent, so JuJue is the fitting result.
    if (primary) {
        switch (YiBaoKuCun_ZhanYong(m_dm, m_usd, f)) {
        case TYbKcZhanYong::ZhanYong:
            break;
        case TYbKcZhanYong::YiShangChuan:
            return BaoGaoJieGuo::YiShangChuan;
        case TYbKcZhanYong::ShiBai:
            errormsg = m_dm.LastErrorText();
            return BaoGaoJieGuo::JuJue;
        }
    } else if (!YiBaoKuCun_XieFaSong(m_dm, m_usd, f)) {
        errormsg = m_dm.LastErrorText();
        return BaoGaoJieGuo::JuJue;
    }
    // From here the platform holds the report. If recording fails the result is WeiJiLu and not a
    // refusal, since sending again would report the quantity twice; JieSuan repeats just the
    // recording for reports in state A.
    if (sendIt(errormsg)) {
        QString why;
        if (YiBaoKuCun_JiLu(m_dm, m_usd, f, why))
            return BaoGaoJieGuo::JieShou;
        errormsg = why;
        return BaoGaoJieGuo::WeiJiLu;
    }
    // a report the platform never received is refused like one it refused: it may go again
    if (m_lastSend == FaSong::JuJue || m_lastSend == FaSong::NotSent) {
        YiBaoKuCun_BiaoJiFaSong(m_dm, m_usd, f.id, QStringLiteral("R"));
        return BaoGaoJieGuo::JuJue;
    }
    // Unknown outcome: the row is left as it is, so that JieSuan can withdraw the batch once the
    // time limit has passed.
    return BaoGaoJieGuo::WeiZhi;
}

TYiBaoJinXiaoCun::HangJieGuo TYiBaoJinXiaoCun::BaoGaoHang(TYbKcFaSong &f, const std::function<bool(QString &)> &send,
                                                           const QString &yiShangChuan, const QString &juJue,
                                                           const std::function<QString()> &companion, QString &errormsg)
{
    // Turns the outcome of one report into the row result that XunHuan counts. A line accepted by
    // the platform counts even when the local log failed, and its companion still goes, so
    // errormsg may hold text although the result is JiShu.
    QString e;
    switch (BaoGao(f, true, send, e)) {
    case BaoGaoJieGuo::JieShou:
        break;
    case BaoGaoJieGuo::WeiJiLu:
        errormsg = kBenDiXieRu.arg(f.name) + e;
        break;
    case BaoGaoJieGuo::YiShangChuan:
        errormsg = yiShangChuan;
        return HangJieGuo::ShiBai;
    default:
        // without a known acceptance no companion goes: the next run settles the first message
        errormsg = juJue + e;
        return HangJieGuo::ShiBai;
    }
    // Reports that are themselves a 3502 pass an empty function here, and calling an empty
    // std::function would throw.
    if (companion) {
        const QString ce = companion();
        if (!ce.isEmpty())
            errormsg = ce;
    }
    return HangJieGuo::JiShu;
}

QString TYiBaoJinXiaoCun::JieSuan()
{
    // Settles this workstation's open reports, one by one: those in state A are recorded again,
    // the others are withdrawn by batch so that their lines can be reported afresh. Returns the
    // collected problems, or empty when nothing is left to tell.
    QStringList errors;
    try {
        const QDateTime now = m_dm.DBExecProc_GetDBServerDateTime();
        // The cut-off lies one minute beyond the call time-out, so a call still waiting for its
        // answer is not withdrawn under its feet. With a time-out of 30000 ms the cut-off would be
        // 90 seconds before the server's present time.
        const QDateTime olderThan = now.addMSecs(-qint64(THuNanYB::ChaoShiHaoMiao()) - 60000);
        for (const TYbKcFaSong &f : YiBaoKuCun_DaiJieSuan(m_dm, m_gongZuoZhan, olderThan)) {
            // Here the acceptance is known and just the local part is outstanding, so no message
            // is sent.
            if (f.zhuangTai == QLatin1String("A")) {
                QString why;
                if (!YiBaoKuCun_JiLu(m_dm, m_usd, f, why))
                    errors << kBenDiXieRu.arg(f.name) + why;
                continue;
            }
            if (f.infno == QLatin1String("3504")) {
                // a return shares its purchase's batch: withdrawing it would take the purchase too
                errors << QStringLiteral("[%1] 的供货商退货上传医保的结果未能确认,请撤回其供货商进货入库后重新上传。")
                              .arg(f.name);
                continue;
            }
            // Each withdrawal gets its own message id, which is also stored with the report it
            // closes.
            const XiaoXi x = XinXiaoXi();
            QString why;
            // An accepted 3507 closes the report as W, and a refused one as X because there was
            // nothing to take back. After a time-out or an unsent call neither is known, so the
            // report is left open and an error is shown.
            if (ShanChu_3507(f.bchno, f.dataType, x.msgid, x.inf_time, why))
                YiBaoKuCun_BiaoJiFaSong(m_dm, m_usd, f.id, QStringLiteral("W"), x.msgid);
            // only the platform's refusal says it holds nothing; a withdrawal that never left
            // says nothing, and the report stays open for the next run
            else if (m_lastSend == FaSong::JuJue)
                YiBaoKuCun_BiaoJiFaSong(m_dm, m_usd, f.id, QStringLiteral("X"), x.msgid);
            else
                errors << QStringLiteral("[%1] 上次上传医保的结果未能确认,撤回批次 %2 时出现错误:").arg(f.name, f.bchno) + why;
        }
    } catch (const std::exception &e) {
        // An exception ends the run, but the messages gathered so far are still returned and the
        // remaining reports wait for the next run.
        errors << TMyDataModule::UserErrorText(e);
    }
    return errors.join(QStringLiteral("\r\n"));
}

// ---------------------------------------------------------------- the loop

int TYiBaoJinXiaoCun::XunHuan(int rowCount, int &current, int maxcount, bool bFromCurrentRow,
                              const HangChuLi &handle, QString &errormsg, const JinDu &progress)
{
    // Hands rows to `handle` until maxcount of them counted, the rows ran out or progress said
    // stop, and returns the number counted. Skipped and failed rows do not use up maxcount.
    // `current` is left on the last row handled, or unchanged when none was.
    errormsg.clear();
    if (maxcount <= 0 || rowCount <= 0)
        return 0;
    // Asking for one row from the current position means exactly that row. Without the break this
    // enables, a skipped or failed row would leave count at 0 and the loop would move on to upload
    // the next one.
    const bool single = maxcount == 1 && bFromCurrentRow;
    // A stale position is brought into range: with 5 rows, -1 becomes 0 and 9 becomes 4.
    int r = bFromCurrentRow ? qBound(0, current, rowCount - 1) : 0;
    int count = 0;
    int handled = 0;
    QString runError;
    while (r < rowCount && count < maxcount) {
        // Asked before the row is started, so a stop falls between two rows and not between a
        // report and its linked stock change.
        if (progress && !progress(handled, count))
            break;
        QString e;
        if (handle(r, e) == HangJieGuo::JiShu)
            ++count;
        // The last error of the run is the one returned; later rows that succeed do not clear it.
        if (!e.isEmpty())
            runError = e;
        ++handled;
        // The postfix increment leaves `current` on the row just handled while r moves on; after
        // row 3, current is 3 and r is 4.
        current = r++;
        if (single)
            break;
    }
    errormsg = runError;
    return count;
}

// ---------------------------------------------------------------- receipts

const QList<QPair<QString, QString>> &TYiBaoJinXiaoCun::JinHuoCaiGouMoShi()
{
    // Pairs a label with the code that ShangChuanRuKuHang expects as prod_purc_type. The code is
    // not the position in the list, as the fifth entry carries "9", so take the second value and
    // not an index.
    static const QList<QPair<QString, QString>> modes = {{QStringLiteral("集采带量（中选）"), "1"},
                                                         {QStringLiteral("集采非带量"), "2"},
                                                         {QStringLiteral("阳光挂网采购"), "3"},
                                                         {QStringLiteral("备案采购"), "4"},
                                                         {QStringLiteral("线下采购"), "9"}};
    return modes;
}

TYiBaoJinXiaoCun::HangJieGuo TYiBaoJinXiaoCun::ShangChuanRuKuHang(const fb::DataSet &ds, int row,
                                                                   const QString &prod_purc_type, QString &errormsg)
{
    // Reports one receipt line. Purchases and gifts go as 3503 followed by a linked 3502, while
    // transfers and count surpluses go as a single 3502. A kind missing from the table is skipped
    // without an error, so mixed lists can be run through XunHuan.
    errormsg.clear();
    const QString name = text(ds, row, "MC");
    const qint64 line = integer(ds, row, "MINGXIJILUSN");
    const QString kind = text(ds, row, "RUKUDANLEIXING");
    const LeiXing *k = ChaLeiXing(kind, true);
    if (!k)
        return HangJieGuo::TiaoGuo;
    try {
        const qint64 mlsn = integer(ds, row, "MLSN");
        const QString rx = ds.value(row, QStringLiteral("YPSFCFY")).toBool() ? QStringLiteral("1") : QStringLiteral("0");
        const QDateTime rukuShiJian = ds.value(row, QStringLiteral("RUKUSHIJIAN")).toDateTime();
        const Decimal jj = decimal(ds, row, "JJ");
        const Decimal sl = decimal(ds, row, "RUKUSHULIANG");
        const QString opter = m_yb.PeiZhi().YBJK_YIBAOJINGBANRENXINGMING;
        const qint64 danju = integer(ds, row, "RUKUDANJUHAO");
        const bool purchase = QLatin1String(k->first) == QLatin1String("3503");

        const XiaoXi x = XinXiaoXi();
        // The log table follows the transaction, and the final `true` has the receipt line in
        // G_KC_R2 marked with this batch when the report is recorded.
        TYbKcFaSong f = XinBaoGao(QString::fromLatin1(k->first), QStringLiteral("G_KC_R2"), line, mlsn, name, x,
                                  XinPiCiHao(), purchase ? QStringLiteral("G_BA01_K3503") : QStringLiteral("G_BA01_K3502"),
                                  true);
        const QList<QPair<QString, QVariant>> shared = {
            {"SHANGCHUANSHIJIAN", x.t}, {"SHANGCHUANZHESN", m_userSn}, {"MLSN", mlsn}, {"SHIFOUCHEHUI", false},
            {"MSGID_1", x.msgid}};

        // the stock change of the line: alone, or as the companion of its purchase
        auto stockChange = [&](const QString &bchno) {
            // The batch is a parameter because the two uses differ: on its own the stock change
            // carries the report's batch, as a companion it gets a new one. The change type comes
            // from the table, for example 106 for an ordinary purchase and 110 for a gift.
            return bianGeng(ds, row, QString::fromLatin1(k->chgType), bchno, jj, sl, rukuShiJian, opter);
        };

        // Runs when a 3502 is about to be sent, after its pending row is stored; the 3503 itself
        // carries no trace codes.
        auto codes = [&] {
            QStringList list;
            HuoQuZhuiSuMa(true, line, list);
            return list;
        };
        const QString yiShangChuan = QStringLiteral("当前 [%1] 入库明细已经上传医保，不能重复上传!").arg(name);
        if (!purchase) {
            const _Rec_3502_In c = stockChange(f.bchno);
            f.jiLu.columns = BianGengLie(c, x, true, danju, line, kind, mlsn, false);
            // The empty linked batch goes with linked = false above: this stock change stands
            // alone and has no primary report.
            f.jiLu.columns.append({"GUANLIANDAN_BCHNO", QString()});
            return BaoGaoHang(
                f, [&](QString &err) { return ShangChuan_3502(c, codes(), x.msgid, x.inf_time, err); }, yiShangChuan,
                kRuKuCuo.arg(name), {}, errormsg);
        }

        _Rec_3503_In p;
        p.med_list_codg = text(ds, row, "YBJKBM");
        // The item's local serial serves as its id at the platform, here and in the initial stock
        // and count records alike.
        p.fixmedins_hilist_id = QString::number(mlsn);
        p.fixmedins_hilist_name = name;
        p.fixmedins_bchno = f.bchno;
        p.spler_name = text(ds, row, "GONGHUOSHANGMINGCHENG");
        p.manu_lotnum = text(ds, row, "CHANPINPIHAO");
        p.prodentp_name = text(ds, row, "SCDWDZ");
        p.aprvno = text(ds, row, "PZWH");
        p.manu_date = ds.value(row, QStringLiteral("SHENGCHANRIQI")).toDate();
        p.expy_end = ds.value(row, QStringLiteral("YOUXIAORIQI")).toDate();
        p.finl_trns_pric = jj;
        p.purc_retn_cnt = sl;
        p.rx_flag = rx;
        p.purc_retn_stoin_time = rukuShiJian;
        p.purc_retn_opter_name = opter;
        p.prod_geay_flag = QString::fromLatin1(k->geayFlag);
        // Builds a small JSON text; code "3" gives {"prod_purc_type":"3"}. The value is inserted
        // without escaping, so it has to be a plain code such as those of JinHuoCaiGouMoShi.
        p.memo = QStringLiteral("{\"prod_purc_type\":\"%1\"}").arg(prod_purc_type);
        f.jiLu.columns = shared;
        // The log repeats the values of p instead of reading the grid again, so it shows what was
        // sent. CaiGouPiCiCheHui later relies on RUKU_MINGXIJILUSN to find the line to clear.
        f.jiLu.columns += QList<QPair<QString, QVariant>>{
            {"RUKU_DANJUHAO", danju}, {"RUKU_MINGXIJILUSN", line}, {"MED_LIST_CODG", p.med_list_codg},
            {"FIXMEDINS_HILIST_NAME", p.fixmedins_hilist_name}, {"FIXMEDINS_BCHNO", p.fixmedins_bchno},
            {"SPLER_NAME", p.spler_name}, {"MANU_LOTNUM", p.manu_lotnum}, {"PRODENTP_NAME", p.prodentp_name},
            {"APRVNO", p.aprvno}, {"MANU_DATE", riQi(p.manu_date)}, {"EXPY_END", riQi(p.expy_end)},
            {"FINL_TRNS_PRIC", dec(p.finl_trns_pric)}, {"PURC_RETN_CNT", dec(p.purc_retn_cnt)},
            {"RX_FLAG", p.rx_flag}, {"PURC_RETN_STOIN_TIME", p.purc_retn_stoin_time},
            {"PROD_GEAY_FLAG", p.prod_geay_flag}, {"MEMO", p.memo}};
        // the purchase is followed by its stock change, linked to it by batch and log row
        return BaoGaoHang(f, [&](QString &err) { return ShangChuan_3503(p, x.msgid, x.inf_time, err); }, yiShangChuan,
                          kRuKuCuo.arg(name), [&] {
                              // The companion runs after the purchase was accepted and takes a
                              // fresh message and batch. With a batch of its own it is withdrawn
                              // by a separate 3507 of data type 2, as the purchase's 3507 does not
                              // cover it.
                              const XiaoXi cx = XinXiaoXi();
                              const _Rec_3502_In c = stockChange(XinPiCiHao());
                              return FaGuanLianDan(f, c, cx, BianGengLie(c, cx, true, danju, line, kind, mlsn, true),
                                                   codes, kBenDiXieRu.arg(name), kRuKuCuo.arg(name));
                          }, errormsg);
    } catch (const std::exception &ex) {
        // Query and conversion failures end up here as a failed row, so one bad line does not
        // break off the whole run in XunHuan.
        errormsg = kRuKuCuo.arg(name) + TMyDataModule::UserErrorText(ex);
        return HangJieGuo::ShiBai;
    }
}

// Finds the stock change still standing for a primary report, by the primary's transaction and log
// serial. Returns its log serial and batch, or {0, empty} when there is none; should several
// match, the newest is taken.
QPair<qint64, QString> TYiBaoJinXiaoCun::HuoDongGuanLianDan(const QString &infno, qint64 sn)
{
    const fb::DataSet ds = m_dm.Query(QStringLiteral("SELECT MINGXIJILUSN, FIXMEDINS_BCHNO FROM G_BA01_K3502 "
                                                     "WHERE (NOT SHIFOUCHEHUI) AND SHIFOUGUANLIANDAN "
                                                     "AND GUANLIANDAN_INFNO = :I AND GUANLIANDAN_RIZHISN = :SN "
                                                     "ORDER BY MINGXIJILUSN DESC"),
                                      {{"I", infno}, {"SN", sn}});
    if (ds.rowCount() == 0)
        return {0, QString()};
    return {ds.value(0, 0).toLongLong(), ds.value(0, 1).toString().trimmed()};
}

// Withdraws a companion by its own batch; "2" is the data type of 3502. m2 receives the message id
// even when the call fails, so it may be logged only after a true result.
bool TYiBaoJinXiaoCun::CheHuiGuanLianDan(const QString &bchno, QString &m2, QString &errormsg)
{
    const XiaoXi x = XinXiaoXi();
    m2 = x.msgid;
    return ShanChu_3507(bchno, QStringLiteral("2"), x.msgid, x.inf_time, errormsg);
}

// Starts from a selected purchase, but the returns made under the same batch are withdrawn with
// it.
QString TYiBaoJinXiaoCun::CheHuiCaiGou(const fb::DataSet &ds, int row, const std::function<bool(const QString &)> &confirm)
{
    return CheHuiCaiGouPiCi(ds, row, false, confirm);
}

QString TYiBaoJinXiaoCun::CheHuiCaiGouPiCi(const fb::DataSet &ds, int row, bool tuiHuo,
                                           const std::function<bool(const QString &)> &confirm)
{
    const QString what = tuiHuo ? QStringLiteral("供货商退货出库") : QStringLiteral("供货商进货入库");
    // Purchase and return differ in log table and wording but share data type 3, so the same
    // platform call takes back either one and the whole batch with it.
    const CheHuiDingYi d{tuiHuo ? QStringLiteral("G_BA01_K3504") : QStringLiteral("G_BA01_K3503"), QStringLiteral("3"),
                         QStringLiteral("没有已经上传医保的%1数据，请重新提取!").arg(what),
                         QStringLiteral("当前%1已经从医保撤回上传，不能重复撤回!").arg(what), kBenDiShanChu};
    return CheHui(ds, row, d, [&] {
        return QStringLiteral("确认要撤回 [%1] 的%2上传医保吗?\r\n上传时间:%3   库存量 %4")
            .arg(text(ds, row, "FIXMEDINS_HILIST_NAME"), what,
                 shiJian(ds.value(row, QStringLiteral("SHANGCHUANSHIJIAN")).toDateTime()),
                 shuLiang(decimal(ds, row, "PURC_RETN_CNT")));
    }, confirm, [&](qint64, const QString &b, const QString &m1, TYbKcCheHui &c) {
        // the platform takes back everything reported under the purchase's batch: the purchase
        // and every return of it
        QStringList notes;
        CaiGouPiCiCheHui(b, m1, c, notes);
        // The main notice goes to the front and errors from companions follow it. The text is
        // therefore not empty after a full success, and a caller must not read it as a failure.
        notes.prepend(tuiHuo ? QStringLiteral("供货商退货上传医保数据已经撤回。******注意******该笔供货商进货数据由于医保校验规则，"
                                              "也会同步撤回，请根据业务实际，重新上传该笔进货数据。")
                             : QStringLiteral("供货商进货上传医保数据已经撤回。******注意******该笔供货商退货数据(若有)由于医保校验规则，"
                                              "也会同步撤回"));
        return notes.join(QStringLiteral("\r\n"));
    });
}

// Common course of a withdrawal: check the row, read its state again, ask the user, send 3507, let
// `local` gather the changes, then write them. The platform goes first, so that the log does not
// call a report withdrawn while the platform still holds it. Returns the text to show, which is
// empty when the user declined.
QString TYiBaoJinXiaoCun::CheHui(const fb::DataSet &ds, int row, const CheHuiDingYi &d,
                                 const std::function<QString()> &question,
                                 const std::function<bool(const QString &)> &confirm, const CheHuiBenDi &local)
{
    if (row < 0 || row >= ds.rowCount())
        return d.meiYou;
    try {
        const qint64 logSn = integer(ds, row, "MINGXIJILUSN");
        // the selected report itself decides, not an earlier or later report of the same line
        const fb::DataSet now = m_dm.Query(QStringLiteral("SELECT SHIFOUCHEHUI, FIXMEDINS_BCHNO FROM %1 WHERE MINGXIJILUSN = :SN")
                                               .arg(d.table),
                                           {{"SN", logSn}});
        // A log row that is no longer there is treated like one already withdrawn; in both cases
        // no message goes out.
        if (now.rowCount() != 1 || now.value(0, 0).toBool())
            return d.yiCheHui;
        if (!confirm(question()))
            return QString();
        const QString b = now.value(0, 1).toString().trimmed();
        // Made after the question is answered, so the message time does not include however long
        // the dialog stood open.
        const XiaoXi x = XinXiaoXi();
        QString e;
        // On a refusal, or when no answer came, the local rows stay untouched and the report still
        // counts as standing.
        if (!ShanChu_3507(b, d.dataType, x.msgid, x.inf_time, e))
            return e;
        TYbKcCheHui c;
        // `local` does not write the log itself but fills c, though it may send further 3507
        // messages for companions. The serials, the batch just read and the message id are handed
        // over so that the log names the very withdrawal that was accepted.
        const QString note = local(logSn, b, x.msgid, c);
        QString why;
        // At this point the platform has already given the batch up, so a failure is reported with
        // the prefix that says the local part went wrong.
        if (!YiBaoKuCun_CheHui(m_dm, m_usd, c, why))
            return d.benDiCuo + why;
        return note;
    } catch (const std::exception &ex) {
        return TMyDataModule::UserErrorText(ex);
    }
}

// Adds the withdrawal of a primary report's companion, if one still stands. A failure here does
// not stop the primary's withdrawal: the error goes to notes and the companion's log row remains
// standing.
void TYiBaoJinXiaoCun::GuanLianDanCheHui(const QString &infno, qint64 sn, TYbKcCheHui &c, QStringList &notes)
{
    const auto g = HuoDongGuanLianDan(infno, sn);
    if (g.first == 0)
        return;
    QString m2, e;
    // marked withdrawn only when its own 3507 was accepted: the log follows the platform
    if (CheHuiGuanLianDan(g.second, m2, e))
        c.riZhi.append({QStringLiteral("G_BA01_K3502"), g.first, m2});
    else
        notes << e;
}

// Gathers the local effects of withdrawing purchase batch b. For one purchase with two returns
// this gives three log rows carrying the same message id m1, six stock rows to clear and up to
// three more 3507 messages for the companions.
void TYiBaoJinXiaoCun::CaiGouPiCiCheHui(const QString &b, const QString &m1, TYbKcCheHui &c, QStringList &notes)
{
    const fb::DataSet purchases = m_dm.Query(QStringLiteral("SELECT MINGXIJILUSN, RUKU_MINGXIJILUSN FROM G_BA01_K3503 "
                                                            "WHERE (NOT SHIFOUCHEHUI) AND FIXMEDINS_BCHNO = :B"),
                                             {{"B", b}});
    for (int r = 0; r < purchases.rowCount(); ++r) {
        const qint64 sn = purchases.value(r, 0).toLongLong();
        const qint64 line = purchases.value(r, 1).toLongLong();
        // The line's serial keys both stock tables, so both are cleared; leaving one out would let
        // it go on showing the line as uploaded.
        c.qingChu.append({QStringLiteral("G_KC_R2"), line});
        c.qingChu.append({QStringLiteral("G_KC_R2_A2"), line});
        c.riZhi.append({QStringLiteral("G_BA01_K3503"), sn, m1});
        GuanLianDanCheHui(QStringLiteral("3503"), sn, c, notes);
    }
    // Returns are found by the purchase's batch because they were reported under it. Their marks
    // sit on the issue side, hence the issue line and the two G_KC_C2 tables.
    const fb::DataSet returns = m_dm.Query(QStringLiteral("SELECT MINGXIJILUSN, CHUKU_MINGXIJILUSN FROM G_BA01_K3504 "
                                                          "WHERE (NOT SHIFOUCHEHUI) AND FIXMEDINS_BCHNO = :B"),
                                           {{"B", b}});
    for (int r = 0; r < returns.rowCount(); ++r) {
        const qint64 sn = returns.value(r, 0).toLongLong();
        const qint64 issueLine = returns.value(r, 1).toLongLong();
        c.qingChu.append({QStringLiteral("G_KC_C2"), issueLine});
        c.qingChu.append({QStringLiteral("G_KC_C2T2"), issueLine});
        c.riZhi.append({QStringLiteral("G_BA01_K3504"), sn, m1});
        GuanLianDanCheHui(QStringLiteral("3504"), sn, c, notes);
    }
    // Reports of this batch without a settled outcome are closed with the same message id. Left
    // open, they would come up again in JieSuan for a batch the platform no longer holds.
    for (const QString &infno : {QStringLiteral("3503"), QStringLiteral("3504")})
        for (const TYbKcFaSong &f : YiBaoKuCun_WeiJieSuanPiCi(m_dm, b, infno))
            c.faSong.append({f.id, m1});
}

QString TYiBaoJinXiaoCun::CheHuiQiTaRuKu(const fb::DataSet &ds, int row,
                                         const std::function<bool(const QString &)> &confirm)
{
    return CheHuiDan3502(ds, row, true, confirm);
}

// Withdraws a stand-alone 3502. Since such a report has no companion, the one 3507 is enough and
// the text returned after success is empty.
QString TYiBaoJinXiaoCun::CheHuiDan3502(const fb::DataSet &ds, int row, bool ruKu,
                                        const std::function<bool(const QString &)> &confirm)
{
    const QString dir = ruKu ? QStringLiteral("入库") : QStringLiteral("出库");
    const CheHuiDingYi d{QStringLiteral("G_BA01_K3502"), QStringLiteral("2"),
                         QStringLiteral("没有已经上传医保的其他%1数据，请重新提取!").arg(dir),
                         QStringLiteral("当前%1已经从医保撤回上传，不能重复撤回!").arg(dir),
                         QStringLiteral("连接医保操作成功,删除记录表发生错误，错误信息是:")};
    return CheHui(ds, row, d, [&] {
        return QStringLiteral("确认要撤回 [%1] %2上传医保吗?\r\n上传时间:%3   库存量 %4")
            .arg(text(ds, row, "FIXMEDINS_HILIST_NAME"), dir,
                 shiJian(ds.value(row, QStringLiteral("SHANGCHUANSHIJIAN")).toDateTime()), shuLiang(decimal(ds, row, "CNT")));
    }, confirm, [&](qint64 logSn, const QString &, const QString &m1, TYbKcCheHui &c) {
        // This is the stock line the report was about, not the serial of the log row, which
        // arrives separately as logSn.
        const qint64 line = integer(ds, row, "RUKU_CHUKU_MINGXIJILUSN");
        if (ruKu)
            c.qingChu = {{"G_KC_R2", line}, {"G_KC_R2_A2", line}};
        else
            c.qingChu = {{"G_KC_C2", line}, {"G_KC_C2T2", line}};
        c.riZhi.append({QStringLiteral("G_BA01_K3502"), logSn, m1});
        return QString();
    });
}

// ---------------------------------------------------------------- initial stock

TYiBaoJinXiaoCun::ChuShiKuCun TYiBaoJinXiaoCun::JiSuanChuShiKuCun(qint64 mlsn, const QDateTime &qiShiRiQi)
{
    // Works out the stock an item had when reporting begins. Example: with a first receipt on the
    // 10th at 09:30 and a start date of the 1st, D is the 10th at 09:30 and both sums are 0; with
    // a start date of the 15th, D is the 15th at midnight and movements up to the 14th are summed.
    ChuShiKuCun k;
    const fb::DataSet first = m_dm.Query(QStringLiteral("SELECT COUNT(*), MIN(A.RUKUSHIJIAN) FROM G_KC_R1 A "
                                                        "INNER JOIN G_KC_R2 B ON A.RUKUDANJUHAO = B.RUKUDANJUHAO "
                                                        "WHERE B.MLSN = :MLSN"),
                                         {{"MLSN", mlsn}});
    // COUNT returns a row even when nothing matches, so the value can be read directly. Without a
    // receipt, youJinHuo is not set and the caller refuses the upload.
    if (first.value(0, 0).toLongLong() == 0)
        return k;
    k.youJinHuo = true;
    const QDateTime f = first.value(0, 1).toDateTime();
    // Without a valid start date a day far in the past is used, so the first receipt decides D.
    const QDate s = qiShiRiQi.isValid() ? qiShiRiQi.date() : QDate(1899, 12, 30);
    k.D = s > f.date() ? QDateTime(s, QTime(0, 0)) : f;
    // The sums stop before the start of D's day, even if D itself is later that day. Movements of
    // that day are left out here, and counting them would include them twice once they are
    // reported as lines of their own.
    const QDateTime dayStart(k.D.date(), QTime(0, 0));
    const fb::Params p{{"MLSN", mlsn}, {"SQLDt", dayStart}};
    // A sum over no rows is NULL, which toLongLong turns into 0, so an item without earlier
    // movements needs no special case.
    k.received = m_dm.Query(QStringLiteral("SELECT SUM(B.RUKUSHULIANG) FROM G_KC_R1 A INNER JOIN G_KC_R2 B "
                                           "ON A.RUKUDANJUHAO = B.RUKUDANJUHAO WHERE A.RUKUSHIJIAN < :SQLDt "
                                           "AND B.MLSN = :MLSN"),
                            p)
                     .value(0, 0)
                     .toLongLong();
    k.issued = m_dm.Query(QStringLiteral("SELECT SUM(B.SL) FROM G_KC_C1 A INNER JOIN G_KC_C2 B "
                                         "ON A.CHUKUDANJUHAO = B.CHUKUDANJUHAO WHERE A.HUAJIASHIJIAN < :SQLDt "
                                         "AND B.MLSN = :MLSN"),
                          p)
                   .value(0, 0)
                   .toLongLong();
    return k;
}

// Reports an item's opening quantity as a 3501 and then brings it into stock with a linked 3502.
// Returns the text to show; empty means that both were accepted and recorded, or that the user
// declined.
QString TYiBaoJinXiaoCun::ShangChuanChuShiKuCun(const fb::DataSet &ds, int row, const QDateTime &qiShiRiQi,
                                                const std::function<bool(const QString &)> &confirm)
{
    if (row < 0 || row >= ds.rowCount())
        return QStringLiteral("没有已经对照赋码等待上传初始库存的品目!");
    const qint64 mlsn = integer(ds, row, "MLSN");
    const QString name = text(ds, row, "MC");
    try {
        // An early check that spares the user the question. It does not replace the claim in
        // BaoGao, which catches another workstation uploading the same item while the question is
        // open.
        if (m_dm.Query(QStringLiteral("SELECT COUNT(*) FROM G_3MMX WHERE YBJK_KUCUN_SHIFOUSHANGCHUAN AND MLSN = :M"),
                       {{"M", mlsn}})
                .value(0, 0)
                .toLongLong() > 0)
            return QStringLiteral("当前药品初始库存已经上传医保，不能重复上传初始库存!");
        const ChuShiKuCun k = JiSuanChuShiKuCun(mlsn, qiShiRiQi);
        if (!k.youJinHuo)
            return QStringLiteral("[ %1 ] 这个药品，尚无任何进货数据,还未启用库存管理,现在还不需要上传库存信息!").arg(name);
        const QString dText = k.D.toString(QStringLiteral("yyyy-MM-dd"));
        const QString dw = text(ds, row, "DW");
        // A negative opening stock is refused, whereas zero passes and is reported as 0.
        if (k.kuCun() < 0)
            return QStringLiteral("[ %1 ]这个药品，在上传医保库存起始日期 %2 的时间点之前，初始库存为(负数) %3 (%4),不允许上传!")
                .arg(name, dText)
                .arg(k.kuCun())
                .arg(dw);
        if (!confirm(QStringLiteral("[ %1 ]这个药品，在上传医保库存起始日期 %2 的时间点之前，初始库存为 %3 (%4),确认上传医保吗!")
                         .arg(name, dText)
                         .arg(k.kuCun())
                         .arg(dw)))
            return QString();

        // Read once and used for both messages, so the 3501 and its companion list the same codes
        // even if stock moves between them.
        const QStringList codes = WeiChuKuZhuiSuMa(mlsn);
        // The newest receipt supplies the production date, the expiry date and the unit price for
        // the whole quantity. It is queried after the question, when the receipts counted earlier
        // may be gone, hence the check for an empty result.
        const fb::DataSet latest = m_dm.Query(QStringLiteral("SELECT B.SJ, B.SHENGCHANRIQI, B.YOUXIAORIQI FROM G_KC_R1 A "
                                                             "INNER JOIN G_KC_R2 B ON A.RUKUDANJUHAO = B.RUKUDANJUHAO "
                                                             "WHERE B.MLSN = :MLSN ORDER BY A.RUKUSHIJIAN DESC "
                                                             "FETCH FIRST 1 ROWS ONLY"),
                                              {{"MLSN", mlsn}});
        if (latest.isEmpty())
            return QStringLiteral("[ %1 ]这个药品没有入库记录(可能已被其他工作站删除),无法取得生产日期、有效期和单价,"
                                  "不允许上传!")
                .arg(name);
        const QString rx = ds.value(row, QStringLiteral("YPSFCFY")).toBool() ? QStringLiteral("1") : QStringLiteral("0");
        const Decimal qty = Decimal::fromInt(k.kuCun());

        const XiaoXi x = XinXiaoXi();
        _Rec_3501_In r;
        r.med_list_codg = text(ds, row, "GUOJIA_FUMA");
        r.fixmedins_hilist_id = QString::number(mlsn);
        r.fixmedins_hilist_name = name;
        r.rx_flag = rx;
        r.invdate = k.D;
        r.inv_cnt = qty;
        r.fixmedins_bchno = XinPiCiHao();
        r.manu_date = latest.value(0, 1).toDate();
        r.expy_end = latest.value(0, 2).toDate();
        // Source row and item are the same thing here, so mlsn is passed twice, and the mark goes
        // to the item in G_3MMX.
        TYbKcFaSong f = XinBaoGao(QStringLiteral("3501"), QStringLiteral("G_3MMX"), mlsn, mlsn, name, x,
                                  r.fixmedins_bchno, QStringLiteral("G_BA01_K3501"), true);
        // Initial stock shares its log table with stock counts. SHIFOUCHUSHIKUCUN = true tells
        // them apart, and -1 fills the two count columns because no count lies behind it.
        f.jiLu.columns = {{"SHANGCHUANSHIJIAN", x.t}, {"SHANGCHUANZHESN", m_userSn}, {"MLSN", mlsn},
                          {"MED_LIST_CODG", r.med_list_codg}, {"FIXMEDINS_HILIST_NAME", name},
                          {"FIXMEDINS_BCHNO", r.fixmedins_bchno}, {"MEMO", QString()}, {"SHIFOUCHEHUI", false},
                          {"MSGID_1", x.msgid}, {"INVDATE", r.invdate}, {"INV_CNT", dec(qty)},
                          {"MANU_LOTNUM", QString()}, {"MANU_DATE", riQi(r.manu_date)}, {"EXPY_END", riQi(r.expy_end)},
                          {"SHIFOUCHUSHIKUCUN", true}, {"PANDIAN_DANJUHAO", qint64(-1)},
                          {"PANDIAN_MINGXIJILUSN", qint64(-1)}};
        QString e;
        // Acceptance lets the stock change follow, even if the local record failed. In the other
        // cases the method returns, since a stock change without its initial stock must not go
        // out.
        switch (BaoGao(f, true, [&](QString &err) { return ShangChuan_3501(r, codes, x.msgid, x.inf_time, err); }, e)) {
        case BaoGaoJieGuo::JieShou:
            break;
        case BaoGaoJieGuo::WeiJiLu:
            e = QStringLiteral("连接医保操作成功,本地写入记录表发生错误，错误信息是:") + e;
            break;
        case BaoGaoJieGuo::YiShangChuan:
            return QStringLiteral("当前药品初始库存已经上传医保，不能重复上传初始库存!");
        default:
            return e;
        }

        const XiaoXi cx = XinXiaoXi();
        _Rec_3502_In c;
        c.med_list_codg = r.med_list_codg;
        // The opening quantity enters as change type 106, the one an ordinary purchase uses, with
        // the same amount and moment as the 3501.
        c.inv_chg_type = QStringLiteral("106");
        c.fixmedins_hilist_id = r.fixmedins_hilist_id;
        c.fixmedins_hilist_name = name;
        c.fixmedins_bchno = XinPiCiHao();
        c.pric = decimal(latest.value(0, 0));
        c.cnt = qty;
        c.rx_flag = rx;
        c.inv_chg_time = k.D;
        c.inv_chg_opter_name = m_yb.PeiZhi().YBJK_YIBAOJINGBANRENXINGMING;
        c.trdn_flag = QStringLiteral("0");
        // The columns are spelled out instead of using BianGengLie because no stock document
        // exists: -1 and "----" stand in for document, line and kind. The last argument is empty,
        // so a refusal shows the platform's text unprefixed.
        const QString ce = FaGuanLianDan(
            f, c, cx,
            {{"SHANGCHUANSHIJIAN", cx.t}, {"SHANGCHUANZHESN", m_userSn}, {"MLSN", mlsn},
             {"MED_LIST_CODG", c.med_list_codg}, {"FIXMEDINS_HILIST_NAME", name}, {"FIXMEDINS_BCHNO", c.fixmedins_bchno},
             {"MEMO", QString()}, {"SHIFOUCHEHUI", false}, {"MSGID_1", cx.msgid}, {"RUKU_CHUKU_SHIFOURUKU", true},
             {"RUKU_CHUKU_DANJUHAO", qint64(-1)}, {"RUKU_CHUKU_MINGXIJILUSN", qint64(-1)},
             {"RUKU_CHUKU_LEIXING", QStringLiteral("----")}, {"INV_CHG_TYPE", c.inv_chg_type}, {"PRIC", dec(c.pric)},
             {"CNT", dec(c.cnt)}, {"RX_FLAG", rx}, {"INV_CHG_TIME", c.inv_chg_time}, {"SHIFOUCHUSHIKUCUN", true},
             {"SHIFOUGUANLIANDAN", true}},
            [&] { return codes; }, QStringLiteral("连接医保操作成功,本地写入记录表发生错误，错误信息是:"), QString());
        QStringList out;
        // Either message can fail on its own, so the local recording error of the first and the
        // error of the second are shown together.
        for (const QString &t : {e, ce})
            if (!t.isEmpty())
                out << t;
        return out.join(QStringLiteral("\r\n"));
    } catch (const std::exception &ex) {
        return TMyDataModule::UserErrorText(ex);
    }
}

// Follows the same order as CheHui but does not use it, because the state to check here also
// includes the item's upload mark in G_3MMX.
QString TYiBaoJinXiaoCun::CheHuiChuShiKuCun(const fb::DataSet &ds, int row,
                                            const std::function<bool(const QString &)> &confirm)
{
    if (row < 0 || row >= ds.rowCount())
        return QStringLiteral("没有已经上传医保初始库存的品目可供撤销,请重新提取！");
    try {
        const qint64 logSn = integer(ds, row, "MINGXIJILUSN");
        const qint64 mlsn = integer(ds, row, "MLSN");
        const fb::DataSet now = m_dm.Query(QStringLiteral("SELECT L.SHIFOUCHEHUI, L.FIXMEDINS_BCHNO, M.YBJK_KUCUN_SHIFOUSHANGCHUAN "
                                                          "FROM G_BA01_K3501 L LEFT JOIN G_3MMX M ON L.MLSN = M.MLSN "
                                                          "WHERE L.MINGXIJILUSN = :SN"),
                                           {{"SN", logSn}});
        // The log row must stand and the item must still be marked. If the item itself is gone,
        // the outer join yields NULL, which reads as false and ends here too.
        if (now.rowCount() != 1 || now.value(0, 0).toBool() || !now.value(0, 2).toBool())
            return QStringLiteral("当前药品初始库存已经从医保撤回上传，不能重复撤回!");
        if (!confirm(QStringLiteral("确认要撤回 [%1] 的初始库存上传医保吗?\r\n上传时间:%2   初始库存量 %3 (%4)")
                         .arg(text(ds, row, "MC"),
                              shiJian(ds.value(row, QStringLiteral("SHANGCHUANSHIJIAN")).toDateTime()),
                              shuLiang(decimal(ds, row, "INV_CNT")), text(ds, row, "DW"))))
            return QString();
        const XiaoXi x = XinXiaoXi();
        QString e;
        if (!ShanChu_3507(now.value(0, 1).toString().trimmed(), QStringLiteral("1"), x.msgid, x.inf_time, e))
            return e;
        TYbKcCheHui c;
        // Clearing the item's mark is what lets ShangChuanChuShiKuCun accept it again. The
        // companion 3502 has a different batch and needs its own 3507, sent by GuanLianDanCheHui
        // below.
        c.qingChu = {{"G_3MMX", mlsn}};
        c.riZhi.append({QStringLiteral("G_BA01_K3501"), logSn, x.msgid});
        QStringList notes;
        GuanLianDanCheHui(QStringLiteral("3501"), logSn, c, notes);
        QString why;
        if (!YiBaoKuCun_CheHui(m_dm, m_usd, c, why))
            return kBenDiShanChu + why;
        // Text returned here comes from a companion that could not be withdrawn; the initial stock
        // itself has been withdrawn by then.
        return notes.join(QStringLiteral("\r\n"));
    } catch (const std::exception &ex) {
        return TMyDataModule::UserErrorText(ex);
    }
}

// ---------------------------------------------------------------- stock counts

QString TYiBaoJinXiaoCun::ZuiJinPanDian(qint64 &danju)
{
    // Gives the newest count's document number in danju, or an explanation with danju left at 0,
    // so that a caller ignoring the text does not pick up an outdated count.
    danju = 0;
    // The outer join keeps the count even when its operator is no longer listed; the name is then
    // blank in the message.
    const fb::DataSet ds = m_dm.Query(QStringLiteral("SELECT A.PANDIANDANJUHAO, A.PANDIANSHIJIAN, B.USERNAME FROM G_KC_P1 A "
                                                     "LEFT JOIN G_AE01_A1 B ON A.CAOZUOYUANSN = B.USERSN "
                                                     "ORDER BY A.PANDIANSHIJIAN DESC FETCH FIRST 1 ROWS ONLY"));
    if (ds.rowCount() == 0)
        return QStringLiteral("最近没有盘点数据,无法提取!");
    // Both sides are reduced to dates and today's comes from the server, so neither the time of
    // day nor the workstation's clock matters. A count of 31 days ago gives 31 + 1 = 32 and is
    // refused.
    const QDate countDay = ds.value(0, 1).toDateTime().date();
    const QDate today = m_dm.DBExecProc_GetDBServerDateTime().date();
    // both days counted: a count of 30 days ago is 31 days long, and still the current stock
    if (countDay.daysTo(today) + 1 >= 32)
        return QStringLiteral("最近的盘点时间是 %1 操作员:%2\r\n超过时限，不能作为当前盘存数据上传医保!")
            .arg(countDay.toString(QStringLiteral("yyyy-MM-dd")), ds.value(0, 2).toString().trimmed());
    danju = ds.value(0, 0).toLongLong();
    return QString();
}

// Reports one line of a stock count as a 3501. It calls BaoGao directly because no stock change
// follows a count. Empty text means accepted and recorded.
QString TYiBaoJinXiaoCun::ShangChuanPanCun(const fb::DataSet &ds, int row)
{
    if (row < 0 || row >= ds.rowCount())
        return QStringLiteral("请先提取当前库存信息,必须要品目初始库存已经上传医保，才能提取!");
    try {
        const qint64 line = integer(ds, row, "MINGXIJILUSN");
        const qint64 mlsn = integer(ds, row, "MLSN");
        const QString name = text(ds, row, "MC");
        const XiaoXi x = XinXiaoXi();
        _Rec_3501_In r;
        r.med_list_codg = text(ds, row, "YBJKBM");
        r.fixmedins_hilist_id = QString::number(mlsn);
        r.fixmedins_hilist_name = name;
        r.rx_flag = ds.value(row, QStringLiteral("YPSFCFY")).toBool() ? QStringLiteral("1") : QStringLiteral("0");
        r.invdate = ds.value(row, QStringLiteral("PANDIANSHIJIAN")).toDateTime();
        r.inv_cnt = decimal(ds, row, "SL_SHIJI");
        r.manu_lotnum = text(ds, row, "CHANPINPIHAO");
        r.fixmedins_bchno = XinPiCiHao();
        r.manu_date = ds.value(row, QStringLiteral("SHENGCHANRIQI")).toDate();
        r.expy_end = ds.value(row, QStringLiteral("YOUXIAORIQI")).toDate();
        r.memo = text(ds, row, "BEIZHUXINXI");
        // a count line marks no stock row: its log row is what says it was reported
        TYbKcFaSong f = XinBaoGao(QStringLiteral("3501"), QStringLiteral("G_KC_P2"), line, mlsn, name, x,
                                  r.fixmedins_bchno, QStringLiteral("G_BA01_K3501"), false);
        // SHIFOUCHUSHIKUCUN = false and the real count document and line set this row apart from
        // initial stock in the same table.
        f.jiLu.columns = {{"SHANGCHUANSHIJIAN", x.t}, {"SHANGCHUANZHESN", m_userSn}, {"MLSN", mlsn},
                          {"MED_LIST_CODG", r.med_list_codg}, {"FIXMEDINS_HILIST_NAME", name},
                          {"FIXMEDINS_BCHNO", r.fixmedins_bchno}, {"MEMO", r.memo}, {"SHIFOUCHEHUI", false},
                          {"MSGID_1", x.msgid}, {"INVDATE", r.invdate}, {"INV_CNT", dec(r.inv_cnt)},
                          {"MANU_LOTNUM", r.manu_lotnum}, {"MANU_DATE", riQi(r.manu_date)},
                          {"EXPY_END", riQi(r.expy_end)}, {"SHIFOUCHUSHIKUCUN", false},
                          {"PANDIAN_DANJUHAO", integer(ds, row, "PANDIANDANJUHAO")}, {"PANDIAN_MINGXIJILUSN", line}};
        QString e;
        // Sent as a primary report although it marks no stock row: the claim is still needed to
        // stop the same line from being reported twice.
        switch (BaoGao(f, true, [&](QString &err) {
            return ShangChuan_3501(r, PanDianZhuiSuMa(line), x.msgid, x.inf_time, err);
        }, e)) {
        case BaoGaoJieGuo::JieShou:
            return QString();
        case BaoGaoJieGuo::WeiJiLu:
            return QStringLiteral("连接医保操作成功,本地写入记录表发生错误，错误信息是:") + e;
        case BaoGaoJieGuo::YiShangChuan:
            return QStringLiteral("当前药品盘存库存信息已经上传医保，不能重复上传盘存信息!");
        default:
            return e;
        }
    } catch (const std::exception &ex) {
        return TMyDataModule::UserErrorText(ex);
    }
}

QString TYiBaoJinXiaoCun::CheHuiPanCun(const fb::DataSet &ds, int row, const std::function<bool(const QString &)> &confirm)
{
    // Data type "1" belongs to 3501. The selected row must come from the log, as CheHui looks up
    // its MINGXIJILUSN in G_BA01_K3501.
    const CheHuiDingYi d{QStringLiteral("G_BA01_K3501"), QStringLiteral("1"),
                         QStringLiteral("没有已经上传医保的盘存明细可供撤回,请重新提取!"),
                         QStringLiteral("当前盘存明细已经从医保撤回上传，不能重复撤回!"), kBenDiShanChu};
    return CheHui(ds, row, d, [&] {
        return QStringLiteral("确认要撤回 [%1] 的盘存上传医保吗?\r\n上传时间:%2   库存量 %3 (%4)")
            .arg(text(ds, row, "MC"), shiJian(ds.value(row, QStringLiteral("SHANGCHUANSHIJIAN")).toDateTime()),
                 shuLiang(decimal(ds, row, "INV_CNT")), text(ds, row, "DW"));
    }, confirm, [&](qint64 logSn, const QString &, const QString &m1, TYbKcCheHui &c) {
        // No stock rows are listed for clearing, since the upload marked none; the withdrawn log
        // row is the whole local effect.
        c.riZhi.append({QStringLiteral("G_BA01_K3501"), logSn, m1});
        return QString();
    });
}
