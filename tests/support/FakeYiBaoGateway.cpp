/*
 * Runs a local HTTPS server that plays the medical insurance platform for client tests.
 * onConnection takes in sockets, onData gathers a whole request, check notes protocol violations
 * in the Call, and serve journals it, chooses answer and fault and passes the bytes to send. A
 * violation does not refuse the request; tests read it afterwards from the journal. The current
 * sign-in number ties the parts together: presetSignIn sets it, successful 9001 and 9002 answers
 * change it, and check holds later requests against it. The work is driven by Qt signals, so the
 * event loop of the object's thread has to run while a client waits.
 */
#include "FakeYiBaoGateway.h"

#include "TestDatabase.h"
#include "TestTls.h"
#include "core/UIniCfgDataModule.h"
#include "data/UMainDataModule.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QSet>
#include <QSslConfiguration>
#include <QSslServer>
#include <QSslSocket>
#include <QPointer>
#include <QTimer>

#include <openssl/evp.h>
#include <openssl/hmac.h>

namespace testsupport {

namespace {

// check compares these by position and exact spelling, so both the order and the differing endings
// of mdtrtarea_admvs and insuplc_admdvs matter. The 17 names are followed by "input" as member 18.
const QStringList kHeadMembers = {
    "infno", "msgid", "mdtrtarea_admvs", "insuplc_admdvs", "recer_sys_code", "dev_no", "dev_safe_info", "cainfo",
    "signtype", "infver", "opter_type", "opter", "opter_name", "inf_time", "fixmedins_code", "fixmedins_name",
    "sign_no"};
// The order is the one check demands of the request. Other headers may stand in between, but the
// names must match in case.
const QList<QByteArray> kGatewayHeaders = {"_api_name", "_api_version", "_api_timestamp", "_api_access_key",
                                           "_api_signature"};

// Test institution used by `configure`.
const char *kCode = "H43010500001";
const char *kArea = "430105";

} // namespace

// A missing member gives a null string, so a caller testing isEmpty() cannot tell it from an empty
// one.
QString FakeYiBaoGateway::Call::head(const char *member) const
{
    const TYbJson *v = request.find(QString::fromLatin1(member));
    return v ? v->textForm() : QString();
}

FakeYiBaoGateway::FakeYiBaoGateway(const QString &ak, const QString &sk, const QString &host, const QString &certHost)
    : m_ak(ak), m_sk(sk), m_host(host)
{
    // certHost replaces the default names instead of adding to them. A test can thus present a
    // certificate that does not fit the address being connected to and see whether the client
    // refuses it.
    const QString san = certHost.isEmpty() ? QStringLiteral("IP:%1,DNS:localhost").arg(host)
                                           : QStringLiteral("DNS:%1").arg(certHost);
    m_tls = std::make_unique<TestTls>(san, QStringLiteral("gateway"));
    m_server = std::make_unique<QSslServer>();
    m_server->setSslConfiguration(m_tls->serverConfiguration());
    // Handlers and the connection signal are in place before listen(), so the first request
    // already finds them.
    installDefaultHandlers();
    connect(m_server.get(), &QSslServer::pendingConnectionAvailable, this, &FakeYiBaoGateway::onConnection);
    // Port 0 asks the system for a free port, which lets several gateways run side by side.
    // Success is not reported here; isListening() tells.
    m_server->listen(QHostAddress(host), 0);
}

FakeYiBaoGateway::~FakeYiBaoGateway() = default;

bool FakeYiBaoGateway::isListening() const
{
    return m_server && m_server->isListening();
}

quint16 FakeYiBaoGateway::port() const
{
    return m_server ? m_server->serverPort() : 0;
}

QString FakeYiBaoGateway::baseUrl() const
{
    // Contains the port the system chose, so it is of use only while the server listens. The
    // client is expected to add the infno as the last path segment, where onData looks for it.
    return QStringLiteral("https://%1:%2/hsa/gw").arg(m_host).arg(port());
}

QString FakeYiBaoGateway::caFile() const
{
    return m_tls->caFile();
}

void FakeYiBaoGateway::close()
{
    m_server->close();
}

// Sets the sign-in on both sides, in the client's database and in m_currentSignNo, because check
// compares the two. An empty number clears both, after which business requests are noted as sent
// without sign-in until a 9001 succeeds. An invalid signTime is replaced by the current time.
void FakeYiBaoGateway::presetSignIn(TMyDataModule &dm, const QString &signNo, const QDateTime &signTime)
{
    if (signNo.isEmpty())
        dm.FDConnection_MainFireBird().execute(
            QStringLiteral("UPDATE G_AC01_A2 SET YBJK_LAST_SIGN_NO = NULL, YBJK_LAST_SIGN_TIME = NULL"));
    else
        dm.FDConnection_MainFireBird().execute(
            QStringLiteral("UPDATE G_AC01_A2 SET YBJK_LAST_SIGN_NO = :N, YBJK_LAST_SIGN_TIME = :T"),
            {{"N", signNo}, {"T", signTime.isValid() ? signTime : QDateTime::currentDateTime()}});
    m_currentSignNo = signNo;
}

void FakeYiBaoGateway::configure(TMyDataModule &dm, TIniCfgDataModule &ini)
{
    // Needs the listening port, so that the preset number differs between gateways running at the
    // same time. baseUrl() below depends on it too.
    presetSignIn(dm, QStringLiteral("SN-PRESET-") + QString::number(port()));
    dm.FDConnection_MainFireBird().execute(
        QStringLiteral("UPDATE G_AC01_A2 SET YBJK_JIGOUBIANMA = :C, YBJK_JIEKOUDIZHI = :U, "
                       "YBJK_DINGDIANJIGOUMINGCHENG = :N, YBJK_JIUYIDIYIBAOQUHUA = :A, "
                       "YBJK_JIESHOUFANGXITONGDAIMA = 'HSA', YBJK_JIEKOUBANBENHAO = 'V1.0', "
                       "YBJK_YIBAOJINGBANRENBIANHAO = 'OP001', YBJK_YIBAOJINGBANRENXINGMING = :O, "
                       "YBJK_SM2_VALID = FALSE"),
        {{"C", QString::fromLatin1(kCode)},
         {"U", baseUrl()},
         {"N", QStringLiteral("青禾中医门诊部")},
         {"A", QString::fromLatin1(kArea)},
         {"O", QStringLiteral("张经办")}});
    // Key, secret and version are the very values check compares with, so a client that reads them
    // produces matching headers. The CA file belongs to the certificate made in the constructor.
    ini.WriteParamEntryString(50010, m_ak);
    ini.WriteParamEntryString(50011, m_sk);
    ini.WriteParamEntryString(50012, QString::fromLatin1(DefaultVersion));
    ini.WriteParamEntryString(50017, m_tls->caFile());
}

// nth counts the calls of one infno from 1, and 0 matches whichever call comes. member is a dotted
// path used by the member faults, delayMs is read only for Delay.
void FakeYiBaoGateway::addFault(const QString &infno, int nth, Fault f, const QString &member, int delayMs)
{
    m_faults.append({infno, nth, f, member, delayMs});
}

QList<FakeYiBaoGateway::Call> FakeYiBaoGateway::callsOf(const QString &infno) const
{
    QList<Call> out;
    for (const Call &c : m_journal)
        if (c.infno == infno)
            out.append(c);
    return out;
}

// Flattens the journal in order of arrival into lines such as "1101#2: ...", meaning the second
// call of 1101. A call with several violations gives several lines.
QStringList FakeYiBaoGateway::violations() const
{
    QStringList out;
    for (const Call &c : m_journal)
        for (const QString &v : c.violations)
            out.append(c.infno + u'#' + QString::number(c.nth) + QStringLiteral(": ") + v);
    return out;
}

QString FakeYiBaoGateway::signature(const QString &ak, const QString &sk, const QString &infno,
                                    const QString &version, const QString &timestamp)
{
    // The parameters are joined in alphabetical order of their names, which differs from the
    // header order in kGatewayHeaders, and the values go in without URL encoding. Changing either
    // changes the signature.
    const QByteArray text = ("_api_access_key=" + ak + "&_api_name=" + infno + "&_api_timestamp=" + timestamp
                             + "&_api_version=" + version)
                                .toUtf8();
    const QByteArray key = sk.toUtf8();
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    HMAC(EVP_sha1(), key.constData(), key.size(), reinterpret_cast<const unsigned char *>(text.constData()),
         size_t(text.size()), mac, &len);
    // HMAC-SHA1 fills 20 bytes of the larger buffer, so just len bytes are encoded, giving 28
    // Base64 characters.
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(mac), int(len)).toBase64());
}

