// Registration tickets: booking with its queue number, acceptance, refund, moving back, and
// the print count. Open tickets live in G_GUAHAO_A1, accepted and refunded ones in
// G_GUAHAO_A2; a ticket is in exactly one of them.
#include "UMainDataModule.h"
#include "data/UMainDataModule_Records_Clinical.h"

#include <ibase.h>

namespace {

// The ticket columns both tables share, in one order for every copy between them.
// refund and give-back at the ticket desk; give-back of one's own accepted ticket at the workbench

const QString kTicketColumns = QStringLiteral(
    "DANJUHAO, CAOZUOYUANSN, CAOZUOSHIJIAN, SHOUFEIBIAOZHI, SHOUFEIDANJUHAO, YUYUESHIJIAN, "
    "YUYUEYISHENGSN, YUYUEKESHISN, YUYUEBEIZHU, BINGRENSN, DAYINCISHU, ZUIHOUDAYINSHIJIAN, "
    "SHOUFEIXIANGMU_3MLSN, R_GUID, JIUZHENYOUXIANJIBIE, JIUZHENSHIJIANDUAN, JIUZHENSHUNXUHAO, YINGSHOUJINE");

// A busy desk may hold the queue row for a moment; the waits are short, so a few tries are
// enough before the booking gives up.
constexpr int kQueueLockTries = 20;

bool isRetryableQueueLockError(const fb::Error &e)
{
    return e.isLockConflict() || e.gdsCode() == isc_unique_key_violation || e.gdsCode() == isc_no_dup;
}

// Raises the queue's counter under the lock of its row and returns the new number. Another
// desk booking into the same queue waits here until this booking ends and then counts on from
// the number it left. Tickets moving between open, accepted and refunded never touch the
// counter, so no number is given twice or skipped. The queue's first booking creates the row.
qint64 takeQueueNumber(TMyDataModule &dm, const fb::Params &queue, qint64 danjuhao)
{
    fb::Params p = queue;
    p.insert(QStringLiteral("DJH"), danjuhao);
    for (int attempt = 1;; ++attempt) {
        try {
            fb::Statement &raise = dm.Command(QStringLiteral(
                "UPDATE G_GUAHAO_PAIXU SET ZUIHOUSHUNXUHAO = ZUIHOUSHUNXUHAO + 1,"
                " ZUIHOUDANJUHAO = :DJH, R_LASTMODIFYTIME = FUN_NOW()"
                " WHERE JIUZHENYOUXIANJIBIE = :JB AND YUYUEKESHISN = :KS"
                " AND YUYUESHIJIAN = :RQ AND YUYUEYISHENGSN = :YS RETURNING ZUIHOUSHUNXUHAO"));
            raise.setParams(p);
            if (raise.execute() == 1)
                return raise.returned().value(0, 0).toLongLong();
            dm.Execute(QStringLiteral("INSERT INTO G_GUAHAO_PAIXU (JIUZHENYOUXIANJIBIE, YUYUEKESHISN, YUYUESHIJIAN,"
                                      " YUYUEYISHENGSN, ZUIHOUDANJUHAO, ZUIHOUSHUNXUHAO, R_GUID, R_LASTMODIFYTIME)"
                                      " VALUES (:JB, :KS, :RQ, :YS, :DJH, 1, FUN_GENUUID_D(), FUN_NOW())"),
                       p);
            return 1;
        } catch (const fb::Error &e) {
            // the other desk committed meanwhile: its row is visible now, try again
            if (attempt >= kQueueLockTries || !isRetryableQueueLockError(e))
                throw;
        }
    }
}

} // namespace

