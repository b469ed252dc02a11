/*
 * Records the reversal or cancellation of an insurance settlement and carries the cancellation
 * through at the platform. Both recordings mark the settlement row in G_BA02_A2207A and turn its
 * bill into a cash bill within one operation. YiBaoJieSuanDan_CheXiaoJieSuan first commits a
 * pending 2208 row to G_BA02_A2207A_2601, then sends the request, and afterwards records the
 * cancellation or drops the pending row. If the answer is lost, a 5203 query decides which; if
 * that fails too, the pending row stays and makes the next attempt ask again before sending.
 */
#include "UYiBaoJieSuanDanWeiHu.h"
#include "UYiBaoDuiZhangShuJu.h"
#include "data/UMainDataModule.h"
#include "gateway/UYBJK_HuNan.h"

namespace {

const QString kYiChongZheng = QStringLiteral("该单据已经冲正，医保端清空了该单据信息，无需撤销操作!");

// Used where a guarded update or the locked read no longer finds the settlement unreversed and
// uncancelled.
QString changedMeanwhile()
{
    return QStringLiteral("该结算单已被其他操作员冲正或撤销，本次未做任何修改，请重新查询!");
}

// The settlement's bill becomes a cash bill: the outside payer's share moves to the patient,
// who has paid the whole total at the counter. The bill itself stays. Only a bill still
// carrying this settlement is touched: a bill settled again since keeps its newer split.
void resetBill(TMyDataModule &dm, const QString &setl_id)
{
    // Supplies the bill number and the total for the update below. On a bill of 100 with XJ_A1K1
    // 60 and XJ_A2K1 40, that update leaves XJ_A2K1 at 100, both XJ_A1 amounts at 0, and XJ_A2K2,
    // XJ_A2K3 and XJ_A2K3_INIT at 100.
    const fb::DataSet row = dm.Query(
        QStringLiteral("SELECT SHOUFEIDANJUHAO, MEDFEE_SUMAMT FROM G_BA02_A2207A WHERE SETL_ID = :S"), {{"S", setl_id}});
    if (row.isEmpty())
        return;
    // XJ_A2K1 comes first: it adds the outside payer's share as it was before this update
    dm.Execute(QStringLiteral("UPDATE G_AE23_A1 SET XJ_A2K1 = COALESCE(XJ_A1K1, 0) + COALESCE(XJ_A2K1, 0), "
                              "YBJK_PSN_NO = NULL, YBJK_SETL_ID = NULL, YBJK_PSN_CERT_TYPE = NULL, YBJK_CERTNO = NULL, "
                              "YBJK_PSN_NAME = NULL, YBJK_MDTRT_ID = NULL, FUKUAN_A1 = '无第三方支付', XJ_A1K1 = 0, "
                              "XJ_A1K2 = 0, XJ_A2K2 = :TOTAL, XJ_A2K3 = :TOTAL, XJ_A2K3_INIT = :TOTAL "
                              "WHERE SHOUFEIDANJUHAO = :B AND (YBJK_SETL_ID IS NULL OR YBJK_SETL_ID = :S)"),
               {{"TOTAL", row.value(0, 1)}, {"B", row.value(0, 0)}, {"S", setl_id}});
}

// A settlement inside a clearing application that is not revoked, or inside a reconciliation
// whose payment is registered, is not reversed: the fund has counted it, only a cancellation
// ("医保撤单退费") is deducted later. Both the window's pre-check and the operation go through
// here.
QString qingSuanJuJue(TMyDataModule &dm, const QString &setl_id)
{
    // Turns the yes-or-no answer into a text, where an empty text means there is no objection.
    QString why;
    return YiBaoJieSuan_YiRuQingSuan(dm, setl_id, why) ? why : QString();
}

} // namespace

// A NULL flag reads as false here, which agrees with the IS NOT TRUE conditions of the updates
// below.
TJieSuanDanZhuangTai YiBaoJieSuanDan_ZhuangTai(TMyDataModule &dm, const QString &setl_id)
{
    const fb::DataSet ds =
        dm.Query(QStringLiteral("SELECT CHONGZHENG_SHIFOUCHONGZHENG, SHIFOUCHEXIAO FROM G_BA02_A2207A WHERE SETL_ID = :S"),
                 {{"S", setl_id.trimmed()}});
    if (ds.isEmpty())
        return TJieSuanDanZhuangTai::BuCunZai;
    // Tested before the cancellation flag, so a row carrying both counts as reversed.
    if (ds.value(0, 0).toBool())
        return TJieSuanDanZhuangTai::YiChongZheng;
    if (ds.value(0, 1).toBool())
        return TJieSuanDanZhuangTai::YiCheXiao;
    return TJieSuanDanZhuangTai::ZhengChang;
}