void FakeYiBaoGateway::onConnection()
{
    // One signal can stand for several waiting connections, hence the loop until none is left.
    while (QTcpSocket *t = m_server->nextPendingConnection()) {
        auto *s = qobject_cast<QSslSocket *>(t);
        ++m_connections;
        s->setParent(this);
        connect(s, &QSslSocket::readyRead, this, [this, s] { onData(s); });
        // Deferred, because the signal may be emitted while one of the socket's own functions is
        // still running.
        connect(s, &QSslSocket::disconnected, s, &QObject::deleteLater);
        // The buffers are keyed by socket address. Without this a later socket allocated at the
        // same address would inherit leftover bytes.
        connect(s, &QObject::destroyed, this, [this, s] { m_buffers.remove(s); });
        // Bytes that came in before readyRead was connected raise no further signal, so they are
        // fetched here.
        if (s->bytesAvailable())
            onData(s);
    }
}

// Runs for each piece that arrives and returns early until headers and body are complete; the
// pieces collect in m_buffers meanwhile.
void FakeYiBaoGateway::onData(QSslSocket *s)
{
    QByteArray &buf = m_buffers[s];
    buf += s->readAll();
    const int end = buf.indexOf("\r\n\r\n");
    if (end < 0)
        return;
    // Splitting at the line feed leaves a carriage return on the lines, which trimmed() removes.
    const QList<QByteArray> lines = buf.left(end).split('\n');
    Call call;
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    call.path = QString::fromUtf8(requestLine.value(1));
    qint64 length = 0;
    for (int i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const int colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = line.left(colon).trimmed();
        const QByteArray value = line.mid(colon + 1).trimmed();
        call.headers.append({name, value});
        // This name is matched without regard to case, unlike the gateway's own headers in check.
        // A request without it counts as having an empty body.
        if (name.compare("content-length", Qt::CaseInsensitive) == 0)
            length = value.toLongLong();
    }
    // The 4 is the blank line's "\r\n\r\n". With the header end at 200 and a length of 50, the
    // request is complete at 254 bytes.
    if (buf.size() < end + 4 + length)
        return;
    call.body = buf.mid(end + 4, int(length));
    // Also drops whatever follows the body: a connection serves one request, in line with the
    // "Connection: close" that send answers.
    buf.clear();
    if (requestLine.value(0) != "POST")
        call.violations.append(QStringLiteral("不是POST: %1").arg(QString::fromUtf8(requestLine.value(0))));
    // "/hsa/gw/1101" gives "1101". This value from the address, not the one in the body, selects
    // the handler, the count and the faults.
    call.infno = call.path.section(u'/', -1);
    call.nth = ++m_counts[call.infno];
    // Has to come before serve, which copies the call with its violations into the journal and may
    // change the sign-in number this request is judged by.
    check(call);
    serve(s, std::move(call));
}

