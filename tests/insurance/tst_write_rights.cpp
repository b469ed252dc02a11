// The table of write operations and their rights holds for the code: every write operation of
// data/, insurance/ and tools/ is listed (found by reading their sources), and every right the
// table names is checked by the operation itself: without it the operation refuses with the
// right's text before it touches the database, with it the right is no reason to refuse.
#include "data/UMainDataModule.h"
#include "data/UMainDataModule_BeiFen.h"
#include "data/UMainDataModule_KuCunPanDian.h"
#include "data/UMainDataModule_Rules.h"
#include "data/UMainDataModule_SaoMaFaYao.h"
#include "data/UMainDataModule_ShouFeiCunPan.h"
#include "data/UMainDataModule_WuPinChuKuDengJi.h"
#include "data/UMainDataModule_YiBaoFuMa.h"
#include "data/UMainDataModule_YiBaoJinXiaoCun.h"
#include "data/UMainDataModule_YiBaoPeiZhi.h"
#include "data/UWriteRights.h"
#include "core/UMessageBoxRecorder.h"
#include "data/UMainDataModule_Records_Catalogue.h"
#include "data/UMainDataModule_Records_Charging.h"
#include "data/UMainDataModule_Records_Clinical.h"
#include "data/UMainDataModule_Records_GongWeiBaoGao.h"
#include "data/UMainDataModule_Records_Registers.h"
#include "data/UMainDataModule_Records_Stock.h"
#include "insurance/UYiBaoDuiZhangShuJu.h"
#include "insurance/UYiBaoJieSuanDanWeiHu.h"
#include "insurance/UYiBaoMuLuXiaZai.h"
#include "insurance/gateway/UYBJK_HuNan.h"
#include "insurance/gateway/UYBJK_HuNan_DuiZhang.h"
#include "tests/support/GatewayFixture.h"
#include "tests/support/SignedIn.h"
#include "tools/UHouTaiShuJuGuanHuFrm.h"

#include <QBuffer>
#include <QDirIterator>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryFile>
#include <QtTest>
#include <functional>

using testsupport::signedIn;
using testsupport::signedInWithRights;