// Returns the reason for refusing, or an empty text when the reversal may go ahead. It takes no
// lock, so the state can change after it; YiBaoJieSuanDan_ChongZheng therefore tests again while
// recording.
QString YiBaoJieSuanDan_ChongZhengJuJue(TMyDataModule &dm, const QString &setl_id)
{
    switch (YiBaoJieSuanDan_ZhuangTai(dm, setl_id)) {
    case TJieSuanDanZhuangTai::BuCunZai:
        return QStringLiteral("没有找到该结算单，请重新查询!");
    case TJieSuanDanZhuangTai::YiChongZheng:
        return kYiChongZheng;
    case TJieSuanDanZhuangTai::YiCheXiao:
        return QStringLiteral("该单据已经撤销，不能进行冲正!");
    case TJieSuanDanZhuangTai::ZhengChang:
        break;
    }
    return qingSuanJuJue(dm, setl_id.trimmed());
}

// Unlike the reversal check, this one does not look at clearing: a cleared settlement can still be
// cancelled, and the refund is deducted later.
QString YiBaoJieSuanDan_CheXiaoJuJue(TMyDataModule &dm, const QString &setl_id)
{
    switch (YiBaoJieSuanDan_ZhuangTai(dm, setl_id)) {
    case TJieSuanDanZhuangTai::BuCunZai:
        return QStringLiteral("没有找到该结算单，请重新查询!");
    case TJieSuanDanZhuangTai::YiChongZheng:
        return kYiChongZheng;
    case TJieSuanDanZhuangTai::YiCheXiao:
        return QStringLiteral("该单据已经撤销，不能多次撤销!");
    case TJieSuanDanZhuangTai::ZhengChang:
        break;
    }
    return QString();
}

// Records a reversal and makes no platform call itself. Rights check, clearing check, mark and
// bill belong to one operation, so that a reversed settlement is not left with an insurance bill.
bool YiBaoJieSuanDan_ChongZheng(TMyDataModule &dm, const TmyUserSecurityData &usd, const QString &setl_id,
                                QString &error)
{
    error.clear();
    const QString s = setl_id.trimmed();
    const qint64 usersn = usd.UserSN;
    return dm.RunOperation(
        [&] {
            dm.RequireRight(usd, Right::InsuranceSettlementReversal);
            // Repeated here because the settlement may have entered a clearing application since
            // the window's pre-check.
            const QString why = qingSuanJuJue(dm, s);
            if (!why.isEmpty())
                throw OperationError(why);
            // The state is tested in the update itself, so of two operators only the first one
            // changes the row. IS NOT TRUE also matches a NULL flag, which a comparison with FALSE
            // would miss.
            const qint64 n = dm.Execute(
                QStringLiteral("UPDATE G_BA02_A2207A SET CHONGZHENG_SHIFOUCHONGZHENG = TRUE, "
                               "CHONGZHENG_CHONGZHENGSHIJIAN = FUN_NOW(), CHONGZHENG_CHONGZHENGZHESN = :U, "
                               "R_LASTMODIFYTIME = FUN_NOW() WHERE SETL_ID = :S AND "
                               "CHONGZHENG_SHIFOUCHONGZHENG IS NOT TRUE AND SHIFOUCHEXIAO IS NOT TRUE"),
                {{"U", usersn}, {"S", s}});
            // Zero rows means the settlement was reversed or cancelled in the meantime. The count
            // is checked before resetBill so that the bill is not changed on the strength of a
            // stale list.
            TMyDataModule::ExpectRows(n, 1, changedMeanwhile());
            resetBill(dm, s);
        },
        &error);
}