void FakeYiBaoGateway::check(Call &call)
{
    QStringList &v = call.violations;
    // headers: present, in order, with the right values and a matching signature
    QHash<QByteArray, QByteArray> values;
    // Holds the index of each expected header in the request, or -1 when it is missing.
    QList<int> positions;
    for (const QByteArray &h : kGatewayHeaders) {
        int pos = -1;
        for (int i = 0; i < call.headers.size(); ++i)
            if (call.headers[i].first == h) {
                pos = i;
                values[h] = call.headers[i].second;
                break;
            }
        if (pos < 0)
            v.append(QStringLiteral("缺少请求头 %1").arg(QString::fromLatin1(h)));
        positions.append(pos);
    }
    // Neighbours are compared only if both are present, so a missing header is not reported a
    // second time as wrong order.
    for (int i = 1; i < positions.size(); ++i)
        if (positions[i] >= 0 && positions[i - 1] >= 0 && positions[i] < positions[i - 1])
            v.append(QStringLiteral("请求头顺序错误"));
    const QString name = QString::fromUtf8(values.value("_api_name"));
    const QString version = QString::fromUtf8(values.value("_api_version"));
    const QString ts = QString::fromUtf8(values.value("_api_timestamp"));
    const QString ak = QString::fromUtf8(values.value("_api_access_key"));
    if (name != call.infno)
        v.append(QStringLiteral("_api_name %1 与地址 %2 不符").arg(name, call.infno));
    if (version != QString::fromLatin1(DefaultVersion))
        v.append(QStringLiteral("_api_version 错误: %1").arg(version));
    if (ak != m_ak)
        v.append(QStringLiteral("_api_access_key 错误"));
    bool tsOk = false;
    const qint64 ms = ts.toLongLong(&tsOk);
    // The length test catches a time given in seconds, which has 10 digits at present. The window
    // below applies to clocks running ahead as well as behind.
    if (ts.size() != 13 || !tsOk)
        v.append(QStringLiteral("_api_timestamp 不是13位毫秒时间: %1").arg(ts));
    else if (qAbs(QDateTime::currentMSecsSinceEpoch() - ms) > m_windowMs)
        v.append(QStringLiteral("_api_timestamp 超出时间窗口"));
    // Recomputed from the received name, version and timestamp but with the gateway's own key and
    // secret. A wrong name that was signed consistently is therefore reported above and not here.
    if (QString::fromUtf8(values.value("_api_signature")) != signature(m_ak, m_sk, name, version, ts))
        v.append(QStringLiteral("_api_signature 签名不符"));
    // envelope
    QJsonParseError jerr;
    // Parsed only for Qt's syntax verdict. The result is dropped because QJsonObject sorts its
    // keys, while the order checks below need the members as sent, which TYbJson supplies.
    QJsonDocument::fromJson(call.body, &jerr);
    if (jerr.error != QJsonParseError::NoError)
        v.append(QStringLiteral("请求不是有效的JSON: %1").arg(jerr.errorString()));
    const auto req = TYbJson::parse(QString::fromUtf8(call.body));
    if (!req || !req->isObject()) {
        v.append(QStringLiteral("请求不是JSON对象"));
        // Without an object there are no members to check, so the msgid is not recorded and
        // call.request stays unset.
        return;
    }
    call.request = *req;
    const auto &members = req->members();
    for (int i = 0; i < kHeadMembers.size(); ++i) {
        if (i >= members.size() || members[i].first != kHeadMembers[i]) {
            v.append(QStringLiteral("报文头第%1个成员应为 %2").arg(i + 1).arg(kHeadMembers[i]));
            // Stops at the first mismatch, since one missing member shifts those after it and
            // would report them too.
            break;
        }
        if (!members[i].second.isString())
            v.append(QStringLiteral("报文头成员 %1 不是字符串").arg(kHeadMembers[i]));
    }
    if (members.size() < 18 || members[17].first != QLatin1String("input"))
        v.append(QStringLiteral("第18个成员不是 input"));
    const QString infno = call.head("infno");
    if (infno != call.infno)
        v.append(QStringLiteral("报文 infno %1 与地址不符").arg(infno));
    const QString msgid = call.head("msgid");
    if (msgid.isEmpty() || m_msgids.contains(msgid))
        v.append(QStringLiteral("msgid 为空或重复: %1").arg(msgid));
    // Recorded after the test, or a new msgid would look repeated. The set is shared by the
    // infnos, so resending a message unchanged is noted.
    m_msgids.insert(msgid);
    if (m_expectedArea.contains(call.infno) && call.head("insuplc_admdvs") != m_expectedArea.value(call.infno))
        v.append(QStringLiteral("insuplc_admdvs 应为 %1，实为 %2")
                     .arg(m_expectedArea.value(call.infno), call.head("insuplc_admdvs")));
    // With m_expectSignNo set, the fixed number m_signNo is demanded of every call, 9001 included.
    // Otherwise the block below follows the tracked number.
    if (m_expectSignNo && call.head("sign_no") != m_signNo)
        v.append(QStringLiteral("sign_no 应为 %1，实为 %2").arg(m_signNo, call.head("sign_no")));
    // the platform takes business only under the day's sign-in (9001 itself carries the old one)
    if (!m_expectSignNo && call.infno != QLatin1String("9001")) {
        if (m_currentSignNo.isEmpty())
            v.append(QStringLiteral("未签到就发送了交易 %1").arg(call.infno));
        else if (call.head("sign_no") != m_currentSignNo)
            v.append(QStringLiteral("sign_no 应为 %1，实为 %2").arg(m_currentSignNo, call.head("sign_no")));
    }
}