namespace {

using Usd = TmyUserSecurityData;
// Runs the operation as `u`; returns why it failed, empty when it did not.
using Call = std::function<QString(TMyDataModule &, const Usd &)>;

// One walk of a table row: the operation, the right of the path walked, the operator (one's
// own row differs from another's), the call; the rights the path needs besides (kept in the
// walk without the right), and the right whose text a refusal shows when it is not the walked
// one (a path open to either of two rights names one of them).
struct Walk {
    // Spelled as in WriteRights(), because the tests find the table row by this text. Several
    // walks may share a name, one for each right or path of the operation.
    const char *operation;
    int right;
    // The log, attachment, measurement and order that init() inserts belong to operator 10.
    // Operator 10 therefore walks the right over one's own row and operator 11 the right over
    // another's; the other walks use 50.
    qint64 operatorSN;
    Call call;
    // Rights that stay granted in both runs of walk(), so that the walked right is the one
    // missing. Saving over another operator's log, for example, is walked for OtherLogDelete and
    // keeps LogWriting.
    QVector<int> also = {};
    // 0 stands for the walked right. GuaHaoDan_CheXiaoJieZhen walked with TicketManagement sets
    // AcceptTicket, since the refusal of that path names this one.
    int shows = 0;
};

// Turns the data module's way of reporting, a result and a text kept aside, into the text a Call
// returns. The operation runs as the argument, so LastErrorText is read after it. A failure
// without a text becomes "failed", because an empty text would pass for success.
QString why(TMyDataModule &dm, bool ok)
{
    return ok ? QString() : (dm.LastErrorText().isEmpty() ? QStringLiteral("failed") : dm.LastErrorText());
}

// For operations that report through an error parameter. Taking the text by reference matters: in
// why(error, op(error)) the order in which the arguments are evaluated is not fixed, but the body
// reads error only after the call has filled it. A copy could be taken while it is still empty.
QString why(const QString &error, bool ok)
{
    return ok ? QString() : (error.isEmpty() ? QStringLiteral("failed") : error);
}

// Passed in the calls below for the arguments a walk has no value for.
const TValue E;

// The bill the settlement walks settle (the one the fixture inserts).
TMenZhenJieSuanCanShu settlement()
{
    // Bill 3001 and patient 1 are rows of init(), and zje is the sum of that bill's two amounts,
    // 50 + 30 = 80. Change the bill there and this sum together.
    TMenZhenJieSuanCanShu p;
    p.shoufeidanjuhao = 3001;
    p.usersn = 50;
    p.bingrensn = 1;
    p.zje = Decimal::of("80");
    p.psn_no = QStringLiteral("43010000000000012345");
    p.mdtrt_id = QStringLiteral("MD1");
    p.xianzhong = QStringLiteral("310");
    p.yiliaoleibie = QStringLiteral("11");
    return p;
}

// Runs `f` with the messages recorded; the text shown last when it failed.
QString shown(const std::function<bool()> &f, int confirm = TzqkFunPack::mrYes)
{
    // The recorder has to exist before f runs, since it takes the messages and answers the
    // confirmations in place of a user. Two answers are queued for an operation that asks twice.
    // The text is read while the recorder is still alive.
    TMessageBoxRecorder boxes;
    boxes.queueConfirms({confirm, confirm});
    const bool ok = f();
    return ok ? QString() : (boxes.lastText().isEmpty() ? QStringLiteral("failed") : boxes.lastText());
}

// A gateway call that throws on a refusal or a database error.
QString thrown(const std::function<void()> &f)
{
    // Handlers are tried in order, so an OperationError is read through its own text(), and other
    // standard exceptions through what(), decoded as UTF-8. A normal return gives an empty text,
    // which counts as success in a walk.
    try {
        f();
    } catch (const OperationError &e) {
        return e.text();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
    return QString();
}

// The console's right is the stored grant (rights control or not): the walked operator's.
void storeConsoleGrant(TMyDataModule &dm, const Usd &u)
{
    // Written for a missing right too, as FALSE: walk() calls first without the right and then
    // with it, and MATCHING lets the second call replace the row of the first. The statement goes
    // straight to the connection, so it needs no right itself, and G_AC03_A2 is not among the
    // tables state() counts, so it does not disturb the comparison.
    dm.FDConnection_MainFireBird().execute(
        QStringLiteral("UPDATE OR INSERT INTO G_AC03_A2 (USERSN, QUANXIANSN, SHIFOUSHOUQUAN) VALUES (:U, :Q, :G) "
                       "MATCHING (USERSN, QUANXIANSN)"),
        {{"U", u.UserSN}, {"Q", Right::DatabaseConsole}, {"G", u.HasRight(Right::DatabaseConsole)}});
}

// The console as it runs one of its statements for `u`: the text it showed last (its
// confirmation when it ran, the refusal when it did not).
QString console(const Usd &u, const std::function<void(THouTaiShuJuGuanHuFrm &)> &click)
{
    // The grant is stored before the window is built, so that it is in place whenever the window
    // reads it. Unlike the other helpers this one may return a text on success as well; walk()
    // allows that, because with the right granted it compares the text with refusals only.
    storeConsoleGrant(*MyDataModule(), u);
    TMessageBoxRecorder boxes;
    boxes.queueConfirms({TzqkFunPack::mrYes, TzqkFunPack::mrYes});
    THouTaiShuJuGuanHuFrm c(nullptr, u);
    click(c);
    return boxes.lastText();
}

_TWuPinChuKuTempRec issueLine()
{
    _TWuPinChuKuTempRec q;
    q.MLSN = 1001;
    q.MC = QStringLiteral("物品1001");
    q.LB_3MDLB = QStringLiteral("西药");
    q.SL = 1;
    q.RUKU_MINGXIJILUSN = 2001;
    return q;
}

// Every path whose gateway calls may store the day's sign-in.
QVector<int> signInRights()
{
    // Taken from the table instead of being listed here, so a right added to that row gets its
    // walks without a change to this function. If the row is missing the list is empty and no
    // sign-in walk is made.
    for (const TWriteRight &r : WriteRights())
        if (QLatin1String(r.operation) == QLatin1String("YBJK_BaoCunQianDaoXinXi"))
            return r.rights;
    return {};
}

// An enquiry (5101) as a window guarded by `right` makes it for its operator `u`.
bool institutionEnquiry(const Usd &u, int right, QString &answer, QString &error)
{
    // Returns true only for result 0; the answer and the error go back through the references.
    // Tests that care about what was sent look at the gateway's journal instead.
    THuNanYB yb;
    yb.JiaZaiJieKouPeiZhi();
    // Has to stay alive during the call below: it names the operator and the right under which a
    // missing sign-in may be made. Without it the call is refused, as
    // callWithoutOperatorDoesNotSignIn shows.
    const THuNanYB::OperatorScope flow(yb, u, right);
    // One server time serves both the message number and the time in the request.
    const QDateTime t = MyDataModule()->DBExecProc_GetDBServerDateTime();
    const QString request = yb.JSON_5101_InputMakeString(yb.Create_msgid(false, t), THuNanYB::_DateTimeToStr_1(t));
    return yb.Call_InterfaceService(request, answer, error) == 0;
}

// Builds the list anew at each call. walk_data() hands only an index to walk(), which calls this
// function again, so the order must not depend on anything that changes between the two calls.
QList<Walk> walks()
{
    using R = TMyDataModule;
    // Captured by value in the walks that need a time: the lambdas run after this function has
    // returned, when a reference to it would be dangling.
    const QDateTime now = QDateTime::currentDateTime();
    // Many arguments below are empty or only just filled in. That is enough, because the right has
    // to be checked before they matter; with the right granted an operation may still fail on
    // them, and walk() accepts such a failure as long as its text is not a refusal for a right of
    // the row.
    QList<Walk> w = {
        // catalogue and suppliers
        {"GongHuoShang_ZengJia", Right::Suppliers, 50,
         [](R &dm, const Usd &u) { return why(dm, dm.GongHuoShang_ZengJia(u, QStringLiteral("新供货商"), QString()) > 0); }},
        {"GongHuoShang_XiuGai", Right::Suppliers, 50,
         [](R &dm, const Usd &u) { return why(dm, dm.GongHuoShang_XiuGai(u, _TGongHuoShangRec(), QDateTime())); }},
        {"SanDaMuluXiaoLeiBie_ZengJia", Right::Catalogue, 50,
         [](R &dm, const Usd &u) { return why(dm, dm.SanDaMuluXiaoLeiBie_ZengJia(u, QStringLiteral("类"), false) > 0); }},
        {"SanDaMuluXiaoLeiBie_XiuGai", Right::Catalogue, 50,
         [](R &dm, const Usd &u) { return why(dm, dm.SanDaMuluXiaoLeiBie_XiuGai(u, 600, QStringLiteral("类"), false)); }},
        {"SanDaMulu_JiChuXinXiZengJiaHuoXiuGai", Right::Catalogue, 50,
         [](R &dm, const Usd &u) { return why(dm, dm.SanDaMulu_JiChuXinXiZengJiaHuoXiuGai(u, _T3MLRec())); }},
        {"SanDaMulu_JiChuXinXiShanChu", Right::Catalogue, 50,
         [](R &dm, const Usd &u) { return why(dm, dm.SanDaMulu_JiChuXinXiShanChu(u, 1004)); }},
        {"SanDaMulu_PinMuCunPan", Right::Catalogue, 50,
         [](R &dm, const Usd &u) { return why(dm, dm.SanDaMulu_PinMuCunPan(u, _T3MLRec(), QDateTime(), _T3MLTiaoMaRec())); }},
        {"SanDaMulu_TiaoXingMaZengJiaHuoXiuGai", Right::Catalogue, 50,
         [](R &dm, const Usd &u) { return why(dm, dm.SanDaMulu_TiaoXingMaZengJiaHuoXiuGai(u, 1001, 1, QStringLiteral("69"))); }},
        {"SanDaMulu_TiaoXingMaShanChu", Right::Catalogue, 50,
         [](R &dm, const Usd &u) { return why(dm, dm.SanDaMulu_TiaoXingMaShanChu(u, 1)); }},
        {"SanDaMulu_TeJiaZengJia", Right::SpecialPrices, 50,
         [now](R &dm, const Usd &u) {
             return why(dm, dm.SanDaMulu_TeJiaZengJia(u, 701, 1001, now.addDays(-1), now.addDays(1), Decimal::of("2.5"),
                                                      Decimal::of("1.8"), QString()));
         }},
        {"SanDaMulu_TeJiaTingZhi", Right::SpecialPrices, 50,
         [](R &dm, const Usd &u) { return why(dm, dm.SanDaMulu_TeJiaTingZhi(u, 700)); }},
        {"SanDaMulu_YiBaoFuMaXinXiDengJi", Right::InsuranceCodeMatching, 50,
         [](R &dm, const Usd &u) {
             return why(dm, dm.SanDaMulu_YiBaoFuMaXinXiDengJi(u, 1001, QStringLiteral("X1"), QString(), QString(),
                                                              QString(), QString(), QString()));
         }},
        {"SanDaMulu_YiBaoFuMaXinXiCeXiao", Right::InsuranceCodeMatching, 50,
         [](R &dm, const Usd &u) { return why(dm, dm.SanDaMulu_YiBaoFuMaXinXiCeXiao(u, 1001)); }},
        {"SanDaMulu_YiBaoFuMaBiaoJiShangChuan", Right::InsuranceCodeMatching, 50,
         [](R &dm, const Usd &u) { return why(dm, SanDaMulu_YiBaoFuMaBiaoJiShangChuan(dm, u, {1001})); }},
        // public-health report forms, each under its own right
        {"GongWeiBaoGao_BaoCun", Right::DrugReactionReport, 50,
         [](R &dm, const Usd &u) {
             // The table name decides which right is asked: G_YPBLFYBGB goes with
             // DrugReactionReport and G_CRBBGK with InfectiousDiseaseCard. The same operation is
             // therefore walked once for each form.
             _GongWeiBaoGaoRec rec;
             return why(dm, dm.GongWeiBaoGao_BaoCun(u, QStringLiteral("G_YPBLFYBGB"), rec));
         }},
        {"GongWeiBaoGao_BaoCun", Right::InfectiousDiseaseCard, 50,
         [](R &dm, const Usd &u) {
             _GongWeiBaoGaoRec rec;
             return why(dm, dm.GongWeiBaoGao_BaoCun(u, QStringLiteral("G_CRBBGK"), rec));
         }},
        {"GongWeiBaoGao_ShanChu", Right::DrugReactionReport, 50,
         [](R &dm, const Usd &u) { return why(dm, dm.GongWeiBaoGao_ShanChu(u, QStringLiteral("G_YPBLFYBGB"), 1)); }},
        {"GongWeiBaoGao_ShanChu", Right::InfectiousDiseaseCard, 50,
         [](R &dm, const Usd &u) { return why(dm, dm.GongWeiBaoGao_ShanChu(u, QStringLiteral("G_CRBBGK"), 1)); }},
        // tickets
        {"GuaHaoDan_DengJi", Right::Registration, 50,
         [now](R &dm, const Usd &u) {
             // Only the time and the patient are filled in; patient 1 comes from init().
             _TGuaHaoDanDengJiRec rec;
             rec.YUYUESHIJIAN = now;
             rec.BINGRENSN = 1;
             return why(dm, dm.GuaHaoDan_DengJi(900, u, rec));
         }},
        {"GuaHaoDan_QueRenJieZhen", Right::AcceptTicket, 50,
         [](R &dm, const Usd &u) { return why(dm, dm.GuaHaoDan_QueRenJieZhen(901, u)); }},
        {"GuaHaoDan_TuiHaoTuiFei", Right::TicketManagement, 50,
         [](R &dm, const Usd &u) { return why(dm, dm.GuaHaoDan_TuiHaoTuiFei(901, u, QString())); }},
        {"GuaHaoDan_CheXiaoJieZhen", Right::TicketManagement, 50,
         [](R &dm, const Usd &u) { return why(dm, dm.GuaHaoDan_CheXiaoJieZhen(901, u)); }, {}, Right::AcceptTicket},
        {"GuaHaoDan_CheXiaoJieZhen", Right::AcceptTicket, 50,
         [](R &dm, const Usd &u) { return why(dm, dm.GuaHaoDan_CheXiaoJieZhen(901, u)); }},
        {"GuaHaoDan_ZengJiaDaYinCiShu", Right::Registration, 50,
         [](R &dm, const Usd &u) { return why(dm, dm.GuaHaoDan_ZengJiaDaYinCiShu(901, u, Right::Registration)); }},
        {"GuaHaoDan_ZengJiaDaYinCiShu", Right::TicketManagement, 50,
         [](R &dm, const Usd &u) { return why(dm, dm.GuaHaoDan_ZengJiaDaYinCiShu(901, u, Right::TicketManagement)); }},
        // stock-taking
        {"KuCunPanDian_CunPan", Right::StockTake, 50,
         [](R &dm, const Usd &u) {
             _KuCunPanDianMingXiRec line;
             line.MLSN = 1001;
             line.RUKU_MINGXIJILUSN = 2001;
             QString error;
             return why(error, KuCunPanDian_CunPan(dm, u, QString(), {line}, error) > 0);
         }},
        {"KuCunPanDian_CheXiaoMingXi", Right::StockTakeMaintenance, 50,
         [](R &dm, const Usd &u) {
             QString error;
             return why(error, KuCunPanDian_CheXiaoMingXi(dm, u, 1, error));
         }},
        // outpatient logs
        {"MenZhenRiZhi_ZengJiaHuoFuGai", Right::LogWriting, 10,
         [](R &dm, const Usd &u) {
             // Log 1100 was written by operator 10, who saves over it here as its owner and needs
             // LogWriting for that.
             _MenZhenRiZhiRec r;
             r.MENZHENJILUSN = 1100;
             r.BINGRENSN = 1;
             return why(dm, dm.MenZhenRiZhi_ZengJiaHuoFuGai(u, r));
         }},
        {"MenZhenRiZhi_ZengJiaHuoFuGai", Right::OtherLogDelete, 11,
         [](R &dm, const Usd &u) {
             // The same log saved by operator 11, who is not its writer. LogWriting is kept in
             // both runs, so the first run is refused for OtherLogDelete and not for the right to
             // write logs at all.
             _MenZhenRiZhiRec r;
             r.MENZHENJILUSN = 1100;
             r.BINGRENSN = 1;
             return why(dm, dm.MenZhenRiZhi_ZengJiaHuoFuGai(u, r));
         },
         {Right::LogWriting}},
        {"MenZhenRiZhi_ShenQian", Right::LogSigning, 10,
         [](R &dm, const Usd &u) { return why(dm, dm.MenZhenRiZhi_ShenQian(u, 1100, true)); }},
        {"MenZhenRiZhi_ShenQian", Right::LogUnsigning, 10,
         [](R &dm, const Usd &u) { return why(dm, dm.MenZhenRiZhi_ShenQian(u, 1100, false)); }},
        {"MenZhenRiZhi_KeLong", Right::LogWriting, 10,
         [](R &dm, const Usd &u) { return why(dm, dm.MenZhenRiZhi_KeLong(u, 1100) > 0); }},
        {"MenZhenRiZhi_ShanChu", Right::OwnLogDelete, 10,
         [](R &dm, const Usd &u) { return why(dm, dm.MenZhenRiZhi_ShanChu(u, 1100, QString())); }},
        {"MenZhenRiZhi_ShanChu", Right::OtherLogDelete, 11,
         [](R &dm, const Usd &u) { return why(dm, dm.MenZhenRiZhi_ShanChu(u, 1100, QString())); }},
        // operators, departments, rights, rules
        {"CaoZuoYuan_ZengJia", Right::Operators, 50,
         [](R &dm, const Usd &u) {
             return why(dm, dm.CaoZuoYuan_ZengJia(u, QStringLiteral("新员工"), E, E, E, E, E, E, E, E, E, E, E, E, E, E,
                                                  E, E, E, E, E, E, E) > 0);
         }},
        {"CaoZuoYuan_XiuGai", Right::Operators, 50,
         [](R &dm, const Usd &u) {
             // Operator 60 is inserted by init(), as is department 300 used further down.
             return why(dm, dm.CaoZuoYuan_XiuGai(u, 60, QStringLiteral("改名"), E, E, E, E, E, E, E, E, E, E, E, E, E,
                                                 E, E, E, E, E, E, E, E));
         }},
        {"KeShiBuMen_ZengJia", Right::Departments, 50,
         [](R &dm, const Usd &u) {
             return why(dm, dm.KeShiBuMen_ZengJia(u, QStringLiteral("新科室"), QStringLiteral("临床"), false, QString()) > 0);
         }},
        {"KeShiBuMen_XiuGai", Right::Departments, 50,
         [](R &dm, const Usd &u) { return why(dm, dm.KeShiBuMen_XiuGai(u, 300, QStringLiteral("改名科"), E, E, E)); }},
        {"QuanXian_BianGeng", Right::Operators, 50,
         [](R &dm, const Usd &u) { return why(dm, dm.QuanXian_BianGeng(u, 60, Right::Charging, true)); }},
        {"RenGongZhiNeng_SheZhiQiYong", Right::AiSettings, 50,
         [](R &dm, const Usd &u) { return why(dm, dm.RenGongZhiNeng_SheZhiQiYong(u, true)); }},
        {"DuXieGuiZeCanShuPeiZhi", Right::BusinessRules, 50,
         [](R &dm, const Usd &u) {
             Usd::_TXiTongGuiZeCanShuRecord rec;
             // This operation reports by throwing, so the text is taken from the exception. It
             // must arrive unchanged, because walk() compares the whole text with the refusal.
             try {
                 dm.DuXieGuiZeCanShuPeiZhi(u, false, rec);
             } catch (const std::exception &e) {
                 return QString::fromStdString(e.what()); // the refusal as the operation gave it
             }
             return QString();
         }},
        {"SaveRulesPicture", Right::BusinessRules, 50,
         [](R &dm, const Usd &u) {
             // Three bytes that are no real picture: the refusal has to come before anyone looks
             // at them.
             const QByteArray png("png");
             return why(dm, SaveRulesPicture(dm, u, TRulesPicture::WeChatPay, &png));
         }},
        {"HuiYuanGuiZe_XiuGai", Right::BusinessRules, 50,
         [](R &dm, const Usd &u) { return why(dm, dm.HuiYuanGuiZe_XiuGai(u, QStringLiteral("02"), E, E, E)); }},
        // patients, members, attachments, measurements
        {"RenYuan_ZengJiaDangAn", Right::Registration, 50,
         [](R &dm, const Usd &u) {
             // The last argument tells the operation on which path it is called, registration or
             // accepting a ticket. It must be the walked right, so the same new patient is walked
             // once under each of the two.
             TPatientData pd;
             pd.EmptyAllValues();
             pd.aac003 = TValue(QStringLiteral("新人"));
             pd.xb = TValue(QStringLiteral("男"));
             return why(dm, dm.RenYuan_ZengJiaDangAn(pd, u, Right::Registration) > 0);
         }},
        {"RenYuan_ZengJiaDangAn", Right::AcceptTicket, 50,
         [](R &dm, const Usd &u) {
             TPatientData pd;
             pd.EmptyAllValues();
             pd.aac003 = TValue(QStringLiteral("新人"));
             pd.xb = TValue(QStringLiteral("男"));
             return why(dm, dm.RenYuan_ZengJiaDangAn(pd, u, Right::AcceptTicket) > 0);
         }},
        {"RenYuan_XiuGaiDangAn", Right::Registration, 50,
         [](R &dm, const Usd &u) {
             // aac001 = 1 selects the patient of init(), and the name is the one other value set
             // after the record was emptied.
             TPatientData pd;
             pd.EmptyAllValues();
             pd.aac001 = TValue(qint64(1));
             pd.aac003 = TValue(QStringLiteral("改名"));
             return why(dm, dm.RenYuan_XiuGaiDangAn(pd, u, Right::Registration));
         }},
        {"RenYuan_XiuGaiDangAn", Right::AcceptTicket, 50,
         [](R &dm, const Usd &u) {
             TPatientData pd;
             pd.EmptyAllValues();
             pd.aac001 = TValue(qint64(1));
             pd.aac003 = TValue(QStringLiteral("改名"));
             return why(dm, dm.RenYuan_XiuGaiDangAn(pd, u, Right::AcceptTicket));
         }},
        {"RenYuan_FengCunHuoJieFengCunDangAn", Right::SealPatientFile, 50,
         [](R &dm, const Usd &u) { return why(dm, dm.RenYuan_FengCunHuoJieFengCunDangAn(1, true, u)); }},
        {"HuiYuan_XinDengJiHuoDaKai", Right::Members, 50,
         [](R &dm, const Usd &u) { return why(dm, dm.HuiYuan_XinDengJiHuoDaKai(u, 1, QStringLiteral("02"), QString())); }},
        {"HuiYuan_XiuGaiXinXi", Right::Members, 50,
         [](R &dm, const Usd &u) { return why(dm, dm.HuiYuan_XiuGaiXinXi(u, 1, TValue(QStringLiteral("02")), E)); }},
        {"HuiYuan_GuanBi", Right::Members, 50, [](R &dm, const Usd &u) { return why(dm, dm.HuiYuan_GuanBi(u, 1)); }},
        {"FuJianTuPian_ZengJia", Right::AttachmentImport, 50,
         [](R &dm, const Usd &u) {
             return why(dm, dm.FuJianTuPian_ZengJia(u, 1, "jpg", QStringLiteral("未关联"), QStringLiteral("a.jpg"),
                                                    QString()) > 0);
         }},
        {"FuJianTuPian_ShanChu", Right::OwnAttachmentDelete, 10,
         [](R &dm, const Usd &u) { return why(dm, dm.FuJianTuPian_ShanChu(u, 1200)); }},
        {"FuJianTuPian_ShanChu", Right::OtherAttachmentDelete, 11,
         [](R &dm, const Usd &u) { return why(dm, dm.FuJianTuPian_ShanChu(u, 1200)); }},
        {"JianKangJianCe_ZengJia", Right::HealthMeasurement, 50,
         [now](R &dm, const Usd &u) {
             return why(dm, dm.JianKangJianCe_ZengJia(u, 1301, 1, QStringLiteral("血压"), QString(), Decimal::of("120"),
                                                      Decimal::of("80"), now));
         }},
        {"JianKangJianCe_ShanChu", Right::OwnMeasurementDelete, 10,
         [](R &dm, const Usd &u) { return why(dm, dm.JianKangJianCe_ShanChu(u, 1300)); }},
        {"JianKangJianCe_ShanChu", Right::OtherMeasurementDelete, 11,
         [](R &dm, const Usd &u) { return why(dm, dm.JianKangJianCe_ShanChu(u, 1300)); }},
        // registers
        {"XiaoDuMieJun_ZengJia", Right::Sterilisation, 50,
         [](R &dm, const Usd &u) { return why(dm, dm.XiaoDuMieJun_ZengJia(u, {_XiaoDuMieJunRec()})); }},
        {"XiaoDuMieJun_ShanChu", Right::Sterilisation, 50,
         [](R &dm, const Usd &u) { return why(dm, dm.XiaoDuMieJun_ShanChu(u, 1)); }},
        {"YiLiaoYongPinHuiSunDengJi_ZengJia", Right::DamagedSupplies, 50,
         [](R &dm, const Usd &u) {
             return why(dm, dm.YiLiaoYongPinHuiSunDengJi_ZengJia(u, {_YiLiaoYongPinHuiSunDengJiRec()}));
         }},
        {"YiLiaoYongPinHuiSunDengJi_ShanChu", Right::DamagedSupplies, 50,
         [](R &dm, const Usd &u) { return why(dm, dm.YiLiaoYongPinHuiSunDengJi_ShanChu(u, 1)); }},
        {"YiXueWenShu_ZengJia", Right::MedicalCertificates, 50,
         [](R &dm, const Usd &u) { return why(dm, dm.YiXueWenShu_ZengJia(u, _YiXueWenShuRec()) > 0); }},
        {"YiXueWenShu_ShanChu", Right::MedicalCertificates, 50,
         [](R &dm, const Usd &u) { return why(dm, dm.YiXueWenShu_ShanChu(u, 1)); }},
        {"WenShiDuJianCe_ZengJia", Right::RoomTemperature, 50,
         [](R &dm, const Usd &u) { return why(dm, dm.WenShiDuJianCe_ZengJia(u, _ChangDiWenDuShiDuJianCe())); }},
        {"WenShiDuJianCe_CheXiao", Right::RoomTemperature, 50,
         [](R &dm, const Usd &u) { return why(dm, dm.WenShiDuJianCe_CheXiao(u, QString(), 1)); }},
        // charging, journal, prepayment, arrears
        {"ShouFeiDan_CunPan", Right::Charging, 50,
         [](R &dm, const Usd &u) {
             // Head, lines and issue are left empty: the right has to be refused before the bill
             // is examined. With the right granted the empty bill may be turned down for its
             // content, which the walk does not mind.
             _TShouFeiDanJuTempRec head;
             TShouFeiDanJuMingXiList lines;
             TWuPinChuKuDict issue;
             QString error;
             return why(error, ShouFeiDan_CunPan(dm, u, head, lines, issue, -1, error) > 0);
         }},
        {"ShouFeiDan_BuChongChuKu", Right::Charging, 50,
         [](R &dm, const Usd &u) {
             QString error;
             // The refusal is read from the data module's LastErrorText, not from the error
             // argument.
             const bool ok = dm.ShouFeiDan_BuChongChuKu(u, 3001, error);
             return ok ? QString() : why(dm, false);
         }},
        {"ShouFeiDan_CheXiaoShouFeiDan", Right::ChargeCancel, 50,
         [](R &dm, const Usd &u) { return why(dm, dm.ShouFeiDan_CheXiaoShouFeiDan(u, 3001, QString(), false)); }},
        {"ShouFeiDan_JiuZhengDanJuXinXi", Right::ChargeCorrection, 50,
         [](R &dm, const Usd &u) {
             return why(dm, dm.ShouFeiDan_JiuZhengDanJuXinXi(u, 3001, E, E, E, E, TValue(QStringLiteral("现金")), E));
         }},
        {"ShouFeiDan_SaoMaFaYao", Right::ScanDispense, 50,
         [](R &dm, const Usd &u) {
             // The outcome comes back in jieguo, so a refusal is read from cuoWu and not from the
             // data module.
             SaoMaFaYao::JieGuo jieguo;
             return ShouFeiDan_SaoMaFaYao(dm, u, 3001, {}, jieguo) ? QString()
                                                                  : (jieguo.cuoWu.isEmpty() ? QStringLiteral("failed")
                                                                                            : jieguo.cuoWu);
         }},
        {"ShouFeiDan_GeRenQianFeiHuiKuan", Right::ArrearsRepayment, 50,
         [](R &dm, const Usd &u) {
             return why(dm, dm.ShouFeiDan_GeRenQianFeiHuiKuan(u, 1, 3001, Decimal::of("30"), Decimal::of("10"),
                                                             QStringLiteral("现金")));
         }},
        {"ShouFeiDan_GeRenQianFeiHeXiao", Right::ArrearsWriteOff, 50,
         [](R &dm, const Usd &u) { return why(dm, dm.ShouFeiDan_GeRenQianFeiHeXiao(u, 3001, Decimal::of("30"))); }},
        {"CaiWuShouZhi_ShouRuDengZhang", Right::Journal, 50,
         [now](R &dm, const Usd &u) {
             return why(dm, dm.CaiWuShouZhi_ShouRuDengZhang(u, Decimal::of("10"), now, QStringLiteral("收入"), QString()) > 0);
         }},
        {"CaiWuShouZhi_ZhiChuDengZhang", Right::Journal, 50,
         [now](R &dm, const Usd &u) {
             return why(dm, dm.CaiWuShouZhi_ZhiChuDengZhang(u, Decimal::of("10"), now, QStringLiteral("支出"), QString()) > 0);
         }},
        {"CaiWuShouZhi_ShouRuZuoFei", Right::Journal, 50,
         [](R &dm, const Usd &u) { return why(dm, dm.CaiWuShouZhi_ShouRuZuoFei(u, 1)); }},
        {"CaiWuShouZhi_ZhiChuZuoFei", Right::Journal, 50,
         [](R &dm, const Usd &u) { return why(dm, dm.CaiWuShouZhi_ZhiChuZuoFei(u, 1)); }},
        {"YuFuKuanZhangHu_KaiHu", Right::Prepayment, 50,
         [](R &dm, const Usd &u) { return why(dm, dm.YuFuKuanZhangHu_KaiHu(u, 2)); }},
        {"YuFuKuanZhangHu_SuoDingHuoJieSuo", Right::Prepayment, 50,
         [](R &dm, const Usd &u) { return why(dm, dm.YuFuKuanZhangHu_SuoDingHuoJieSuo(u, 1, true)); }},
        {"YuFuKuanZhangHu_YuFuFeiJiaoKuan", Right::Prepayment, 50,
         [](R &dm, const Usd &u) {
             return why(dm, dm.YuFuKuanZhangHu_YuFuFeiJiaoKuan(u, 1, Decimal::of("20"), QStringLiteral("现金"), QString()));
         }},
        {"YuFuKuanZhangHu_ZuoFeiYuFuFeiJiaoKuan", Right::Prepayment, 50,
         [](R &dm, const Usd &u) { return why(dm, dm.YuFuKuanZhangHu_ZuoFeiYuFuFeiJiaoKuan(u, 1, 950)); }},
        {"YuFuKuanZhangHu_KouYuFuFei", Right::Prepayment, 50,
         [](R &dm, const Usd &u) {
             return why(dm, dm.YuFuKuanZhangHu_KouYuFuFei(u, 1, Decimal::of("5"), QStringLiteral("手工扣款"), QString(),
                                                         true) > 0);
         }},
        {"YuFuKuanZhangHu_CheXiaoYuFuFeiKouKuan", Right::Prepayment, 50,
         [](R &dm, const Usd &u) { return why(dm, dm.YuFuKuanZhangHu_CheXiaoYuFuFeiKouKuan(u, 951, false)); }},
        // follow-ups
        {"MenZhenSuiFang_YuYueDengJi", Right::FollowUpPlanning, 50,
         [](R &dm, const Usd &u) {
             return why(dm, dm.MenZhenSuiFang_YuYueDengJi(u, 1, 50, QDate::currentDate(), QStringLiteral("电话"),
                                                         QString(), QString()) > 0);
         }},
        {"MenZhenSuiFang_YuYueShanChu", Right::FollowUpPlanning, 50,
         [](R &dm, const Usd &u) { return why(dm, dm.MenZhenSuiFang_YuYueShanChu(u, 1)); }},
        {"MenZhenSuiFang_YuYueZhiXing", Right::FollowUpExecution, 50,
         [](R &dm, const Usd &u) {
             return why(dm, dm.MenZhenSuiFang_YuYueZhiXing(u, 1, 50, 50, QDate::currentDate(), QStringLiteral("好"),
                                                          QStringLiteral("电话")));
         }},
        {"MenZhenSuiFang_YuYueCheXiaoZhiXing", Right::FollowUpExecution, 50,
         [](R &dm, const Usd &u) { return why(dm, dm.MenZhenSuiFang_YuYueCheXiaoZhiXing(u, 1)); }},
        // print templates, TV display
        {"DaYinMuBan_ZengJia", Right::PrintTemplates, 50,
         [](R &dm, const Usd &u) {
             return why(dm, dm.DaYinMuBan_ZengJia(u, QStringLiteral("新模板"), QStringLiteral("处方"), QString(), "x",
                                                  false, false) > 0);
         }},
        {"DaYinMuBan_XiuGai", Right::PrintTemplates, 50,
         [](R &dm, const Usd &u) {
             return why(dm, dm.DaYinMuBan_XiuGai(u, 400, QStringLiteral("改名"), QString(), QString(), false, true, false));
         }},
        {"DaYinMuBan_ShanChu", Right::PrintTemplates, 50,
         [](R &dm, const Usd &u) { return why(dm, dm.DaYinMuBan_ShanChu(u, 400, true)); }},
        {"TVAPP_PADAPP_BiaoZhiGengXin", Right::TvDisplay, 50,
         [](R &dm, const Usd &u) {
             // No result is used here, so LastErrorText is the only sign of a refusal and is
             // returned as it stands. The walks below that also return it directly work in the
             // same way.
             dm.TVAPP_PADAPP_BiaoZhiGengXin(u);
             return dm.LastErrorText();
         }},
        {"TVZhanShiPingGuiZe_BaoCun", Right::TvDisplay, 50,
         [](R &dm, const Usd &u) {
             dm.TVZhanShiPingGuiZe_BaoCun(u, QStringLiteral("改"), "A", "B", "C", 20, 0xff00ff00, 5, true, true, true,
                                          true, true, 12, 0xff000000, 0xffffffff, 3, 4);
             return dm.LastErrorText();
         }},
        {"TVZhanShiPingGuiZe_ShangChuanTVAPPShengJiBao", Right::TvDisplay, 50,
         [](R &dm, const Usd &u) {
             const QByteArray pkg("package");
             dm.TVZhanShiPingGuiZe_ShangChuanTVAPPShengJiBao(u, &pkg);
             return dm.LastErrorText();
         }},
        {"TVZhanShiPingGuiZe_ShangChuanZhanShiTuPian", Right::TvDisplay, 50,
         [](R &dm, const Usd &u) { return why(dm, dm.TVZhanShiPingGuiZe_ShangChuanZhanShiTuPian(u, "png") > 0); }},
        {"TVZhanShiPingGuiZe_ShanChuZhanShiTuPian", Right::TvDisplay, 50,
         [](R &dm, const Usd &u) { return why(dm, dm.TVZhanShiPingGuiZe_ShanChuZhanShiTuPian(u, 1)); }},
        {"TVZhanShiPingGuiZe_ShangChuanZhanShiWenZi", Right::TvDisplay, 50,
         [](R &dm, const Usd &u) {
             return why(dm, dm.TVZhanShiPingGuiZe_ShangChuanZhanShiWenZi(u, QStringLiteral("欢迎")) > 0);
         }},
        {"TVZhanShiPingGuiZe_ShanChuZhanShiWenZi", Right::TvDisplay, 50,
         [](R &dm, const Usd &u) { return why(dm, dm.TVZhanShiPingGuiZe_ShanChuZhanShiWenZi(u, 1)); }},
        // stock
        {"WuPinChuKu_DengJi_2", Right::Issue, 50,
         [now](R &dm, const Usd &u) {
             // The key is the receipt line, equal to RUKU_MINGXIJILUSN in issueLine(). The
             // operator is passed a second time as a value of the issue itself.
             TWuPinChuKuDict d;
             d.insert(2001, issueLine());
             return why(dm, dm.WuPinChuKu_DengJi_2(u, d, QStringLiteral("实物报损"), E, E, E, TValue(u.UserSN),
                                                   TValue(now), true));
         }},
        {"WuPinChuKu_DengJiDaiZhuiSuMa", Right::Issue, 50,
         [](R &dm, const Usd &u) {
             TWuPinChuKuDict d;
             d.insert(2001, issueLine());
             return why(dm, WuPinChuKu_DengJiDaiZhuiSuMa(dm, u, d, QStringLiteral("实物报损"), QString(), {}));
         }},
        {"WuPinChuKu_ShouDongCheXiao", Right::IssueCancel, 50,
         [](R &dm, const Usd &u) {
             QString error;
             return why(error, WuPinChuKu_ShouDongCheXiao(dm, u, 1, error));
         }},
        {"WuPinRuKu_DengJi", Right::Receipt, 50,
         [now](R &dm, const Usd &u) {
             // Received and remaining quantity both start at 5, and the prices before and now are
             // equal, so the line asks for no price change.
             _PinMuRuKuMingXiRec line;
             line.MINGXIJILUSN = 811;
             line.MLSN = 1001;
             line.MC = QStringLiteral("物品1001");
             line.DW = QStringLiteral("盒");
             line.RUKUSHULIANG = line.SHENGYUSHULIANG = 5;
             line.JJ_before = line.JJ_now = Decimal::of("1.5");
             line.SJ_before = line.SJ_now = Decimal::of("2.5");
             return why(dm, dm.WuPinRuKu_DengJi(u, 810, 1, QStringLiteral("普通进货入库"), now, {line}));
         }},
        {"WuPinRuKu_JiuZhengRuKuMingXiJiLu", Right::ReceiptCorrection, 50,
         [](R &dm, const Usd &u) {
             return why(dm, dm.WuPinRuKu_JiuZhengRuKuMingXiJiLu(u, 900, 2001, false, E, E, QStringLiteral("PH2"), E, E,
                                                                E, QStringLiteral("批号录错")));
         }},
        {"WuPinShouJiaTiaoZheng_DengJi", Right::SalePriceChange, 50,
         [](R &dm, const Usd &u) {
             // Two different prices, 2.5 and 3.5, so that the line describes a real change.
             _PinMuShouJiaTiaoZhengRec r;
             r.MINGXIJILUSN = 801;
             r.MLSN = 1001;
             r.DJ1 = Decimal::of("2.5");
             r.DJ2 = Decimal::of("3.5");
             return why(dm, dm.WuPinShouJiaTiaoZheng_DengJi(u, 800, QString(), {r}, true));
         }},
        {"YaoCaiKuCun_QingKong", Right::StockClear, 50,
         [](R &dm, const Usd &u) { return why(dm, dm.YaoCaiKuCun_QingKong(u)); }},
        {"YaoPinYangHu_DengJi", Right::DrugMaintenance, 50,
         [](R &dm, const Usd &u) { return why(dm, dm.YaoPinYangHu_DengJi(u, 1, {_YaoPinYangHuMingXiRec()})); }},
        {"YaoPinYangHu_ShanChuMingXi", Right::DrugMaintenanceQuery, 50,
         [](R &dm, const Usd &u) { return why(dm, dm.YaoPinYangHu_ShanChuMingXi(u, 1, 1)); }},
        {"ZhuiSuMa_RuKuFuGaiDengJi", Right::ReceiptCorrection, 50,
         [](R &dm, const Usd &u) {
             _ZhuiSuMaRuKuMingXiRec z;
             z.RUKU_MINGXIJILUSN = 2001;
             z.MLSN = 1001;
             return why(dm, dm.ZhuiSuMa_RuKuFuGaiDengJi(u, false, {z}));
         }},
        // orders
        {"MenZhenYiZhu_ZengJiaHuoFuGai", Right::OrderWriting, 50,
         [now](R &dm, const Usd &u) {
             return why(dm, dm.MenZhenYiZhu_ZengJiaHuoFuGai(u, 1400, u.UserSN, 1, now, QString(), QString(), QString(),
                                                           QString(), false, {}));
         }},
        {"MenZhenYiZhu_CunPan", Right::OrderWriting, 50,
         [now](R &dm, const Usd &u) {
             return why(dm, dm.MenZhenYiZhu_CunPan(u, 1400, 1, now, QString(), QString(), QString(), QString(), false,
                                                   QString(), {}));
         }},
        {"MenZhenYiZhu_KeLong", Right::OrderWriting, 50,
         [](R &dm, const Usd &u) { return why(dm, dm.MenZhenYiZhu_KeLong(u, 1400, 1401, 1, true)); }},
        {"MenZhenYiZhu_GengXinKeLiPeiYaoXinXi", Right::HerbalMachineTransfer, 50,
         [](R &dm, const Usd &u) {
             dm.MenZhenYiZhu_GengXinKeLiPeiYaoXinXi(u, 1400);
             return dm.LastErrorText();
         }},
        // insurance
        {"YiBaoKuCun_ZhanYong", Right::InsuranceInventoryUpload, 50,
         [](R &dm, const Usd &u) {
             TYbKcFaSong f;
             // Every outcome but ShiBai counts as success here, since it shows that the right did
             // not stand in the way.
             return YiBaoKuCun_ZhanYong(dm, u, f) == TYbKcZhanYong::ShiBai ? why(dm, false) : QString();
         }},
        {"YiBaoKuCun_XieFaSong", Right::InsuranceInventoryUpload, 50,
         [](R &dm, const Usd &u) {
             TYbKcFaSong f;
             return why(dm, YiBaoKuCun_XieFaSong(dm, u, f));
         }},
        {"YiBaoKuCun_JiLu", Right::InsuranceInventoryUpload, 50,
         [](R &dm, const Usd &u) {
             QString error;
             return why(error, YiBaoKuCun_JiLu(dm, u, TYbKcFaSong(), error));
         }},
        {"YiBaoKuCun_BiaoJiFaSong", Right::InsuranceInventoryUpload, 50,
         [](R &dm, const Usd &u) { return why(dm, YiBaoKuCun_BiaoJiFaSong(dm, u, 1, QStringLiteral("R"))); }},
        {"YiBaoKuCun_CheHui", Right::InsuranceInventoryUpload, 50,
         [](R &dm, const Usd &u) {
             QString error;
             return why(error, YiBaoKuCun_CheHui(dm, u, TYbKcCheHui(), error));
         }},
        {"YiBaoDuiZhang_HuiKuanDengJi", Right::InsuranceRepayment, 50,
         [](R &dm, const Usd &u) {
             QString error;
             return why(error, YiBaoDuiZhang_HuiKuanDengJi(dm, u, 1, QDate::currentDate(), Decimal::of("1"),
                                                           Decimal::of("0"), QString(), error));
         }},
        {"YiBaoQingSuan_CheXiao", Right::InsuranceClearingMaintenance, 50,
         [](R &dm, const Usd &u) {
             bool changed = false;
             QString error;
             return why(error, YiBaoQingSuan_CheXiao(dm, u, 1, changed, error));
         }},
        {"YiBaoJieSuanDan_ChongZheng", Right::InsuranceSettlementReversal, 50,
         [](R &dm, const Usd &u) {
             QString error;
             return why(error, YiBaoJieSuanDan_ChongZheng(dm, u, QStringLiteral("S1"), error));
         }},
        {"YiBaoJieSuanDan_CheXiao", Right::InsuranceSettlementReversal, 50,
         [](R &dm, const Usd &u) {
             QString error;
             return why(error, YiBaoJieSuanDan_CheXiao(dm, u, QStringLiteral("S1"), QStringLiteral("C1"), error));
         }},
        {"YiBaoJieSuanDan_CheXiaoJieSuan", Right::InsuranceSettlementReversal, 50,
         [](R &dm, const Usd &u) {
             // The interface settings are not loaded in this walk; the refusal has to come before
             // they are needed.
             THuNanYB yb;
             QString error;
             return why(error, YiBaoJieSuanDan_CheXiaoJieSuan(yb, dm, u, QStringLiteral("S1"), error));
         }},
        {"DropOtherAttachments", Right::Backup, 50,
         [](R &dm, const Usd &u) { return why(dm, DropOtherAttachments(dm, u)); }},
        {"THuNanYB::MenZhen_QingChuDaiChongZheng", Right::InsuranceSettings, 50,
         [](R &, const Usd &u) {
             // Called on the class without a gateway object. It takes no data module, so that
             // parameter stays unnamed.
             QString error;
             return why(error, THuNanYB::MenZhen_QingChuDaiChongZheng(u, QStringLiteral("M1"), QStringLiteral("原因"),
                                                                      error));
         }},
        // the sign-in storage: the sign-in window's right, or that of a flow that signed in by itself
        {"YBJK_QingChuQianDaoXinXi", Right::InsuranceSignIn, 50,
         [](R &dm, const Usd &u) { return why(dm, dm.YBJK_QingChuQianDaoXinXi(u)); }},
        // the settlement flow and its pending-reversal rows
        {"THuNanYB::MenZhen_JieSuan", Right::InsuranceSettlement, 50,
         [](R &, const Usd &u) {
             // The whole settlement flow, with the interface settings loaded as it needs them.
             // Without the right it must stop before the sign-in; walk() sees that by the length
             // of the gateway's journal, which may not grow.
             THuNanYB yb;
             yb.JiaZaiJieKouPeiZhi();
             _Rec_2207_Out out;
             QList<_Rec_2207_Out_setldetail> detail;
             QString msgid, error, jilu;
             return why(error, yb.MenZhen_JieSuan(u, settlement(), out, detail, msgid, error, jilu));
         }},
        {"THuNanYB::MenZhen_JiLuJieSuan", Right::InsuranceSettlement, 50,
         [](R &, const Usd &u) {
             _Rec_2207_Out a;
             a.setl_id = QStringLiteral("S1");
             QString error;
             return why(error, THuNanYB::MenZhen_JiLuJieSuan(u, settlement(), a, QStringLiteral("M1"), error));
         }},
        {"THuNanYB::MenZhen_JieSuanHouXu", Right::InsuranceSettlement, 50,
         [](R &dm, const Usd &u) {
             THuNanYB yb;
             yb.JiaZaiJieKouPeiZhi();
             _Rec_2207_Out a;
             a.setl_id = QStringLiteral("S1");
             yb.MenZhen_JieSuanHouXu(u, settlement(), a);
             return dm.LastErrorText(); // silent but for a refusal
         }},
        {"THuNanYB::MenZhen_ZengJiaDaiChongZheng", Right::InsuranceSettlement, 50,
         [](R &dm, const Usd &u) {
             // A refusal has its own text here, while another failure leaves it empty and is read
             // from the data module.
             QString refusal;
             const bool ok = THuNanYB::MenZhen_ZengJiaDaiChongZheng(dm, u, settlement(), QStringLiteral("OM-W"),
                                                                   QDateTime::currentDateTime(), refusal);
             return ok ? QString() : (refusal.isEmpty() ? why(dm, false) : refusal);
         }},
        // the catalogue download, its registry and the import
        {"TYiBaoMuLuXiaZai::BaoCunZiDian", Right::InsuranceCatalogueDownload, 50,
         [](R &, const Usd &u) {
             // The result is a count, so 0 entries still mean success and only a negative number
             // is a failure.
             QString error;
             return why(error, TYiBaoMuLuXiaZai::BaoCunZiDian(u, QStringLiteral("gend"),
                                                               {{"gend", "男", "1", "", 1, "1", "", {}, 1}}, error) >= 0);
         }},
        {"TYiBaoMuLuXiaZai::LuRuDanGeZiDian", Right::InsuranceCatalogueDownload, 50,
         [](R &, const Usd &u) {
             // This operation tells the user through message boxes, so the refusal is picked up by
             // shown().
             return shown([&] { return TYiBaoMuLuXiaZai::LuRuDanGeZiDian(u, QStringLiteral("psn_type|11|在职")); });
         }},
        {"TYiBaoMuLuXiaZai::XiaZaiZiDian", Right::InsuranceCatalogueDownload, 50,
         [](R &, const Usd &u) {
             // XiaZaiZiDian serves two rows of the table: called with true it walks the row of its
             // own name, and with false, in the next walk, it leads to XiaZaiDanLeiZiDian.
             THuNanYB yb;
             yb.JiaZaiJieKouPeiZhi();
             TYiBaoMuLuXiaZai x(yb, u);
             return shown([&] { return x.XiaZaiZiDian(true); });
         }},
        {"TYiBaoMuLuXiaZai::XiaZaiDanLeiZiDian", Right::InsuranceCatalogueDownload, 50,
         [](R &, const Usd &u) {
             THuNanYB yb;
             yb.JiaZaiJieKouPeiZhi();
             TYiBaoMuLuXiaZai x(yb, u);
             // one type a call: the outpatient run asks them one by one
             return shown([&] { return x.XiaZaiZiDian(false); });
         }},
        {"TYiBaoJiXianBan::XiaZaiDengJi_ChuShiHua", Right::InsuranceCatalogueDownload, 50,
         [](R &, const Usd &u) {
             THuNanYB yb;
             // A refusal arrives as an exception here and in the next walk, and thrown() turns it
             // into the text the walk compares.
             return thrown([&] { yb.XiaZaiDengJi_ChuShiHua(u, QStringLiteral("1306"), QStringLiteral("耗材"), "0"); });
         }},
        {"TYiBaoJiXianBan::XiaZaiDengJi_GengXin", Right::InsuranceCatalogueDownload, 50,
         [](R &, const Usd &u) {
             THuNanYB yb;
             const QDateTime t = QDateTime::currentDateTime();
             return thrown([&] { yb.XiaZaiDengJi_GengXin(u, QStringLiteral("1306"), QStringLiteral("9"), t, t); });
         }},
        {"TYiBaoMuLuDaoRu::DaoRu", Right::InsuranceCatalogueDownload, 50,
         [](R &, const Usd &u) {
             // One catalogue line: 70 tabs give 71 tab-separated fields, of which only the first,
             // C1, is filled. QBuffer reads the array in place, so line has to outlive in.
             QByteArray line = QByteArray("C1") + QByteArray(70, '\t');
             QBuffer in(&line);
             in.open(QIODevice::ReadOnly);
             return TYiBaoMuLuDaoRu::DaoRu(u, *YiBaoMuLu(QStringLiteral("1306")), in).error;
         }},
        // reconciliation and clearing application
        {"YiBaoDuiZhang_CunChu", Right::InsuranceReconciliation, 50,
         [](R &dm, const Usd &u) {
             qint64 no = 0;
             QString error;
             const TYiBaoDuiZhangQiJian q{QStringLiteral("310"), QStringLiteral("11"), QStringLiteral("430102"),
                                          QDate(2026, 12, 1), QDate(2026, 12, 31)};
             return why(error, YiBaoDuiZhang_CunChu(dm, u, q, TYiBaoQiJianHeJi(), no, error));
         }},
        {"YiBaoQingSuan_JiLu", Right::InsuranceReconciliation, 50,
         [](R &dm, const Usd &u) {
             TYiBaoQingSuanShenQing a;
             a.d1 = QDate(2026, 12, 1);
             a.d2 = QDate(2026, 12, 31);
             a.clr_appy_evt_id = QStringLiteral("EVT1");
             QString error;
             return why(error, YiBaoQingSuan_JiLu(dm, u, a, error));
         }},
        // the database console: its audit row, and each statement it runs
        {"HouTai_ShenJiJiLu", Right::DatabaseConsole, 50,
         [](R &dm, const Usd &u) {
             // The audit row is written without opening the window, so the grant that console()
             // would store is stored here.
             storeConsoleGrant(dm, u);
             return why(dm, dm.HouTai_ShenJiJiLu(u, QStringLiteral("DDL/DML"), QStringLiteral("SELECT 1")));
         }},
        {"THouTaiShuJuGuanHuFrm::Button2Click", Right::DatabaseConsole, 50,
         [](R &, const Usd &u) {
             return console(u, [](THouTaiShuJuGuanHuFrm &c) {
                 // G_3MLB is one of the tables state() counts, so a statement that ran in spite of
                 // the refusal would show up as one row more. The same holds for the script of the
                 // next walk.
                 c.Memo_Command->setPlainText(QStringLiteral("INSERT INTO G_3MLB (LBSN, LBMC) VALUES (602, '控台类')"));
                 c.Button2->click();
             });
         }},
        {"THouTaiShuJuGuanHuFrm::Button7Click", Right::DatabaseConsole, 50,
         [](R &, const Usd &u) {
             QTemporaryFile script;
             script.open();
             script.write("INSERT INTO G_3MLB (LBSN, LBMC) VALUES (603, 'S');\n");
             // Closing writes the text out, so the window can read the file by its name; the file
             // itself stays until script is destroyed.
             script.close();
             // The file chooser is a replaceable function that outlives this walk. It is swapped
             // for one that returns the script's path, so no dialog opens, and must be put back
             // before the lambda ends, since the replacement refers to the local script.
             const auto chooser = THouTaiShuJuGuanHuFrm::XuanZeJiaoBen();
             THouTaiShuJuGuanHuFrm::XuanZeJiaoBen() = [&](QWidget *) { return script.fileName(); };
             const QString text = console(u, [](THouTaiShuJuGuanHuFrm &c) { c.Button7->click(); });
             THouTaiShuJuGuanHuFrm::XuanZeJiaoBen() = chooser;
             return text;
         }},
        {"THouTaiShuJuGuanHuFrm::Button10Click", Right::DatabaseConsole, 50,
         [](R &, const Usd &u) { return console(u, [](THouTaiShuJuGuanHuFrm &c) { c.Button10->click(); }); }},
        {"THouTaiShuJuGuanHuFrm::Button11Click", Right::DatabaseConsole, 50,
         [](R &, const Usd &u) { return console(u, [](THouTaiShuJuGuanHuFrm &c) { c.Button11->click(); }); }},
        {"THouTaiShuJuGuanHuFrm::suoYinKaiGuan", Right::DatabaseConsole, 50,
         [](R &, const Usd &u) { return console(u, [](THouTaiShuJuGuanHuFrm &c) { c.Button11->click(); }); }},
    };
    // The day's sign-in, stored for every path that signs in, and made by a gateway call of
    // that path's window or flow when it finds the sign-in missing (an enquiry here): refused,
    // neither the 9001 nor the enquiry leaves.
    const QDateTime signTime = QDateTime::currentDateTime();
    for (int right : signInRights()) {
        // Calls the storage directly. The right is captured by value, because the loop variable is
        // gone when the walk runs; it is passed on as the path under which the sign-in is stored.
        w.append({"YBJK_BaoCunQianDaoXinXi", right, 50, [right, signTime](R &dm, const Usd &u) {
                      return why(dm, dm.YBJK_BaoCunQianDaoXinXi(u, right, QStringLiteral("SN-W"), signTime));
                  }});
        // Reaches the same storage by way of an enquiry. init() presets an empty sign-in number,
        // so the enquiry finds the sign-in missing and has to make it under this right before it
        // can be sent.
        w.append({"YBJK_BaoCunQianDaoXinXi", right, 50, [right](R &, const Usd &u) {
                      QString answer, error;
                      return why(error, institutionEnquiry(u, right, answer, error));
                  }});
    }
    // Either right may open these two operations, and the caller passes the one it acts under, so
    // each is walked by itself. OM-1 is the pending row that init() inserts.
    for (int right : {Right::InsuranceInterruptedReversal, Right::InsuranceSettlement}) {
        w.append({"THuNanYB::MenZhen_XiuGaiYiChongZheng", right, 50, [right](R &dm, const Usd &u) {
                      return why(dm, THuNanYB::MenZhen_XiuGaiYiChongZheng(u, right, QStringLiteral("OM-1")));
                  }});
        w.append({"THuNanYB::MenZhen_ShanChuYiChongZheng", right, 50, [right](R &dm, const Usd &u) {
                      return why(dm, THuNanYB::MenZhen_ShanChuYiChongZheng(u, right, QStringLiteral("OM-1")));
                  }});
    }
    // Adds a walk for an operation that returns bool and is guarded by InsuranceSettings. f is
    // copied into the stored lambda, because the parameter is gone when the walk runs; w may be
    // captured by reference, as the helper is used only while this function is running.
    const auto peiZhi = [&w](const char *op, std::function<bool(R &, const Usd &)> f) {
        w.append({op, Right::InsuranceSettings, 50, [f](R &dm, const Usd &u) { return why(dm, f(dm, u)); }});
    };
    peiZhi("YiBaoPeiZhi_BaoCunJiGou", [](R &dm, const Usd &u) { return YiBaoPeiZhi_BaoCunJiGou(dm, u, {}); });
    peiZhi("YiBaoPeiZhi_BaoCunRenYuan", [](R &dm, const Usd &u) { return YiBaoPeiZhi_BaoCunRenYuan(dm, u, 60, {}); });
    peiZhi("YiBaoPeiZhi_BaoCunKeShi", [](R &dm, const Usd &u) { return YiBaoPeiZhi_BaoCunKeShi(dm, u, 300, {}); });
    peiZhi("YiBaoPeiZhi_KeShiShangChuanBiaoJi",
           [](R &dm, const Usd &u) { return YiBaoPeiZhi_KeShiShangChuanBiaoJi(dm, u, 300, true); });
    peiZhi("YiBaoPeiZhi_KaiTongYiLiaoLeiBie",
           [](R &dm, const Usd &u) { return YiBaoPeiZhi_KaiTongYiLiaoLeiBie(dm, u, QStringLiteral("11"), QStringLiteral("普通门诊")); });
    peiZhi("YiBaoPeiZhi_TingZhiYiLiaoLeiBie",
           [](R &dm, const Usd &u) { return YiBaoPeiZhi_TingZhiYiLiaoLeiBie(dm, u, QStringLiteral("11")); });
    // deleting an order: the writer's own, and another's
    w.append({"MenZhenYiZhu_ShanChu", Right::OwnOrderDelete, 10, [](R &dm, const Usd &u) {
                  // Deleting may fail through its result or by throwing an OperationError, and
                  // either way the text becomes the walk's answer. Order 1500 was written by
                  // operator 10, the operator of this walk.
                  try {
                      return why(dm, dm.MenZhenYiZhu_ShanChu(u, 1500, QString()));
                  } catch (const OperationError &e) {
                      return e.text();
                  }
              }});
    // The same order deleted by operator 11, who did not write it and so needs OtherOrderDelete.
    w.append({"MenZhenYiZhu_ShanChu", Right::OtherOrderDelete, 11, [](R &dm, const Usd &u) {
                  try {
                      return why(dm, dm.MenZhenYiZhu_ShanChu(u, 1500, QString()));
                  } catch (const OperationError &e) {
                      return e.text();
                  }
              }});
    return w;
}

// ---- reading the sources for write operations

// The text with comments and literals blanked (same length, same lines).
QString code(const QString &s)
{
    // Only out is changed while s is read, so positions stay the same in both. With literals and
    // comments blanked, a brace, a semicolon or a call name inside them cannot mislead functions()
    // or the search for writes.
    QString out = s;
    const int n = s.size();
    for (int i = 0; i < n;) {
        if (s.mid(i, 2) == QLatin1String("//")) {
            while (i < n && s[i] != QLatin1Char('\n'))
                out[i++] = QLatin1Char(' ');
        } else if (s.mid(i, 2) == QLatin1String("/*")) {
            const int end = s.indexOf(QLatin1String("*/"), i + 2);
            const int stop = end < 0 ? n : end + 2;
            for (; i < stop; ++i)
                if (s[i] != QLatin1Char('\n'))
                    out[i] = QLatin1Char(' ');
        } else if (s[i] == QLatin1Char('"') || s[i] == QLatin1Char('\'')) {
            // The quotes themselves stay and only what lies between them is blanked. A double
            // quote inside a character literal is content in this branch and does not open a
            // string.
            const QChar q = s[i++];
            while (i < n && s[i] != q) {
                // A backslash is blanked together with the character after it, so an escaped quote
                // does not end the literal: the content a\"b becomes four blanks.
                if (s[i] == QLatin1Char('\\'))
                    out[i++] = QLatin1Char(' ');
                if (i < n)
                    out[i++] = QLatin1Char(' ');
            }
            // Steps over the closing quote. After an unterminated literal i passes the end, which
            // simply ends the loop.
            ++i;
        } else {
            ++i;
        }
    }
    return out;
}

struct Function {
    // As written in the definition, with its qualifiers, for example
    // TMyDataModule::KeShiBuMen_ZengJia.
    QString name;
    // From the opening brace to the closing one, both included.
    QString body;
    bool fileLocal; // in an anonymous namespace
};

// The function definitions at namespace level of one source text (comments blanked).
QList<Function> functions(const QString &s)
{
    // Matched against the text between the last boundary and an opening brace, and anchored at its
    // end. It captures the name before the parameter list and allows const, override, noexcept, a
    // trailing return type or a constructor's initialisers after it: "void A::f(int x) const"
    // yields A::f.
    static const QRegularExpression head(
        QStringLiteral("([A-Za-z_~][\\w:~]*)\\s*\\(([^;{}]*)\\)\\s*(const\\s*)?(override\\s*)?(noexcept\\s*)?"
                       "(->\\s*[\\w:<>]+\\s*)?(:[^;{]*)?$"));
    // Group 1 stays empty for an anonymous namespace, which is how the two kinds are told apart
    // below.
    static const QRegularExpression ns(QStringLiteral("\\bnamespace(\\s+\\w+)?\\s*$"));
    static const QRegularExpression type(QStringLiteral("\\b(class|struct|enum|union)\\b"));
    enum Kind { Namespace, Anonymous, Fn, Other };
    QList<Function> out;
    // One entry for each brace that is open at the current position, the innermost last.
    QList<Kind> stack;
    // start marks where the text before the next brace begins: after the last brace, or after a
    // semicolon at namespace level.
    int start = 0, fnStart = 0;
    QString fnName;
    // An empty stack counts as well, since all_of is true for no elements: that is the global
    // scope.
    const auto atNamespaceLevel = [&] {
        return std::all_of(stack.cbegin(), stack.cend(), [](Kind k) { return k == Namespace || k == Anonymous; });
    };
    for (int i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c == QLatin1Char('{')) {
            Kind k = Other;
            // Braces inside a function or a type are pushed as Other, so that each closing brace
            // finds its partner. A method defined within its class body is therefore not reported;
            // one defined outside the class is.
            if (atNamespaceLevel()) {
                const QString h = s.mid(start, i - start).trimmed();
                const QRegularExpressionMatch m = ns.match(h);
                if (m.hasMatch()) {
                    k = m.captured(1).isEmpty() ? Anonymous : Namespace;
                } else {
                    const QRegularExpressionMatch f = head.match(h);
                    const QString before = h.left(h.indexOf(QLatin1Char('(')));
                    // A head with class, struct, enum or union before its first parenthesis is
                    // taken for a type, and one with an equals sign there for an initialiser;
                    // neither counts as a function.
                    if (f.hasMatch() && !type.match(before).hasMatch() && !before.contains(QLatin1Char('='))) {
                        k = Fn;
                        // A single name and start are enough: while a function is open the stack
                        // is not at namespace level, so no second one can begin before it closes.
                        fnName = f.captured(1);
                        fnStart = i;
                    }
                }
            }
            stack.append(k);
            start = i + 1;
        } else if (c == QLatin1Char('}')) {
            // A closing brace without a partner is read as Other instead of taking from an empty
            // stack.
            const Kind k = stack.isEmpty() ? Other : stack.takeLast();
            // The function's own entry has been taken off already, so what the stack still holds
            // are the namespaces around it; an anonymous one among them makes the function local
            // to its file.
            if (k == Fn)
                out.append({fnName, s.mid(fnStart, i + 1 - fnStart), stack.contains(Anonymous)});
            start = i + 1;
        } else if (c == QLatin1Char(';') && atNamespaceLevel()) {
            start = i + 1;
        }
    }
    return out;
}

// The write operations of the sources under `folders`: every function at namespace level that
// opens a transaction (the data module's or a connection's own) or runs a statement, or calls
// such a function of its own file; a file's local helpers count through the operations that
// call them.
QStringList writeOperations(const QString &root, const QStringList &folders)
{
    // The calls by which a function is recognised as writing. The match is case-sensitive and
    // needs an opening parenthesis after the name. A new way of writing has to be added here, or
    // the operations that use it are not found.
    static const QRegularExpression writes(QStringLiteral(
        "\\b(RunOperation|runStockOperation|RunOperationRetryingConflicts|APPExeDelUpdSQLWithouParam|"
        "BLOB_GengXinShuJu|Execute|startTransaction)\\s*\\("));
    // These carry out other operations' writes. They take part in the search, so that their
    // callers are marked, but are left out of the result because they are no operations of their
    // own.
    static const QSet<QString> wrappers{QStringLiteral("RunOperation"), QStringLiteral("RunOperationRetryingConflicts"),
                                        QStringLiteral("runStockOperation")};
    QStringList found;
    for (const QString &folder : folders) {
        QDirIterator it(root + QLatin1Char('/') + folder, {QStringLiteral("*.cpp")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (path.contains(QLatin1String("/data/fb/")))
                continue; // the Firebird layer itself: the statements every operation runs on
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly))
                continue;
            const QList<Function> fns = functions(code(QString::fromUtf8(f.readAll())));
            // Holds names and not definitions: overloads share one entry, so one overload that
            // writes marks them all.
            QSet<QString> w;
            for (const Function &fn : fns)
                if (writes.match(fn.body).hasMatch())
                    w.insert(fn.name);
            // Repeats until a round adds nothing, which carries the mark up through helpers of any
            // depth. If C runs a statement, B calls C and A calls B, then C is marked at the start
            // and B and A follow, whatever their order in the file. It ends because w only grows
            // and the file has a limited number of functions.
            for (bool grown = true; grown;) {
                grown = false;
                for (const Function &fn : fns) {
                    // Skipping marked names lets grown become true only for a new one; otherwise a
                    // marked caller would keep the loop running forever.
                    if (w.contains(fn.name))
                        continue;
                    for (const QString &x : std::as_const(w)) {
                        // A call is written without the class, so TMyDataModule::f is looked for
                        // as f. Without a qualifier lastIndexOf gives -1, and mid(0) takes the
                        // whole name.
                        const QString shortName = x.mid(x.lastIndexOf(QLatin1Char(':')) + 1);
                        if (QRegularExpression(QStringLiteral("\\b%1\\s*\\(").arg(shortName)).match(fn.body).hasMatch()) {
                            // The insertion changes the set being walked, so the break below has
                            // to leave the inner loop at once.
                            w.insert(fn.name);
                            grown = true;
                            break;
                        }
                    }
                }
            }
            for (const Function &fn : fns) {
                // The table lists the data module's members without their class and those of other
                // classes with it, as in THuNanYB::MenZhen_JieSuan, so only the one prefix is
                // removed.
                QString name = fn.name;
                name.remove(QStringLiteral("TMyDataModule::"));
                // w is asked with the full name, the wrappers and the result with the shortened
                // one. Local helpers are dropped only here, after they have passed their mark on
                // to their callers, and an overloaded operation is listed once.
                if (w.contains(fn.name) && !fn.fileLocal && !wrappers.contains(name) && !found.contains(name))
                    found << name;
            }
        }
    }
    return found;
}