// Records a cancellation that the platform has already carried out. There is no clearing check,
// because refusing at this point would leave the local record behind the platform.
bool YiBaoJieSuanDan_CheXiao(TMyDataModule &dm, const TmyUserSecurityData &usd, const QString &setl_id,
                             const QString &chexiao_setl_id, QString &error)
{
    error.clear();
    const QString s = setl_id.trimmed();
    return dm.RunOperation(
        [&] {
            dm.RequireRight(usd, Right::InsuranceSettlementReversal);
            // the cancellation's guard goes with its recording
            dm.Execute(QStringLiteral("DELETE FROM G_BA02_A2207A_2601 WHERE OINFNO = '2208' AND MINGXIJILUSN IN "
                                      "(SELECT P.MINGXIJILUSN FROM G_BA02_A2207A_2601 P JOIN G_BA02_A2207A S ON "
                                      "S.SHOUFEIDANJUHAO = P.SHOUFEIDANJUHAO AND S.MDTRT_ID = P.MDTRT_ID "
                                      "WHERE S.SETL_ID = :S)"),
                       {{"S", s}});
            // CHEXIAO_SETL_ID becomes NULL when chexiao_setl_id is blank, which happens when the
            // cancellation was learned from the 5203 query and not from a 2208 answer.
            const qint64 n = dm.Execute(
                QStringLiteral("UPDATE G_BA02_A2207A SET SHIFOUCHEXIAO = TRUE, CHEXIAOSHIJIAN = FUN_NOW(), "
                               "CHEXIAO_SETL_ID = :C, R_LASTMODIFYTIME = FUN_NOW() WHERE SETL_ID = :S AND "
                               "SHIFOUCHEXIAO IS NOT TRUE AND CHONGZHENG_SHIFOUCHONGZHENG IS NOT TRUE"),
                {{"C", chexiao_setl_id.trimmed().isEmpty() ? QVariant() : QVariant(chexiao_setl_id.trimmed())},
                 {"S", s}});
            TMyDataModule::ExpectRows(n, 1, changedMeanwhile());
            resetBill(dm, s);
        },
        &error);
}

// ---- the cancellation at the platform