void FakeYiBaoGateway::send(QSslSocket *s, int status, const QByteArray &reason, const QByteArray &body,
                            const QByteArray &contentType, const QByteArray &extraHeaders)
{
    // extraHeaders must bring its own line end, because the blank line follows directly. The
    // length counts bytes, as body is already encoded.
    QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\nContent-Type: " + contentType
        + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n" + extraHeaders
        + "\r\n" + body;
    s->write(out);
    s->flush();
    // Lets pending bytes go out before closing, unlike the abort() used for the dropping faults.
    s->disconnectFromHost();
}

namespace {

// Applies a member fault on the answer object.
void alterMember(TYbJson &answer, FakeYiBaoGateway::Fault f, const QString &path)
{
    // The path starts at the answer's outermost object and uses numbers for array positions:
    // "output.insuinfo.0.balc" reaches the balance of the first enrolment. A path that leads
    // nowhere on the way leaves the answer unaltered.
    QStringList parts = path.split(u'.');
    std::function<void(TYbJson &, int)> walk = [&](TYbJson &node, int i) {
        const QString &p = parts[i];
        const bool last = i == parts.size() - 1;
        if (node.isArray()) {
            QList<TYbJson> els = node.elements();
            const int idx = p.toInt();
            if (idx < 0 || idx >= els.size())
                return;
            if (!last)
                walk(els[idx], i + 1);
            // The change was made in the copied list, so the array is rebuilt from it. A path
            // ending in an index only rebuilds the same elements.
            node = TYbJson::array();
            for (const TYbJson &e : els)
                node.append(e);
            return;
        }
        if (last) {
            switch (f) {
            case FakeYiBaoGateway::Fault::RemoveMember: node.remove(p); break;
            case FakeYiBaoGateway::Fault::NullMember: node.set(p, TYbJson::null()); break;
            // The four letters as a string, as opposed to the JSON null of the case above.
            case FakeYiBaoGateway::Fault::NullText: node.set(p, TYbJson::string(QStringLiteral("NULL"))); break;
            default: node.set(p, TYbJson::boolean(true)); break;
            }
            return;
        }
        // A missing member in the middle of the path ends the walk without creating it.
        if (TYbJson *child = node.find(p))
            walk(*child, i + 1);
    };
    walk(answer, 0);
}

} // namespace

