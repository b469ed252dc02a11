#pragma once
// A stand-in for the provincial insurance gateway, on loopback HTTPS, for tests.
//
// It speaks what the real gateway speaks: POST base + "/" + infno with the five signed
// gateway headers and the request envelope (17 head members, then "input"), and answers with
// the answer head (infcode, inf_refmsgid, refmsg_time, respond_time, err_msg) and "output".
// Its certificate comes from a test CA made when it starts (OpenSSL, nothing on disk but the
// CA's PEM file in the test's work folder); the program trusts that CA through local setting
// 50017, verification stays on.
//
// Every request is journalled with its headers, body and what was wrong with it: headers
// missing or out of order, a signature that does not match the fake's own HMAC-SHA1 with its
// AK/SK, a timestamp outside the time window, an envelope that is not valid JSON, head members
// missing, out of order or not strings, "input" not 18th, a repeated msgid, a sign_no or an
// insuplc_admdvs other than the test expects. A test asserts `violations()` is empty.
//
// Using it:
//   testsupport::FakeYiBaoGateway gw;                       // listens on 127.0.0.1
//   gw.configure(*dm);                                      // G_AC01_A2 + local settings
//   THuNanYB yb; yb.JiaZaiJieKouPeiZhi();
//   gw.setHandler("1201", [](const FakeYiBaoGateway::Call &c) {
//       FakeYiBaoGateway::Answer a;                         // infcode 0 by default
//       TYbJson item = TYbJson::object(); item.add("uscc", "9143...");
//       TYbJson list = TYbJson::array(); list.append(item);
//       a.output.add("medinsinfo", list);
//       return a;
//   });
//   gw.addFault("1201", 2, FakeYiBaoGateway::Fault::Http500); // the 2nd 1201 gets HTTP 500
// One handler per transaction (later transactions add theirs); `setScenario` answers every
// transaction without a handler. A transaction with neither answers infcode -1.
//
// Sign-in: the fake answers 9001 with a new number and 9002 by forgetting it; every other
// request must carry the number the fake gave last (or the one `configure` left as today's
// sign-in), else the call is journalled with a violation. Person messages (1101, 2001, 5205,
// 5206, 5301, 5302) answer one insured person by default (`DefaultPerson`); a test's own
// handler replaces a default one.
// File downloads (9102) answer `Answer::file` as raw bytes when `isFile` is set.

#include "insurance/gateway/UYBJK_Json.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QObject>
#include <QPair>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QSslServer;
class QSslSocket;
class TMyDataModule;
class TIniCfgDataModule;

namespace testsupport {

class TestTls;

class FakeYiBaoGateway : public QObject {
    Q_OBJECT
public:
    struct Call {
        int nth = 0;            // 1 = first call of this infno
        QString path;           // as received
        QString infno;          // last path segment
        QList<QPair<QByteArray, QByteArray>> headers; // in the order received
        QByteArray body;
        TYbJson request;        // the parsed envelope (null when it did not parse)
        QStringList violations;
        const TYbJson *input() const { return request.find(QStringLiteral("input")); }
        QString head(const char *member) const;
    };
    struct Answer {
        int infcode = 0;
        QString err_msg;
        TYbJson output = TYbJson::object();
        bool isFile = false;
        QByteArray file;
    };
    using Handler = std::function<Answer(const Call &)>;

    enum class Fault {
        DropBefore,  // close the connection before the handler runs
        DropAfter,   // run the handler (its effect happens), then close without answering
        Delay,       // answer after `delayMs`
        Http500,
        NonJson,
        JsonArray,
        RemoveMember, // `member`: a path like "err_msg" or "output.medinsinfo.0.uscc"
        NullMember,   // set it to JSON null
        NullText,     // set it to the text "NULL"
        Mistype,      // set it to true (a boolean where text or a number belongs)
        InfcodeMinusOne,
        Redirect,     // 302 to `redirectUrl`
    };

    static constexpr const char *DefaultAk = "ak-测试-访问";
    static constexpr const char *DefaultSk = "sk-密钥-秘密";
    static constexpr const char *DefaultVersion = "1.0.0";

    // `host` is the loopback address to listen on; `certHost` the name the server
    // certificate is made for (another name than the address makes a mismatched certificate).
    explicit FakeYiBaoGateway(const QString &ak = QString::fromUtf8(DefaultAk),
                              const QString &sk = QString::fromUtf8(DefaultSk),
                              const QString &host = QStringLiteral("127.0.0.1"), const QString &certHost = QString());
    ~FakeYiBaoGateway() override;