QString sourceRoot()
{
    // Empty when the variable is not set; tableListsEveryWriteOperation checks for that before it
    // reads any source.
    return qEnvironmentVariable("CLINIC_SOURCE_DIR");
}

} // namespace

// The tests close a chain around the table. One compares its rows with the operations found in the
// sources, one compares its checked rights with walks(), and walk() runs each walk against the
// operation itself. A new write operation thus needs a row in the table, and a checked row needs a
// walk for each of its rights. QtTest calls init() and cleanup() around each test and each data
// row, so what a walk changes does not have to be undone by hand.
class TestWriteRights : public QObject, protected testsupport::GatewayFixture {
    Q_OBJECT

    void exec(const char *sql) { dm->Execute(QString::fromUtf8(sql)); }
    // The row counts of what the walks may add to or remove from: a refused walk leaves them.
    QString state()
    {
        // The table names are kept in the text, so a failed comparison shows which count moved. A
        // walk that writes to a table not named here needs it added, or a write made in spite of a
        // refusal goes unseen.
        QStringList parts;
        for (const char *t : {"G_3MLB", "G_3MMX", "G_3MMX_A2", "G_3MMX_A3", "G_AE01_A1", "G_AE02_A1", "G_AC02",
                              "G_JCXXB", "G_JCXXB_A3", "G_FJ_A1", "G_JCXXB_A2", "G_MR_A1", "G_GUAHAO_A1", "G_KC_R2",
                              "G_KC_C1", "G_AE22_A1", "G_AE23_A1", "G_AE30", "G_AE31", "G_SF_A1", "G_XDMJDJ",
                              "G_YLYP_HSDJ", "G_YIZHU_A1", "G_KC_T1", "G_HOUTAI_SHENJI", "G_BA01_CONFIG",
                              "G_BA01_B1901", "G_BA01_B1306", "G_BK02_3201", "G_BA02_QINGSUANSHENQING",
                              "G_BA02_A2207A", "G_BA02_A2207A_2601", "G_BA02_A2204", "G_BA02_A5204",
                              "G_BA02_A2207A_A1"})
            parts << QString::fromLatin1(t) + QLatin1Char('=')
                         + dm->Query(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(t))).value(0, 0).toString();
        // what the updates of the walks change
        for (const char *q : {"SELECT YBJK_LAST_SIGN_NO FROM G_AC01_A2",
                              "SELECT COUNT(*) FROM G_BA02_A2207A_2601 WHERE CHONGZHENG_SHIFOUCHONGZHENG",
                              "SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_INACTIVE = 1"})
            parts << dm->Query(QString::fromLatin1(q)).value(0, 0).toString();
        // One line of text lets a single comparison cover all the counts and values.
        return parts.join(QLatin1Char(' '));
    }
    // Under rights control with every right of the catalogue but `withheld`.
    static Usd allRightsBut(qint64 sn, const QVector<int> &withheld)
    {
        // Starts with no right granted and then goes over the entries the operator's list already
        // has, granting those not withheld. With everything else granted, a refusal cannot come
        // from a right outside the row.
        Usd u = signedInWithRights(sn, {});
        for (auto it = u.RightsList.begin(); it != u.RightsList.end(); ++it)
            it->SHIFOUSHOUQUAN = !withheld.contains(it.key());
        return u;
    }
    // Returns nullptr for an operation the table does not list; callers test for that before they
    // use the row.
    static const TWriteRight *row(const QString &operation)
    {
        for (const TWriteRight &r : WriteRights())
            if (QLatin1String(r.operation) == operation)
                return &r;
        return nullptr;
    }