void FakeYiBaoGateway::serve(QSslSocket *s, Call call)
{
    const FaultRule *rule = nullptr;
    // No break, so among matching rules the last one added wins; a test can put a special case
    // after a general rule.
    for (const FaultRule &r : m_faults)
        if (r.infno == call.infno && (r.nth == 0 || r.nth == call.nth))
            rule = &r;
    // Delay is merely a filler when no rule matched, which is why the tests below ask for faulty
    // as well.
    const Fault fault = rule ? rule->fault : Fault::Delay;
    const bool faulty = rule != nullptr;
    // Journaled ahead of the drop faults, so a test still finds the requests whose connection was
    // cut.
    m_journal.append(call);
    // The request is lost before a handler runs, so nothing on the platform side has happened and
    // m_handled does not count it.
    if (faulty && fault == Fault::DropBefore) {
        s->abort();
        return;
    }
    Answer a;
    ++m_handled;
    // A handler for the infno goes first, then the scenario, then a refusal. The defaults
    // installed by the constructor thus take precedence over a scenario for their infnos.
    if (const auto h = m_handlers.value(call.infno))
        a = h(call);
    else if (m_scenario)
        a = m_scenario(call);
    else {
        a.infcode = -1;
        a.err_msg = QStringLiteral("模拟网关未处理交易 %1").arg(call.infno);
    }
    // The handler has run and its effects stay, but the client gets no answer and cannot tell
    // whether the business was done. m_currentSignNo is left as it was.
    if (faulty && fault == Fault::DropAfter) {
        s->abort();
        return;
    }
    // Comes before the sign-in bookkeeping, so a 9001 or 9002 turned into a refusal does not
    // change the current number.
    if (faulty && fault == Fault::InfcodeMinusOne) {
        a.infcode = -1;
        a.err_msg = QStringLiteral("模拟的医保平台错误");
    }
    // The number is read from the answer, so a test's own 9001 handler keeps check in step as
    // well. It is taken before the member faults are applied, so damage to the client's copy does
    // not alter what the gateway expects.
    if (a.infcode == 0 && call.infno == QLatin1String("9001")) {
        const TYbJson *out = a.output.find(QStringLiteral("signinoutb"));
        const TYbJson *no = out ? out->find(QStringLiteral("sign_no")) : nullptr;
        if (no)
            m_currentSignNo = no->textForm();
    } else if (a.infcode == 0 && call.infno == QLatin1String("9002"))
        m_currentSignNo.clear();
    QByteArray body;
    QByteArray type = "application/json;charset=UTF-8";
    int status = 200;
    QByteArray reason = "OK";
    QByteArray extra;
    // A file goes out without the JSON envelope, so the member faults have nothing to act on.
    if (a.isFile) {
        body = a.file;
        type = "application/octet-stream";
    } else {
        const QDateTime now = QDateTime::currentDateTime();
        TYbJson ans = TYbJson::object();
        ans.add(QStringLiteral("infcode"), TYbJson::integer(a.infcode));
        // Six fixed digits and a 17-digit time down to the millisecond, 23 characters together.
        ans.add(QStringLiteral("inf_refmsgid"), QStringLiteral("430000") + now.toString("yyyyMMddHHmmsszzz"));
        ans.add(QStringLiteral("refmsg_time"), now.toString("yyyyMMddHHmmsszzz"));
        ans.add(QStringLiteral("respond_time"), now.toString("yyyyMMddHHmmsszzz"));
        ans.add(QStringLiteral("err_msg"), a.err_msg);
        // a refusal with nothing to say carries no output, as the platform's do
        if (a.infcode == 0 || a.output.size() > 0)
            ans.add(QStringLiteral("output"), a.output);
        // Applied to the finished envelope, so infcode and err_msg can be damaged as well as
        // members of output.
        if (faulty && (fault == Fault::RemoveMember || fault == Fault::NullMember || fault == Fault::NullText
                       || fault == Fault::Mistype))
            alterMember(ans, fault, rule->member);
        body = ans.toUtf8();
    }
    // These faults replace the transport part after the handler has done its work. NonJson and
    // JsonArray keep status 200, so a client can notice them only by the content; Redirect keeps
    // the prepared body and adds the target.
    if (faulty) {
        switch (fault) {
        case Fault::Http500:
            status = 500;
            reason = "Internal Server Error";
            body = "Internal Server Error";
            type = "text/plain";
            break;
        case Fault::NonJson:
            body = "<html><body>网关维护中</body></html>";
            type = "text/html";
            break;
        case Fault::JsonArray: body = "[{\"infcode\":0}]"; break;
        case Fault::Redirect:
            status = 302;
            reason = "Found";
            extra = "Location: " + m_redirectUrl.toUtf8() + "\r\n";
            break;
        default: break;
        }
    }
    if (faulty && fault == Fault::Delay) {
        // The client may hang up during the delay and the socket be deleted; the QPointer then
        // turns null and nothing is sent. The handler has already run, so only the answer is late.
        QPointer<QSslSocket> ps(s);
        QTimer::singleShot(rule->delayMs, this, [ps, status, reason, body, type, extra] {
            if (ps)
                send(ps, status, reason, body, type, extra);
        });
        return;
    }
    send(s, status, reason, body, type, extra);
}