namespace {

// The settlement as stored, for the messages of its cancellation.
struct Standing {
    // Stays -1 when the settlement is not found; the caller tests for a negative value.
    qint64 bill = -1;
    QString setl_id, mdtrt_id, psn_no, area;
};

// Reads the row whatever its flags are. Whether it may still be cancelled is decided later, under
// the lock in addPendingCancellation or by the guarded update.
Standing standing(TMyDataModule &dm, const QString &setl_id)
{
    const fb::DataSet ds = dm.Query(QStringLiteral("SELECT SHOUFEIDANJUHAO, MDTRT_ID, PSN_NO, INSUPLC_ADMDVS "
                                                   "FROM G_BA02_A2207A WHERE SETL_ID = :S"),
                                    {{"S", setl_id}});
    Standing r;
    if (ds.isEmpty())
        return r;
    r.bill = ds.value(0, 0).toLongLong();
    r.setl_id = setl_id;
    r.mdtrt_id = ds.value(0, 1).toString().trimmed();
    r.psn_no = ds.value(0, 2).toString().trimmed();
    r.area = ds.value(0, 3).toString().trimmed();
    return r;
}

// Looks for type 2208 only, since the table also holds the 2207 rows of interrupted settlements.
// Bill and visit together identify the row.
bool hasPendingCancellation(TMyDataModule &dm, const Standing &st)
{
    return dm.Query(QStringLiteral("SELECT COUNT(*) FROM G_BA02_A2207A_2601 WHERE OINFNO = '2208' "
                                   "AND SHOUFEIDANJUHAO = :B AND MDTRT_ID = :MD"),
                    {{"B", st.bill}, {"MD", st.mdtrt_id}})
               .value(0, 0)
               .toLongLong()
        > 0;
}

// The result is not passed on. A row that could not be deleted makes the next attempt query the
// platform first, and that attempt can drop it then.
void dropPendingCancellation(TMyDataModule &dm, const Standing &st)
{
    dm.RunOperation([&] {
        dm.Execute(QStringLiteral("DELETE FROM G_BA02_A2207A_2601 WHERE OINFNO = '2208' AND SHOUFEIDANJUHAO = :B "
                                  "AND MDTRT_ID = :MD"),
                   {{"B", st.bill}, {"MD", st.mdtrt_id}});
    });
}

// Committed before the 2208 leaves. The settlement row stays locked until then, so that a
// second workstation cancelling the same settlement finds this row (or the cancellation).
bool addPendingCancellation(TMyDataModule &dm, const Standing &st, const QString &msgid, const QDateTime &t,
                            qint64 usersn, QString &error)
{
    return dm.RunOperation(
        [&] {
            // Read again under the lock, because st was read earlier without one and another
            // workstation may have changed the row since.
            const fb::DataSet row = dm.Query(
                QStringLiteral("SELECT BINGRENSN, XM, XB, INSUTYPE, MED_TYPE, MEDFEE_SUMAMT FROM G_BA02_A2207A "
                               "WHERE SETL_ID = :S AND SHIFOUCHEXIAO IS NOT TRUE AND "
                               "CHONGZHENG_SHIFOUCHONGZHENG IS NOT TRUE WITH LOCK"),
                {{"S", st.setl_id}});
            if (row.isEmpty())
                throw OperationError(changedMeanwhile());
            // Has to follow the locked read. Before it, two workstations could both count zero
            // pending rows and both send a cancellation.
            if (hasPendingCancellation(dm, st))
                throw OperationError(QStringLiteral("该结算单正由其他操作员撤销，本次未做任何修改，请重新查询!"));
            // OMSGID is the message ID of the 2208 about to be sent, and SETL_TIME holds the time
            // of that request, not of the original settlement.
            dm.Execute(QStringLiteral("INSERT INTO G_BA02_A2207A_2601 (MINGXIJILUSN, OMSGID, OINFNO, SHOUFEIDANJUHAO, "
                                      "JIESUANZHESN, R_GUID, R_LASTMODIFYTIME, BINGRENSN, XM, XB, PSN_NO, MDTRT_ID, "
                                      "INSUTYPE, MED_TYPE, MEDFEE_SUMAMT, SETL_TIME, CHONGZHENG_SHIFOUCHONGZHENG, "
                                      "INSUPLC_ADMDVS) VALUES (NEXT VALUE FOR SEQ_KB02, :M, '2208', :B, :U, "
                                      "FUN_GENUUID_D(), FUN_NOW(), :BR, :XM, :XB, :PSN, :MD, :IT, :MT, :JE, :T, FALSE, "
                                      ":AREA)"),
                       {{"M", msgid}, {"B", st.bill}, {"U", usersn}, {"BR", row.value(0, 0)}, {"XM", row.value(0, 1)},
                        {"XB", row.value(0, 2)}, {"PSN", st.psn_no}, {"MD", st.mdtrt_id}, {"IT", row.value(0, 3)},
                        {"MT", row.value(0, 4)}, {"JE", row.value(0, 5)}, {"T", t}, {"AREA", st.area}});
        },
        &error);
}

// Standing means the settlement is still in force. Unknown covers a failed call, an unreadable
// answer, an error answer and an exception.
enum class Outcome { Cancelled, Standing, Unknown };

// What the platform holds of the settlement now (5203); its refund flag marks a cancelled one.
Outcome askPlatform(THuNanYB &yb, TMyDataModule &dm, const Standing &st, QString &why)
{
    try {
        const QDateTime t = dm.DBExecProc_GetDBServerDateTime();
        // The query gets its own message ID and time and does not reuse those of the 2208 it asks
        // about.
        const QString request = yb.JSON_5203_InputMakeString(st.psn_no, st.setl_id, st.mdtrt_id,
                                                             yb.Create_msgid(false, t), THuNanYB::_DateTimeToStr_1(t));
        QString answer;
        _Rec_Output_Head head;
        _Rec_5203_Out_setlinfo info;
        if (yb.Call_InterfaceService(request, answer, why) != 0 || !yb.JSON_5203_Output(answer, head, info, why))
            return Outcome::Unknown;
        // An error answer does not say that the settlement is still in force. Taking it as
        // Standing would drop the pending row and lose the trace of a cancellation that may have
        // succeeded.
        if (head.infcode != 0) {
            why = head.err_msg;
            return Outcome::Unknown;
        }
        // Only the value "1" counts as cancelled; an empty or different flag counts as Standing.
        return info.refd_setl_flag.trimmed() == QLatin1String("1") ? Outcome::Cancelled : Outcome::Standing;
    } catch (const std::exception &e) {
        why = TMyDataModule::UserErrorText(e);
        return Outcome::Unknown;
    }
}

// The callers leave the pending row in place on this path, which is why the text can promise that
// the next attempt starts with a query.
QString unknownOutcome(const QString &why)
{
    return QStringLiteral("【医保接口】撤销结算单的应答没有收到，也无法从医保端查询到该结算单是否已撤销，本地结算单和"
                          "收费单没有修改。请稍后再次\"医保撤单退费\"，届时先查询医保端结果再处理。错误信息是:\r\n") +
        why;
}

// Called once the platform is known to have cancelled. If recording fails, the message says that
// the two sides now differ, since the platform's part is not undone.
bool record(TMyDataModule &dm, const TmyUserSecurityData &usd, const QString &setl_id, const QString &chexiao_setl_id,
            QString &error)
{
    if (YiBaoJieSuanDan_CheXiao(dm, usd, setl_id, chexiao_setl_id, error))
        return true;
    error = QStringLiteral("【HIS】医保端已撤销该结算单，但本地结算单和收费单修改失败，请重新查询后处理。错误信息是:\r\n") +
        error;
    return false;
}

} // namespace