private slots:
    void init()
    {
        // Has to come first, because dm and gw are used by everything below.
        openGateway();
        exec("INSERT INTO G_JCXXB (AAC001, AAC003) VALUES (1, '张三')");
        exec("INSERT INTO G_AE02_A1 (DEPTSN, DEPTNAME) VALUES (300, '内科')");
        exec("INSERT INTO G_AE01_A1 (USERSN, USERNAME, USERPASSWORD) VALUES (60, '护士', 'old')");
        exec("INSERT INTO G_AC02 (LIUSHUISN, MUBANFENLEI, MUBANMINGCHENG) VALUES (400, '处方', '处方一')");
        exec("INSERT INTO G_3MLB (LBSN, LBMC) VALUES (600, '抗生素')");
        // This log and the attachment, measurement and order below belong to operator 10. The
        // walks for one's own and for another's row depend on that number.
        exec("INSERT INTO G_MR_A1 (MENZHENJILUSN, BINGRENSN, SHUXIEZHESN) VALUES (1100, 1, 10)");
        exec("INSERT INTO G_FJ_A1 (LIUSHUISN, BINGRENSN, USERSN) VALUES (1200, 1, 10)");
        exec("INSERT INTO G_JCXXB_A2 (MINGXIJILUSN, BINGRENSN, CAOZUOYUANSN) VALUES (1300, 1, 10)");
        exec("INSERT INTO G_YIZHU_A1 (YIZHUJILUSN, BINGRENSN, YIZHUZHESN) VALUES (1500, 1, 10)");
        exec("INSERT INTO G_AE23_A1 (SHOUFEIDANJUHAO, BINGRENSN, SHOUFEISHIJIAN, XJ_A1K2, XJ_A2K2) "
             "VALUES (3001, 1, FUN_NOW(), 50, 30)");
        // Not yet reversed, so MenZhen_XiuGaiYiChongZheng has a flag to change, and state() would
        // notice if it were changed in spite of a refusal.
        exec("INSERT INTO G_BA02_A2207A_2601 (MINGXIJILUSN, OMSGID, SHOUFEIDANJUHAO, CHONGZHENG_SHIFOUCHONGZHENG) "
             "VALUES (970, 'OM-1', 3002, FALSE)");
        // an index switched off, for the console to switch on
        dm->FDConnection_MainFireBird().executeImmediate(QStringLiteral("CREATE INDEX IX_W_3MLB ON G_3MLB (LBMC)"));
        // state() counts the inactive indexes, so one switched on by a refused console call would
        // show.
        dm->FDConnection_MainFireBird().executeImmediate(QStringLiteral("ALTER INDEX IX_W_3MLB INACTIVE"));
        // every flow that reaches the platform signs in first: a refused one must not
        gw->presetSignIn(*dm, QString());
    }
    void cleanup() { closeGateway(); }

    // A settlement that finds the day's sign-in missing signs in by itself, stored under the
    // settlement's right: the cashier needs no right of the sign-in window for it.
    void settlementSignsInUnderItsOwnRight()
    {
        THuNanYB yb;
        yb.JiaZaiJieKouPeiZhi();
        // Holds the settlement right alone; InsuranceSignIn is missing on purpose.
        const Usd cashier = signedInWithRights(50, {Right::InsuranceSettlement});
        _Rec_2207_Out out;
        QList<_Rec_2207_Out_setldetail> detail;
        QString msgid, error, jilu;
        // Whether the settlement itself succeeds is not asked. The checks below look at the
        // sign-in: it was not refused for the sign-in window's right, it was the first message
        // sent, and its number was stored.
        yb.MenZhen_JieSuan(cashier, settlement(), out, detail, msgid, error, jilu);
        QVERIFY2(error != cashier.NoPermitWarning(Right::InsuranceSignIn), qPrintable(error));
        QVERIFY(!gw->journal().isEmpty());
        QCOMPARE(gw->journal().first().infno, QStringLiteral("9001"));
        QCOMPARE(dm->Query("SELECT YBJK_LAST_SIGN_NO FROM G_AC01_A2").value(0, 0).toString(), gw->currentSignNo());
    }

    // A gateway call that names no operator never signs in for the clinic: while the day's
    // sign-in is missing it is refused, and nothing leaves or is stored.
    void callWithoutOperatorDoesNotSignIn()
    {
        THuNanYB yb;
        yb.JiaZaiJieKouPeiZhi();
        // Contains the stored sign-in number too, so the comparison at the end also shows that no
        // sign-in was saved.
        const QString before = state();
        const QDateTime t = dm->DBExecProc_GetDBServerDateTime();
        QString answer, error;
        // The request is built as in institutionEnquiry, but no OperatorScope is set, so there is
        // no operator in whose name a sign-in could be made.
        QCOMPARE(yb.Call_InterfaceService(yb.JSON_5101_InputMakeString(yb.Create_msgid(false, t),
                                                                       THuNanYB::_DateTimeToStr_1(t)),
                                          answer, error),
                 THuNanYB::NotSent);
        QCOMPARE(error, THuNanYB::NoOperatorSignInRefusal());
        QVERIFY(gw->journal().isEmpty());
        QCOMPARE(state(), before);
    }

    // An enquiry window's operator who holds its right alone signs in by the enquiry's call,
    // and the enquiry goes out after the 9001.
    void enquirySignsInUnderItsWindowsRight()
    {
        const Usd clerk = signedInWithRights(50, {Right::InsurancePersonSiteQuery});
        QString answer, error;
        // The result is not used; the journal tells what was sent and in which order.
        institutionEnquiry(clerk, Right::InsurancePersonSiteQuery, answer, error);
        QVERIFY2(error != clerk.NoPermitWarning(Right::InsurancePersonSiteQuery), qPrintable(error));
        // The sign-in and the enquiry and nothing else: a third entry would mean that one of them
        // was repeated.
        QCOMPARE(gw->journal().size(), 2);
        QCOMPARE(gw->journal().first().infno, QStringLiteral("9001"));
        QCOMPARE(gw->journal().last().infno, QStringLiteral("5101"));
        QCOMPARE(dm->Query("SELECT YBJK_LAST_SIGN_NO FROM G_AC01_A2").value(0, 0).toString(), gw->currentSignNo());
    }

    // Every write operation the sources hold is in the table, and every row of the table is
    // still an operation of the sources.
    void tableListsEveryWriteOperation()
    {
        const QString root = sourceRoot();
        // Looks for a file known to be in the tree, so that an unset or wrong path fails here with
        // a clear text and not later as a long list of stale rows.
        QVERIFY2(!root.isEmpty() && QFileInfo::exists(root + QStringLiteral("/data/UWriteRights.cpp")),
                 "CLINIC_SOURCE_DIR names the source tree");
        const QStringList found = writeOperations(root, {QStringLiteral("data"), QStringLiteral("insurance"),
                                                         QStringLiteral("tools")});
        QVERIFY(found.size() > 100); // the reading finds the operations at all
        // The two directions of the comparison. Both lists are filled completely before they are
        // checked, so a failure names all the operations concerned and not just the first.
        QStringList unlisted, stale;
        for (const QString &op : found)
            if (!row(op))
                unlisted << op;
        for (const TWriteRight &r : WriteRights())
            if (!found.contains(QLatin1String(r.operation)))
                stale << QLatin1String(r.operation);
        QVERIFY2(unlisted.isEmpty(), qPrintable(QStringLiteral("write operations missing from data/UWriteRights.cpp: ")
                                                + unlisted.join(QStringLiteral(", "))));
        QVERIFY2(stale.isEmpty(), qPrintable(QStringLiteral("rows of no write operation: ") + stale.join(QStringLiteral(", "))));
    }

    // Every right of a row that the operation checks has its walk, and every walk is of a row.
    void everyCheckedRightIsWalked()
    {
        const QList<Walk> all = walks();
        QStringList missing;
        for (const TWriteRight &r : WriteRights()) {
            // Rows marked as not checked need no walk, and the second loop rejects a walk made for
            // one of them.
            if (!r.checked)
                continue;
            for (int right : r.rights)
                if (std::none_of(all.cbegin(), all.cend(), [&](const Walk &w) {
                        // Operation and right must both match, so an operation open to two rights
                        // needs a walk for each: GuaHaoDan_CheXiaoJieZhen has one for
                        // TicketManagement and one for AcceptTicket.
                        return QLatin1String(w.operation) == QLatin1String(r.operation) && w.right == right;
                    }))
                    missing << QStringLiteral("%1 (%2)").arg(QLatin1String(r.operation)).arg(right);
        }
        QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("no walk: ") + missing.join(QStringLiteral(", "))));
        for (const Walk &w : all) {
            // The other direction: a walk whose name is misspelt, whose row is not checked or
            // whose right is not in the row would prove nothing about the table.
            const TWriteRight *r = row(QLatin1String(w.operation));
            QVERIFY2(r && r->checked && r->rights.contains(w.right), w.operation);
        }
    }

    void walk_data()
    {
        // Only the index goes through the data table. A Walk holds a std::function, and a column
        // would need its type to be known to Qt's meta-type system.
        QTest::addColumn<int>("index");
        const QList<Walk> all = walks();
        for (int i = 0; i < all.size(); ++i)
            QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(all[i].operation)).arg(all[i].right)))
                << i;
    }
    // Without any right of its row the operation refuses with the walked right's text and
    // changes nothing, here or on the platform; with the walked right alone that right is no reason to refuse.
    void walk()
    {
        QFETCH(int, index);
        // Taken from a list built anew; the index fits because walks() keeps its order.
        const Walk w = walks().at(index);
        const TWriteRight *r = row(QLatin1String(w.operation));
        QVERIFY(r);
        // All rights of the row are withheld and not just the walked one. Where either of two
        // rights opens a path, leaving the other granted would let the operation through. Rights
        // named in also stay granted, as LogWriting does when operator 11 saves over another's
        // log.
        QVector<int> withheld;
        for (int right : r->rights)
            if (!w.also.contains(right))
                withheld << right;
        const Usd without = allRightsBut(w.operatorSN, withheld);
        // Taken directly before the refused call, as is the length of the journal, so that a
        // difference afterwards can only stem from that call.
        const QString before = state();
        const qsizetype sent = gw->journal().size();
        // The whole text is compared, so a refusal that names a different right fails as well, and
        // so does an empty text, which would mean that the operation went through.
        QCOMPARE(w.call(*dm, without), without.NoPermitWarning(w.shows ? w.shows : w.right));
        QCOMPARE(state(), before);
        QCOMPARE(gw->journal().size(), sent); // nothing reached the platform either

        // The comparisons above have shown the counted data unchanged, so the second call starts
        // from the same rows. The operator now holds the walked right and those in also, and
        // nothing else; a further right that the path needs would show up if it belongs to the
        // row.
        Usd with = signedInWithRights(w.operatorSN, {w.right});
        for (int right : w.also)
            with.RightsList[right].SHIFOUSHOUQUAN = true;
        // May be empty, or tell of another failure caused by the sparse arguments. Only the
        // refusal texts of the row's rights are ruled out below.
        const QString refusal = w.call(*dm, with);
        for (int right : r->rights)
            QVERIFY2(refusal != with.NoPermitWarning(right), qPrintable(refusal));
    }
};

// In a build with Qt Widgets this creates a QApplication, which the console window opened by some
// walks needs.
QTEST_MAIN(TestWriteRights)
#include "tst_write_rights.moc"