bool TMyDataModule::GuaHaoDan_DengJi(qint64 danjuhao, const TmyUserSecurityData &usd, const _TGuaHaoDanDengJiRec &ghRec)
{
    // the queue is a whole day: the booked day is compared as a date
    const QDate day = ghRec.YUYUESHIJIAN.date();
    if (!day.isValid())
        return false;
    const QString priority = ghRec.JIUZHENYOUXIANJIBIE.trimmed();
    const fb::Params queue{{QStringLiteral("JB"), priority},
                           {QStringLiteral("KS"), ghRec.YUYUEKESHISN},
                           {QStringLiteral("RQ"), day},
                           {QStringLiteral("YS"), ghRec.YUYUEYISHENGSN}};

    const bool done = RunOperation([&] {
        RequireRight(usd, Right::Registration);
        const qint64 number = takeQueueNumber(*this, queue, danjuhao);
        Execute(QStringLiteral(
                    "INSERT INTO G_GUAHAO_A1 (DANJUHAO, CAOZUOYUANSN, CAOZUOSHIJIAN, SHOUFEIBIAOZHI, SHOUFEIDANJUHAO,"
                    " YUYUESHIJIAN, YUYUEYISHENGSN, YUYUEKESHISN, YUYUEBEIZHU, BINGRENSN, DAYINCISHU,"
                    " ZUIHOUDAYINSHIJIAN, SHOUFEIXIANGMU_3MLSN, R_GUID, R_LASTMODIFYTIME, JIUZHENYOUXIANJIBIE,"
                    " JIUZHENSHIJIANDUAN, JIUZHENSHUNXUHAO, YINGSHOUJINE)"
                    " VALUES (:DJH, :CZY, FUN_NOW(), :SFBZ, -1, :RQ, :YS, :KS, :BZ, :BR, 0, NULL, :XM,"
                    " FUN_GENUUID_D(), FUN_NOW(), :JB, :SJD, -1, :JE)"),
                {{QStringLiteral("DJH"), danjuhao},
                 {QStringLiteral("CZY"), usd.UserSN},
                 {QStringLiteral("SFBZ"), ghRec.SHOUFEIBIAOZHI},
                 {QStringLiteral("RQ"), day},
                 {QStringLiteral("YS"), ghRec.YUYUEYISHENGSN},
                 {QStringLiteral("KS"), ghRec.YUYUEKESHISN},
                 {QStringLiteral("BZ"), ghRec.YUYUEBEIZHU.trimmed()},
                 {QStringLiteral("BR"), ghRec.BINGRENSN},
                 {QStringLiteral("XM"), ghRec.SHOUFEIXIANGMU_3MLSN},
                 {QStringLiteral("JB"), priority},
                 {QStringLiteral("SJD"), ghRec.JIUZHENSHIJIANDUAN.trimmed()},
                 {QStringLiteral("JE"), QVariant::fromValue(ghRec.YINGSHOUJINE)}});
        ExpectRows(APPExeDelUpdSQLWithouParam(
                       QStringLiteral("UPDATE G_GUAHAO_A1 SET JIUZHENSHUNXUHAO = :N WHERE DANJUHAO = :DJH"),
                       {{QStringLiteral("N"), number}, {QStringLiteral("DJH"), danjuhao}}),
                   1);
    });
    if (done)
        emit GuaHaoDanChanged();
    return done;
}

bool TMyDataModule::GuaHaoDan_QueRenJieZhen(qint64 danjuhao, const TmyUserSecurityData &usd)
{
    const fb::Params key{{QStringLiteral("DJH"), danjuhao}};
    const bool done = RunOperation([&] {
        RequireRight(usd, Right::AcceptTicket);
        // the row is locked for this transaction: a second doctor accepting it at the same
        // moment waits here and then finds it gone
        const fb::DataSet open = Query(QStringLiteral("SELECT YUYUEYISHENGSN, YUYUEKESHISN FROM G_GUAHAO_A1"
                                                      " WHERE DANJUHAO = :DJH WITH LOCK"),
                                       key);
        if (open.rowCount() != 1)
            throw OperationError(QStringLiteral("这个挂号单已经接诊或退号,不能接诊"));
        const qint64 doctor = open.isNull(0, 0) ? -1 : open.value(0, 0).toLongLong();
        const qint64 dept = open.isNull(0, 1) ? -1 : open.value(0, 1).toLongLong();
        // a ticket booked for a doctor is his alone; a department ticket belongs to the
        // department's doctors; one booked for nobody to every doctor. "No doctor" and "no
        // department" (<= 0) never match a user who has none either.
        const bool allowed = doctor > 0 ? doctor == usd.UserSN : (dept > 0 ? dept == usd.UserDeptSN : true);
        if (!allowed)
            throw OperationError(QStringLiteral("该挂号单预约了其他医生或科室,不能接诊"));
        Execute(QStringLiteral("INSERT INTO G_GUAHAO_A2 (") + kTicketColumns +
                    QStringLiteral(", R_LASTMODIFYTIME, JIEZHENYISHENGSN, JIEZHENSHIJIAN, SHIFOUTUIHAO, TUIHAOZHESN,"
                                   " TUIHAOSHIJIAN, TUIHAOBEIZHUXINXI, JIEZHENKESHISN) SELECT ") +
                    kTicketColumns +
                    QStringLiteral(", FUN_NOW(), :YS, FUN_NOW(), FALSE, -1, NULL, NULL, :KS"
                                   " FROM G_GUAHAO_A1 WHERE DANJUHAO = :DJH"),
                {{QStringLiteral("DJH"), danjuhao},
                 {QStringLiteral("YS"), usd.UserSN},
                 {QStringLiteral("KS"), usd.UserDeptSN}});
        ExpectRows(Execute(QStringLiteral("DELETE FROM G_GUAHAO_A1 WHERE DANJUHAO = :DJH"), key), 1);
    });
    if (done)
        emit GuaHaoDanChanged();
    return done;
}