// Returns true only when the platform has cancelled and the local record was changed as well. Each
// exit after the pending row is stored either records the cancellation, drops that row or leaves
// it for a later query.
bool YiBaoJieSuanDan_CheXiaoJieSuan(THuNanYB &yb, TMyDataModule &dm, const TmyUserSecurityData &usd,
                                    const QString &setl_id, QString &error)
{
    error.clear();
    // refused before anything reaches the platform
    if (!dm.HoldsRight(usd, Right::InsuranceSettlementReversal)) {
        error = usd.NoPermitWarning(Right::InsuranceSettlementReversal);
        return false;
    }
    const qint64 usersn = usd.UserSN;
    Standing st;
    QDateTime t;
    try {
        st = standing(dm, setl_id.trimmed());
        if (st.bill < 0) {
            error = QStringLiteral("没有找到该结算单，请重新查询!");
            return false;
        }
        // an earlier cancellation whose answer was lost: its outcome decides first
        if (hasPendingCancellation(dm, st)) {
            QString why;
            // Cancelled is recorded without sending a second 2208. Standing drops the old pending
            // row and goes on to a new request, which addPendingCancellation would otherwise
            // refuse as already under way. Unknown stops with the row kept.
            switch (askPlatform(yb, dm, st, why)) {
            case Outcome::Cancelled:
                return record(dm, usd, st.setl_id, QString(), error);
            case Outcome::Standing:
                dropPendingCancellation(dm, st);
                break;
            case Outcome::Unknown:
                error = unknownOutcome(why);
                return false;
            }
        }
        // The database server's time serves the message ID, the request and the pending row alike,
        // so they do not depend on the workstation's clock.
        t = dm.DBExecProc_GetDBServerDateTime();
    } catch (const std::exception &e) {
        error = TMyDataModule::UserErrorText(e);
        return false;
    }
    const QString msgid = yb.Create_msgid(false, t);
    const _Rec_2208_In in{st.setl_id, st.mdtrt_id, st.psn_no, QStringLiteral("|")};
    const QString request = yb.JSON_2208_InputMakeString(in, msgid, st.area, THuNanYB::_DateTimeToStr_1(t));
    // Nothing is sent unless this row is stored. Without it, a crash during the call would leave
    // no sign that a cancellation was under way.
    if (!addPendingCancellation(dm, st, msgid, t, usersn, error)) {
        // A database failure gets a text saying that nothing was sent, while a refusal raised
        // inside the operation keeps its own wording.
        if (dm.LastFailureFromDatabase())
            error = QStringLiteral("【HIS】写入医保撤单待确认记录失败，本次撤单没有发送到医保端，请稍后重试!");
        return false;
    }
    QString answer, sendError;
    _Rec_Output_Head head;
    _Rec_2208_Out out;
    QList<_Rec_2208_Out_setldetail> detail;
    // False both when the call fails and when its answer cannot be read. In either case the
    // platform may have carried out the cancellation.
    const bool read = yb.Call_InterfaceService(request, answer, sendError) == 0
        && yb.JSON_2208_Output(answer, head, out, detail, sendError);
    if (!read) {
        // the outcome is unknown: the platform says what became of the settlement
        QString why;
        // Standing means the 2208 had no effect, so the pending row goes and the operator sees the
        // original sending error. Cancelled is recorded without a cancellation ID, as that was in
        // the lost answer.
        switch (askPlatform(yb, dm, st, why)) {
        case Outcome::Cancelled:
            return record(dm, usd, st.setl_id, QString(), error);
        case Outcome::Standing:
            dropPendingCancellation(dm, st);
            error = sendError;
            return false;
        case Outcome::Unknown:
            error = unknownOutcome(sendError);
            return false;
        }
    }
    // A readable error answer is a definite refusal, so no 5203 query is needed and the pending
    // row can go.
    if (head.infcode != 0) {
        dropPendingCancellation(dm, st);
        error = QStringLiteral("【医保接口】调用2208撤销门诊结算单返回错误，接口返回的错误信息是:\r\n") + head.err_msg;
        return false;
    }
    // out.setl_id is the ID returned by the cancellation itself and is stored beside the original
    // settlement ID.
    return record(dm, usd, st.setl_id, out.setl_id, error);
}
