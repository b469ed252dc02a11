#pragma once
// The fund's side of reconciliation and clearing for the stand-in gateway: the fund keeps its
// own list of the clinic's settlements and answers 3201 (the sent totals against its own),
// 9101 (keeps the uploaded file), 3202 (compares the uploaded detail file with its list and
// makes the result file: one line per settlement it holds, in its order), 9102 (the result
// file), 5203 (a settlement it holds), 3203 (a new event id) and 3204 (revokes an event, refused
// once the event is accepted).
//
//   auto fund = testsupport::enableReconciliation(gw);
//   fund->settlements << FundSettlement{...};

#include "core/Decimal.h"
#include "insurance/gateway/UYBJK_Json.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <memory>

namespace testsupport {

class FakeYiBaoGateway;

struct FundSettlement {
    QString setl_id, mdtrt_id, psn_no, psn_name, certno;
    QString insutype = QStringLiteral("310"), clr_type = QStringLiteral("11"), clr_optins = QStringLiteral("430102");
    QDateTime setl_time;
    Decimal medfee, fund, acct, cash;
    bool cancelled = false;  // cancelled; its cancellation is `cancel_setl_id`
    QString cancel_setl_id;
};

struct FundLedger {
    QList<FundSettlement> settlements;
    QHash<QString, QByteArray> files; // file_qury_no -> zip (uploads and results)
    QByteArray lastUpload;            // the zip of the latest 9101
    // When set, 3202 answers this archive (any bytes) instead of the result it makes.
    bool useResult = false;
    QByteArray result;
    QList<QPair<QString, bool>> events; // clr_appy_evt_id, revoked
    QSet<QString> accepted;             // events the fund has accepted (3204 refused)
    // Unzipped text of the latest upload.
    QByteArray lastUploadText() const;
};

std::shared_ptr<FundLedger> enableReconciliation(FakeYiBaoGateway &gw);

// The settlements the stand-in's settlement side holds, as the fund lists them: what the
// clinic's reconciliation must agree with. Reversed settlements are forgotten.
QList<FundSettlement> fundSettlementsOf(const FakeYiBaoGateway &gw);

// The "setlinfo" of a 5203 answer about `s` (refd_setl_flag "1" when it is cancelled).
TYbJson enquirySetlInfo(const FundSettlement &s);

} // namespace testsupport