bool TMyDataModule::GuaHaoDan_TuiHaoTuiFei(qint64 danjuhao, const TmyUserSecurityData &usd, const QString &bzxx)
{
    const fb::Params key{{QStringLiteral("DJH"), danjuhao}};
    const bool done = RunOperation([&] {
        RequireRight(usd, Right::TicketManagement);
        Execute(QStringLiteral("INSERT INTO G_GUAHAO_A2 (") + kTicketColumns +
                    QStringLiteral(", R_LASTMODIFYTIME, JIEZHENYISHENGSN, JIEZHENSHIJIAN, SHIFOUTUIHAO, TUIHAOZHESN,"
                                   " TUIHAOSHIJIAN, TUIHAOBEIZHUXINXI, JIEZHENKESHISN) SELECT ") +
                    kTicketColumns +
                    QStringLiteral(", FUN_NOW(), NULL, NULL, TRUE, :THZ, FUN_NOW(), :BZ, -1"
                                   " FROM G_GUAHAO_A1 WHERE DANJUHAO = :DJH"),
                {{QStringLiteral("DJH"), danjuhao},
                 {QStringLiteral("THZ"), usd.UserSN},
                 {QStringLiteral("BZ"), bzxx}});
        ExpectRows(Execute(QStringLiteral("DELETE FROM G_GUAHAO_A1 WHERE DANJUHAO = :DJH"), key), 1);
    });
    if (done)
        emit GuaHaoDanChanged();
    return done;
}

bool TMyDataModule::GuaHaoDan_CheXiaoJieZhen(qint64 danjuhao, const TmyUserSecurityData &usd)
{
    const fb::Params key{{QStringLiteral("DJH"), danjuhao}};
    const bool done = RunOperation([&] {
        // the ticket desk may give back any closed ticket; a doctor only one he accepted himself
        if (!usd.HasRight(Right::TicketManagement)) {
            RequireRight(usd, Right::AcceptTicket);
            const fb::DataSet own = Query(QStringLiteral("SELECT JIEZHENYISHENGSN FROM G_GUAHAO_A2 WHERE DANJUHAO = :DJH"), key);
            if (own.rowCount() != 1 || own.isNull(0, 0) || own.value(0, 0).toLongLong() != usd.UserSN)
                throw OperationError(QStringLiteral("这个挂号单不是你接诊的,不能退给病人!"));
        }
        // the acceptance and refund columns are dropped; queue number and print count stay
        Execute(QStringLiteral("INSERT INTO G_GUAHAO_A1 (") + kTicketColumns +
                    QStringLiteral(", R_LASTMODIFYTIME, HUITUIZHESN, HUITUISHIJIAN) SELECT ") + kTicketColumns +
                    QStringLiteral(", FUN_NOW(), :CZY, FUN_NOW() FROM G_GUAHAO_A2 WHERE DANJUHAO = :DJH"),
                {{QStringLiteral("DJH"), danjuhao}, {QStringLiteral("CZY"), usd.UserSN}});
        ExpectRows(Execute(QStringLiteral("DELETE FROM G_GUAHAO_A2 WHERE DANJUHAO = :DJH"), key), 1);
    });
    if (done)
        emit GuaHaoDanChanged();
    return done;
}

bool TMyDataModule::GuaHaoDan_ZengJiaDaYinCiShu(qint64 danjuhao, const TmyUserSecurityData &usd, int right)
{
    // an accepted ticket can be printed again too: it is counted where it is kept
    const fb::Params key{{QStringLiteral("DJH"), danjuhao}};
    return RunOperation([&] {
        RequireRight(usd, right);
        qint64 n = 0;
        for (const char *table : {"G_GUAHAO_A1", "G_GUAHAO_A2"}) {
            n += Execute(QStringLiteral("UPDATE %1 SET DAYINCISHU = COALESCE(DAYINCISHU, 0) + 1,"
                                        " ZUIHOUDAYINSHIJIAN = FUN_NOW(), R_LASTMODIFYTIME = FUN_NOW()"
                                        " WHERE DANJUHAO = :DJH")
                             .arg(QLatin1String(table)),
                         key);
            if (n > 0)
                break;
        }
        ExpectRows(n, 1);
    });
}