    bool isListening() const;
    quint16 port() const;
    QString baseUrl() const; // https://host:port/hsa/gw
    QString caFile() const;  // PEM of the test CA
    // Stops accepting connections: the next call is refused.
    void close();

    // Writes the gateway settings the program reads: the configuration row (address,
    // institution, area, operator) and the local settings 50010-50012 and 50017, and a sign-in
    // of today (`presetSignIn`), so that a transaction goes out without a 9001 first.
    void configure(TMyDataModule &dm, TIniCfgDataModule &ini);
    // Stores `signNo` with `signTime` (now by default) as the clinic's sign-in and takes it as
    // the number requests must carry. An empty number clears the row and the fake's number.
    void presetSignIn(TMyDataModule &dm, const QString &signNo, const QDateTime &signTime = QDateTime());
    QString currentSignNo() const { return m_currentSignNo; }
    // The sign_time text the next 9001 answers carry (empty: now as "yyyy-MM-dd HH:mm:ss").
    void setSignTimeText(const QString &text) { m_signTimeText = text; }

    // The person the default handlers answer about.
    struct Person {
        QString psn_no = QStringLiteral("43010000000000012345");
        QString gend = QStringLiteral("1");
        QString age = QStringLiteral("46.5");
        // enrolments as (psn_insu_stas, insuplc_admdvs, emp_name, balc), in answer order
        QList<QStringList> enrolments = {{"2", "430199", QStringLiteral("旧单位"), "10.00"},
                                         {"1", "430102", QStringLiteral("长沙市芙蓉区卫生院"), "1523.75"}};
    };
    Person &defaultPerson() { return m_person; }
    // The name the 1101 handler does not know (the no-card dialog's untouched prompt).
    static constexpr const char *UnknownName = "人员姓名";

    void setHandler(const QString &infno, Handler h) { m_handlers[infno] = std::move(h); }
    void setScenario(Handler h) { m_scenario = std::move(h); }
    void addFault(const QString &infno, int nth, Fault f, const QString &member = QString(), int delayMs = 0);
    void setRedirectUrl(const QString &url) { m_redirectUrl = url; }
    void setTimeWindowMs(qint64 ms) { m_windowMs = ms; }
    void expectInsuplcAdmdvs(const QString &infno, const QString &value) { m_expectedArea[infno] = value; }
    void expectSignNo(const QString &signNo) { m_expectSignNo = true; m_signNo = signNo; }

    // ---- enquiries (FakeYiBaoGateway_RenYuan.cpp)
    // 1201, 5101 and 5102 answer two elements by default. `setEnquiryElements` makes 2001,
    // 5205, 5301, 5302, 1201, 5101 or 5102 answer `count` elements (0: an empty array). The
    // elements differ in every member the windows show: the first 2001, 5301 and 5102 element
    // has an end, the second none; 5205 and 5302 answer them out of time and rank order; the
    // second 5302 element's memo is `memoLength` characters long.
    void setEnquiryElements(const QString &infno, int count, int memoLength = 300);

    // ---- catalogue downloads and the dictionary
    // Serves catalogue `infno`: a 13xx request for version v answers a file query number whose
    // 9102 download is a zip of the lines whose version (TAB field `versionPos`) is above v
    // (`inclusive`: also equal), lowest versions first, about `batchSize` lines (a version is
    // never split), CR LF ended; an empty text when nothing is newer.
    void setCatalogue(const QString &infno, const QStringList &lines, int versionPos, int batchSize = 1000,
                      bool inclusive = false);
    // The versions each 13xx request asked for, in order.
    QStringList versionsAsked(const QString &infno) const { return m_versionsAsked.value(infno); }
    // Serves 1901 from entries (type, value, label, sort): one type, or all for an empty type.
    void setDictionary(const QList<QStringList> &entries);
    void refuseDictionaryType(const QString &type) { m_refusedTypes.insert(type); }
    QStringList dictionaryTypesAsked() const { return m_dictionaryTypesAsked; }
    // A zip archive holding `text` as its one entry.
    static QByteArray zipText(const QByteArray &text, const QString &entry);