namespace {

// Gives an empty object when input or data is missing, which lets the handlers read fields without
// testing for null.
TYbJson dataOf(const FakeYiBaoGateway::Call &c)
{
    const TYbJson *in = c.input();
    const TYbJson *data = in ? in->find(QStringLiteral("data")) : nullptr;
    return data ? *data : TYbJson::object();
}

QString member(const TYbJson &o, const char *name)
{
    const TYbJson *v = o.find(QString::fromLatin1(name));
    return v ? v->textForm() : QString();
}

TYbJson listOf(const TYbJson &item)
{
    TYbJson list = TYbJson::array();
    list.append(item);
    return list;
}

} // namespace

// Called from the constructor. The answers echo fields of the request where a client may compare
// them and are fixed otherwise, so tests can expect exact values.
void FakeYiBaoGateway::installDefaultHandlers()
{
    setHandler("9001", [this](const Call &) {
        Answer a;
        TYbJson out = TYbJson::object();
        // A text set by the test takes the place of the clock, for instance to sign in on another
        // day.
        out.add("sign_time", m_signTimeText.isEmpty()
                                 ? QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                                 : m_signTimeText);
        // The first sign-in on port 40001 gives "SN40001-1", the next "SN40001-2". The number
        // becomes current in serve, once the answer stands as a success.
        out.add("sign_no", QStringLiteral("SN%1-%2").arg(port()).arg(++m_signCount));
        a.output.add("signinoutb", out);
        return a;
    });
    setHandler("9002", [this](const Call &c) {
        Answer a;
        const TYbJson *in = c.input();
        const TYbJson *out = in ? in->find(QStringLiteral("signOut")) : nullptr;
        // The last condition matters when nobody is signed in: an empty sign_no would otherwise
        // equal the empty current number and the sign-out would succeed.
        if (!out || member(*out, "sign_no") != m_currentSignNo || m_currentSignNo.isEmpty()) {
            a.infcode = -1;
            a.err_msg = QStringLiteral("签退的签到编号不是当前签到编号");
            return a;
        }
        TYbJson o = TYbJson::object();
        o.add("sign_time", QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        a.output.add("signoutoutb", o);
        return a;
    });
    setHandler("1101", [this](const Call &c) {
        Answer a;
        const TYbJson d = dataOf(c);
        const QString name = member(d, "psn_name");
        // Two ways to an unknown person: the reserved name, or a request without mdtrt_cert_no.
        // Other requests get m_person, whatever number they carry.
        if (name == QString::fromUtf8(UnknownName) || member(d, "mdtrt_cert_no").isEmpty()) {
            a.infcode = -1;
            a.err_msg = QStringLiteral("未查询到人员参保信息");
            return a;
        }
        const Person &p = m_person;
        TYbJson base = TYbJson::object();
        // certno and name come back as sent, with 张三 for a blank name, while psn_no, gend and age
        // are those of m_person.
        base.add("psn_no", p.psn_no)
            .add("psn_cert_type", "01")
            .add("certno", member(d, "certno"))
            .add("psn_name", name.isEmpty() ? QStringLiteral("张三") : name)
            .add("gend", p.gend)
            .add("naty", "01")
            .add("brdy", "1980-05-06")
            .add("age", TYbJson::numberText(p.age))
            .add("exp_content", "");
        TYbJson insu = TYbJson::array();
        // An entry lists status, area, employer and balance in this order. value() yields an empty
        // text for a part left out, and no entries at all give an empty insuinfo in a successful
        // answer.
        for (const QStringList &e : p.enrolments) {
            TYbJson i = TYbJson::object();
            i.add("balc", TYbJson::numberText(e.value(3)))
                .add("insutype", "310")
                .add("psn_type", "11")
                .add("psn_insu_stas", e.value(0))
                .add("psn_insu_date", "2015-01-01")
                .add("cvlserv_flag", "0")
                .add("paus_insu_date", TYbJson::null())
                .add("insuplc_admdvs", e.value(1))
                .add("emp_name", e.value(2));
            insu.append(i);
        }
        a.output.add("baseinfo", base);
        a.output.add("insuinfo", insu);
        return a;
    });
    // The person number is echoed and enddate is a JSON null, so the client's handling of an open
    // end is exercised by default.
    setHandler("2001", [](const Call &c) {
        Answer a;
        TYbJson i = TYbJson::object();
        i.add("psn_no", member(dataOf(c), "psn_no"))
            .add("trt_chk_type", "01")
            .add("fund_pay_type", "310100")
            .add("trt_enjymnt_flag", "1")
            .add("begndate", "2026-01-01 00:00:00")
            .add("enddate", TYbJson::null())
            .add("trt_chk_rslt", QStringLiteral("正常享受"))
            .add("exp_content", "");
        a.output.add("trtinfo", listOf(i));
        return a;
    });
    setHandler("5205", [](const Call &c) {
        Answer a;
        TYbJson i = TYbJson::object();
        i.add("feedetl_sn", "F001").add("rx_drord_no", "RX1").add("fixmedins_code", "H43010500001")
            .add("fixmedins_name", QStringLiteral("青禾中医门诊部")).add("psn_no", member(dataOf(c), "psn_no"))
            .add("med_type", "14").add("fee_ocur_time", "2026-11-02 10:20:30").add("cnt", TYbJson::numberText("2"))
            .add("pric", TYbJson::numberText("12.5"));
        // These members carry their own name in capitals, "spec" giving "SPEC", so a client that
        // mixes up two fields shows it in the test.
        for (const char *m : {"chrgitm_lv", "hilist_code", "hilist_name", "list_type", "med_list_codg",
                              "medins_list_codg", "medins_list_name", "med_chrgitm_type", "prodname", "spec",
                              "dosform_name", "lmt_used_flag", "hosp_prep_flag", "hosp_appr_flag", "tcmdrug_used_way",
                              "prodplac_type", "bas_medn_flag", "hi_nego_drug_flag", "chld_medc_flag", "etip_flag",
                              "etip_hosp_code", "dscg_tkdrug_flag", "list_sp_item_flag", "matn_fee_flag"})
            i.add(QString::fromLatin1(m), QString::fromLatin1(m).toUpper());
        a.output.add("feedetail", listOf(i));
        return a;
    });
    setHandler("5206", [](const Call &c) {
        Answer a;
        TYbJson i = TYbJson::object();
        // cum_ym repeats the month asked for, whereas year stays fixed and does not follow it.
        i.add("insutype", "310").add("year", "2026").add("cum_ym", member(dataOf(c), "cum_ym"))
            .add("cum_type_code", "F0000").add("cum", TYbJson::numberText("1234.56"));
        a.output.add("cuminfo", listOf(i));
        return a;
    });
    setHandler("5301", [](const Call &) {
        Answer a;
        TYbJson i = TYbJson::object();
        i.add("opsp_dise_code", "M03900").add("opsp_dise_name", QStringLiteral("高血压"))
            .add("begndate", "2025-01-01").add("enddate", TYbJson::null());
        // The list is named feedetail as in 5205, though its items have different members.
        a.output.add("feedetail", listOf(i));
        return a;
    });
    setHandler("5302", [](const Call &) {
        Answer a;
        // A null where a list might be expected, so the client has to read it as no entries.
        a.output.add("psnfixmedin", TYbJson::null());
        return a;
    });
    installEnquiryHandlers();
}

} // namespace testsupport