    // ---- outpatient settlement (`enableSettlement` installs 2201-2208, 2601, 5203, 5204 and a
    // 5206 with totals of two insurance types; 5203 answers a cancelled settlement with
    // refd_setl_flag "1"). 2206 and 2207 are refused when their total is not
    // the visit's uploaded lines summed and rounded to cents.
    // As the platform does, by default: 2201 is refused for a person other than
    // `defaultPerson()` or with an insuplc_admdvs other than that of the person's enrolment in
    // status 1 of the insurance type; every later message of the visit (2202-2208, 5204) must
    // carry the visit's area; a second 2207 of a settled visit is refused; a 2601 is refused
    // unless it names the msgid of a standing settlement. The switches below play a platform
    // at fault; null key members of an answer are `addFault` with NullMember or NullText
    // (e.g. "output.setlinfo.setl_id").
    void acceptSecondSettlement(bool on = true) { m_acceptSecondSettlement = on; }
    void acceptAnyArea(bool on = true) { m_acceptAnyArea = on; }
    void acceptUnknownReversal(bool on = true) { m_acceptUnknownReversal = on; }
    struct Visit {
        QString mdtrt_id, psn_no, ipt_otp_no;
        QString area;         // the insuplc_admdvs of its 2201
        bool open = true;     // until 2202
        bool settled = false; // by a 2207
        QList<TYbJson> lines; // the 2204 fee lines, cleared by 2205
    };
    struct Settlement {
        QString setl_id, mdtrt_id, psn_no, msgid, insutype;
        Decimal total;
        Decimal fund, acct;     // as its 2207 answered them
        QDateTime setl_time;
        bool reversed = false;  // by a 2601 naming the msgid of its 2207
        bool cancelled = false; // by 2208
        QString cancel_setl_id; // the cancellation's own id
    };
    void enableSettlement();
    // Puts a visit and its settlement straight into the platform's record (a fixture of what
    // an earlier run settled): `s` settles `v`, which is open and settled.
    void addSettlement(Visit v, const Settlement &s);
    // The shares of a total the fund and the personal account pay (0.6 and 0.1 by default).
    void setSettlementShares(const Decimal &fund, const Decimal &acct);
    const QList<Visit> &visits() const { return m_visits; }
    const QList<Settlement> &settlements() const { return m_settlements; }
    QStringList reversalsAsked() const { return m_reversalsAsked; }
    int openVisits() const;          // registered, neither cancelled nor settled
    int standingSettlements() const; // neither reversed nor cancelled
    // ---- detail audit (FakeYiBaoGateway_ShenHe.cpp): 3101 and 3102 answer that many violations
    // (the 2nd with a null amount); 3103 is accepted.
    void enableAudit(int violations3101, int violations3102);
    // ---- the institution's code matchings (3301, 3302, 1317) and the online catalogue
    // queries (1304, 1312, 1318, 1319)
    // Keeps every matching a 3301 uploads (keyed by fixmedins_hilist_id, the last upload wins),
    // forgets one on 3302, and answers 1317 from them page by page (page_num, page_size),
    // filtered on the request's medins_list_codg, list_type, med_list_codg and vali_flag.
    void keepMatchings();
    // A 3301 that carries this item, or a 3302 of it, is refused whole (infcode -1).
    void refuseMatching(const QString &hilistId) { m_refusedMatchings.insert(hilistId); }
    void acceptMatching(const QString &hilistId) { m_refusedMatchings.remove(hilistId); }
    // The matchings as uploaded ("data" elements of 3301, with "vali_flag" added), in item order.
    QList<TYbJson> matchings() const;
    // Puts a matching straight into the platform's record (a 1317 fixture).
    void addMatching(const TYbJson &item);
    // Answers `infno` (1304, 1312, 1318 or 1319) with the page of `rows` its page_num and
    // page_size ask for; "data" is null when `rows` is empty.
    void setQueryRows(const QString &infno, const QList<TYbJson> &rows);

    // ---- trace codes the platform holds (FakeYiBaoGateway_ZhuiSuMa.cpp): 3512 or 3513 answers
    // the `rows` (output elements) that match every non-empty condition of the request.
    void setTraceCodes(const QString &infno, const QList<TYbJson> &rows);
    // 3512 and 3513 answer from the active reports `keepInventory` holds: one element per real
    // trace code of a receipt's stock change (3512) or of a sale (3513).
    void answerTraceCodesFromReports();

    // ---- inventory reports (FakeYiBaoGateway_KuCun.cpp)
    // `keepInventory` keeps every accepted 3501-3505 under its batch number and data type
    // ("1" 3501, "2" 3502, "3" 3503 and 3504, "4" 3505); a 3507 takes back every active report
    // under its batch number and type and is refused when there is none. It also makes 3512
    // and 3513 answer from what it keeps (answerTraceCodesFromReports).
    struct InventoryReport {
        QString infno, fixmedins_bchno, inv_data_type, msgid;
        TYbJson info;            // the "invinfo"/"purcinfo"/"selinfo" object as sent
        bool withdrawn = false;
    };
    // `refuseInventory` refuses the next `count` requests of a transaction ("3507:2": of the
    // 3507s naming data type "2").
    void keepInventory();
    void refuseInventory(const QString &infno, int count = 1) { m_inventoryRefusals[infno] += count; }
    const QList<InventoryReport> &inventoryReports() const { return m_inventory; } // all, in order received
    QList<InventoryReport> activeInventory(const QString &infno = QString()) const;

    const QList<Call> &journal() const { return m_journal; }
    QList<Call> callsOf(const QString &infno) const;
    QStringList violations() const;
    int connectionCount() const { return m_connections; }
    int handledCount() const { return m_handled; } // handler runs (effects), dropped ones included

    // The fake's own computation of the gateway signature (OpenSSL HMAC-SHA1, Base64).
    static QString signature(const QString &ak, const QString &sk, const QString &infno, const QString &version,
                             const QString &timestamp);

private:
    struct FaultRule {
        QString infno;
        int nth;
        Fault fault;
        QString member;
        int delayMs;
    };
    struct Conn;
    void onConnection();
    void onData(QSslSocket *s);
    void serve(QSslSocket *s, Call call);
    void check(Call &call);
    static void send(QSslSocket *s, int status, const QByteArray &reason, const QByteArray &body,
                     const QByteArray &contentType, const QByteArray &extraHeaders = QByteArray());

    QString m_ak, m_sk, m_host;
    std::unique_ptr<QSslServer> m_server;
    std::unique_ptr<TestTls> m_tls;
    void installDefaultHandlers();
    void installEnquiryHandlers();
    QHash<QString, Handler> m_handlers;
    QString m_currentSignNo;
    QString m_signTimeText;
    int m_signCount = 0;
    Person m_person;
    Handler m_scenario;
    QList<FaultRule> m_faults;
    QString m_redirectUrl;
    qint64 m_windowMs = 5 * 60 * 1000;
    QHash<QString, QString> m_expectedArea;
    bool m_expectSignNo = false;
    QString m_signNo;
    QList<Call> m_journal;
    QHash<QString, int> m_counts;
    QSet<QString> m_msgids;
    QHash<QSslSocket *, QByteArray> m_buffers;
    struct Catalogue {
        QStringList lines;
        int versionPos = 1;
        int batchSize = 1000;
        bool inclusive = false;
    };
    QHash<QString, Catalogue> m_catalogues;
    QHash<QString, QByteArray> m_files;
    QHash<QString, QStringList> m_versionsAsked;
    int m_fileCount = 0;
    QList<QStringList> m_dictionary;
    QSet<QString> m_refusedTypes;
    QStringList m_dictionaryTypesAsked;
    Visit *visit(const QString &mdtrt_id);
    TYbJson setlInfo(const Visit &v, const Decimal &total, const QString &insutype, const QString &setl_id) const;
    QList<Visit> m_visits;
    QList<Settlement> m_settlements;
    QStringList m_reversalsAsked;
    bool m_acceptSecondSettlement = false;
    bool m_acceptAnyArea = false;
    bool m_acceptUnknownReversal = false;
    // The refusal of a visit message whose area is not the visit's (empty: none).
    QString areaRefusal(const Call &c, const Visit &v) const;
    Decimal m_fundShare = Decimal::of("0.6");
    Decimal m_acctShare = Decimal::of("0.1");
    QMap<QString, TYbJson> m_matchings;
    QSet<QString> m_refusedMatchings;
    QHash<QString, QList<TYbJson>> m_queryRows;
    QList<InventoryReport> m_inventory;
    QHash<QString, int> m_inventoryRefusals;
    int m_connections = 0;
    int m_handled = 0;
};

} // namespace testsupport
