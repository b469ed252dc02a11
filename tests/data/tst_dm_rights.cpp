// Every write a right guards refuses an operator without that right by itself (every
// workstation reaches the database as the same user, so a window that forgets the check, or a
// second caller, must not get past it), writes with the right, and writes for everyone while
// rights control is off.
#include "data/UMainDataModule.h"
#include "data/UMainDataModule_Records_Catalogue.h"
#include "data/UMainDataModule_Records_Stock.h"
#include "tests/data/tst_dm_stock_fixture.h"
#include "tests/support/SignedIn.h"
#include "tests/support/TestDatabase.h"

#include <QtTest>
#include <functional>

using testsupport::signedIn;
using testsupport::signedInWithRights;

namespace {

using Usd = TmyUserSecurityData;
using Call = std::function<bool(TMyDataModule &, const Usd &)>;

// One guarded write: the right it needs, the operator it runs as (a deletion of one's own row
// differs from someone else's), the call, and a query whose answer the write changes.
struct Case {
    const char *name;
    // Key in RightsList, and also the number from which the expected refusal text is built.
    int right;
    qint64 operatorSN;
    // Returns true when the write went through. Calls that return a new number are turned into a
    // bool with "> 0", calls without a result go through reported().
    Call call;
    // Its answer has to differ after a successful write, or the two permitted runs of the case
    // fail. For a change it therefore reads the changed column, as a row count would stay the
    // same.
    const char *probe;
};

// An empty value passed for a column leaves that column alone: ownPasswordNeedsNoRight() passes it
// for the name and still reads 护士 afterwards.
const TValue E;

// An operation that reports failure only through LastErrorText().
bool reported(TMyDataModule &dm, const std::function<void()> &f)
{
    // A text left over from an earlier failure could be taken for a failure of f. Here the module
    // is new for each data row, so no earlier case can leave one.
    f();
    return dm.LastErrorText().isEmpty();
}

// The number decides what a case does with the record: 1001 is inserted by init() and gets
// changed, 1003 is not and gets added.
_T3MLRec item(qint64 mlsn, const QString &name)
{
    _T3MLRec r;
    r.MLSN = mlsn;
    r.LB_3MDLB = QStringLiteral("西药");
    r.MC = name;
    r.DW = QStringLiteral("盒");
    r.DJ_SJ = Decimal::of("2.5");
    return r;
}

// A salePrice of 2.5 equals SJ_before and leaves the price as it was; another value, such as 3.25,
// makes the receipt carry a price change as well.
_PinMuRuKuMingXiRec receiptLine(qint64 id, const Decimal &salePrice)
{
    _PinMuRuKuMingXiRec r;
    r.MINGXIJILUSN = id;
    r.MLSN = 1001;
    r.MC = QStringLiteral("物品1001");
    r.DW = QStringLiteral("盒");
    r.RUKUSHULIANG = r.SHENGYUSHULIANG = 5;
    // Equal on purpose, so that the sale price is the one price a caller can make differ.
    r.JJ_before = r.JJ_now = Decimal::of("1.5");
    r.SJ_before = Decimal::of("2.5");
    r.SJ_now = salePrice;
    return r;
}

// The list is built on the first call and lives until the program ends, so guardedWrite() may keep
// a reference into it and an index stays valid between the data function and the test. A new case
// needs its starting rows in init(), unless the database already brings them, and a probe that its
// write changes.
const QList<Case> &cases()
{
    static const QList<Case> list = {
        // operators and departments
        {"staff add", 10020, 50,
         [](TMyDataModule &dm, const Usd &u) {
             return dm.CaoZuoYuan_ZengJia(u, QStringLiteral("新员工"), E, E, E, E, E, E, E, E, E, E, E, E, E, E, E, E,
                                          E, E, E, E, E) > 0;
         },
         "SELECT COUNT(*) FROM G_AE01_A1"},
        {"staff change", 10020, 50,
         [](TMyDataModule &dm, const Usd &u) {
             // Operator 50 changes the row of 60, so this is never a change to one's own data.
             return dm.CaoZuoYuan_XiuGai(u, 60, QStringLiteral("改名"), E, E, E, E, E, E, E, E, E, E, E, E, E, E, E, E,
                                         E, E, E, E, E);
         },
         "SELECT USERNAME FROM G_AE01_A1 WHERE USERSN = 60"},
        {"staff password of another", 10020, 50,
         [](TMyDataModule &dm, const Usd &u) {
             // Passes the password alone, as ownPasswordNeedsNoRight() does, but for somebody
             // else's row: here the right is needed.
             return dm.CaoZuoYuan_XiuGai(u, 60, E, E, QStringLiteral("x"), E, E, E, E, E, E, E, E, E, E, E, E, E, E, E,
                                         E, E, E, E);
         },
         "SELECT USERPASSWORD FROM G_AE01_A1 WHERE USERSN = 60"},
        {"department add", 10030, 50,
         [](TMyDataModule &dm, const Usd &u) {
             return dm.KeShiBuMen_ZengJia(u, QStringLiteral("新科室"), QStringLiteral("临床"), false, QString()) > 0;
         },
         "SELECT COUNT(*) FROM G_AE02_A1"},
        {"department change", 10030, 50,
         [](TMyDataModule &dm, const Usd &u) {
             return dm.KeShiBuMen_XiuGai(u, 300, QStringLiteral("改名科"), E, E, E);
         },
         "SELECT DEPTNAME FROM G_AE02_A1 WHERE DEPTSN = 300"},
        // print templates
        {"template add", 10040, 50,
         [](TMyDataModule &dm, const Usd &u) {
             return dm.DaYinMuBan_ZengJia(u, QStringLiteral("新模板"), QStringLiteral("处方"), QString(), "x", false,
                                          false) > 0;
         },
         "SELECT COUNT(*) FROM G_AC02"},
        {"template change", 10040, 50,
         [](TMyDataModule &dm, const Usd &u) {
             return dm.DaYinMuBan_XiuGai(u, 400, QStringLiteral("改名"), QString(), QString(), false, true, false);
         },
         "SELECT MUBANMINGCHENG FROM G_AC02 WHERE LIUSHUISN = 400"},
        {"built-in template delete", 10040, 50,
         [](TMyDataModule &dm, const Usd &u) { return dm.DaYinMuBan_ShanChu(u, 401, true); },
         "SELECT COUNT(*) FROM G_AC02"},
        // business rules and membership types
        {"rules write", 10060, 50,
         [](TMyDataModule &dm, const Usd &u) {
             Usd::_TXiTongGuiZeCanShuRecord rec;
             // With true the call loads the stored rules into rec, with false it writes them.
             // Loading first keeps the rules this case does not touch at their stored values.
             dm.DuXieGuiZeCanShuPeiZhi(u, true, rec);
             // Negating the loaded value guarantees a change whatever the database starts with.
             rec.GLO_QIYONGQUANXIANKONGZHI = !rec.GLO_QIYONGQUANXIANKONGZHI;
             rec.GLO_TS_CHEXIAOSHOUFEIDAN = 77;
             // This write may report a refusal by throwing. The exception becomes false here, but
             // guardedWrite() still expects the refusal text in LastErrorText().
             try {
                 dm.DuXieGuiZeCanShuPeiZhi(u, false, rec);
             } catch (const std::exception &) {
                 return false;
             }
             return true;
         },
         "SELECT QIYONGQUANXIANKONGZHI, TS_CHEXIAOSHOUFEIDAN FROM G_AC01"},
        {"membership ratio", 10060, 50,
         [](TMyDataModule &dm, const Usd &u) {
             // init() inserts no row 02, so the case relies on the prepared database having one
             // with a ratio other than 50; without it the probe would be empty both before and
             // after.
             return dm.HuiYuanGuiZe_XiuGai(u, QStringLiteral("02"), E, E, TValue(Decimal::of("50")));
         },
         "SELECT SHOUFEIBILI FROM G_JCXXB_A3C1 WHERE HUIYUANLEIXINGHAO = '02'"},
        // TV display
        {"TV display rules", 10070, 50,
         [](TMyDataModule &dm, const Usd &u) {
             return reported(dm, [&] {
                 dm.TVZhanShiPingGuiZe_BaoCun(u, QStringLiteral("改"), "A", "B", "C", 20, 0xff00ff00, 5, true, true,
                                              true, true, true, 12, 0xff000000, 0xffffffff, 3, 4);
             });
         },
         "SELECT AM01A3_ZHANSHIPING_FANGSHI FROM G_AM01"},
        {"TV upgrade package", 10070, 50,
         [](TMyDataModule &dm, const Usd &u) {
             // Passed by address, so it has to live until the call returns; the inner lambda runs
             // before this scope ends.
             const QByteArray pkg("package");
             // The probe reads the stored size instead of the bytes, and COALESCE gives -1 while
             // there is no size yet.
             return reported(dm, [&] { dm.TVZhanShiPingGuiZe_ShangChuanTVAPPShengJiBao(u, &pkg); });
         },
         "SELECT COALESCE(AM01A2_3_DAXIAO, -1) FROM G_AM01"},
        {"TV flags", 10070, 50,
         [](TMyDataModule &dm, const Usd &u) {
             return reported(dm, [&] { dm.TVAPP_PADAPP_BiaoZhiGengXin(u); });
         },
         "SELECT AM01A1_ZHANSHIPING FROM G_AM01"},
        {"TV picture add", 10070, 50,
         [](TMyDataModule &dm, const Usd &u) { return dm.TVZhanShiPingGuiZe_ShangChuanZhanShiTuPian(u, "png") > 0; },
         "SELECT COUNT(*) FROM G_AM01_A1"},
        {"TV picture delete", 10070, 50,
         [](TMyDataModule &dm, const Usd &u) { return dm.TVZhanShiPingGuiZe_ShanChuZhanShiTuPian(u, 500); },
         "SELECT COUNT(*) FROM G_AM01_A1"},
        {"TV text add", 10070, 50,
         [](TMyDataModule &dm, const Usd &u) {
             return dm.TVZhanShiPingGuiZe_ShangChuanZhanShiWenZi(u, QStringLiteral("欢迎")) > 0;
         },
         "SELECT COUNT(*) FROM G_AM01_A2"},
        {"TV text delete", 10070, 50,
         [](TMyDataModule &dm, const Usd &u) { return dm.TVZhanShiPingGuiZe_ShanChuZhanShiWenZi(u, 501); },
         "SELECT COUNT(*) FROM G_AM01_A2"},
        // catalogue and special prices
        {"sub-category add", 10010, 50,
         [](TMyDataModule &dm, const Usd &u) {
             return dm.SanDaMuluXiaoLeiBie_ZengJia(u, QStringLiteral("新类"), false) > 0;
         },
         "SELECT COUNT(*) FROM G_3MLB"},
        {"sub-category change", 10010, 50,
         [](TMyDataModule &dm, const Usd &u) {
             return dm.SanDaMuluXiaoLeiBie_XiuGai(u, 600, QStringLiteral("改类"), false);
         },
         "SELECT LBMC FROM G_3MLB WHERE LBSN = 600"},
        {"item write", 10010, 50,
         [](TMyDataModule &dm, const Usd &u) {
             // Item 1001 exists already, so this is a change and the probe reads the name, not the
             // number of rows.
             return dm.SanDaMulu_JiChuXinXiZengJiaHuoXiuGai(u, item(1001, QStringLiteral("改名")));
         },
         "SELECT MC FROM G_3MMX WHERE MLSN = 1001"},
        {"item delete", 10010, 50,
         [](TMyDataModule &dm, const Usd &u) { return dm.SanDaMulu_JiChuXinXiShanChu(u, 1004); },
         "SELECT COUNT(*) FROM G_3MMX"},
        {"item save", 10010, 50,
         [](TMyDataModule &dm, const Usd &u) {
             // Nothing in init() uses 1003, so the save has to add a row for the count to move.
             return dm.SanDaMulu_PinMuCunPan(u, item(1003, QStringLiteral("新品")), QDateTime(), _T3MLTiaoMaRec());
         },
         "SELECT COUNT(*) FROM G_3MMX"},
        {"barcode write", 10010, 50,
         [](TMyDataModule &dm, const Usd &u) {
             // In init() only item 1002 gets a barcode, so a new one for 1001 raises the count.
             return dm.SanDaMulu_TiaoXingMaZengJiaHuoXiuGai(u, 1001, 2, QStringLiteral("690123"));
         },
         "SELECT COUNT(*) FROM G_3MMX_A2"},
        {"barcode delete", 10010, 50,
         [](TMyDataModule &dm, const Usd &u) { return dm.SanDaMulu_TiaoXingMaShanChu(u, 1002); },
         "SELECT COUNT(*) FROM G_3MMX_A2"},
        {"special price add", 10632, 50,
         [](TMyDataModule &dm, const Usd &u) {
             // One clock reading serves both ends, so the period runs from exactly one day ago to
             // one day ahead and contains the present.
             const QDateTime now = QDateTime::currentDateTime();
             // Item 1001 already has special price 700 for about the same period. The probe
             // therefore looks for 701 by its number, so its answer does not depend on what
             // becomes of 700.
             return dm.SanDaMulu_TeJiaZengJia(u, 701, 1001, now.addDays(-1), now.addDays(1), Decimal::of("2.5"),
                                              Decimal::of("1.8"), QString());
         },
         "SELECT COUNT(*) FROM G_3MMX_A4B1 WHERE MINGXIJILUSN = 701"},
        {"special price stop", 10632, 50,
         [](TMyDataModule &dm, const Usd &u) { return dm.SanDaMulu_TeJiaTingZhi(u, 700); },
         "SELECT COUNT(*) FROM G_3MMX_A4B1"},
        // stock
        {"sale-price change", 10630, 50,
         [](TMyDataModule &dm, const Usd &u) {
             _PinMuShouJiaTiaoZhengRec r;
             r.MINGXIJILUSN = 801;
             r.MLSN = 1001;
             r.MC = QStringLiteral("物品1001");
             // DJ1 is the price before and DJ2 the one after; the probe must see DJ_SJ move.
             r.DJ1 = Decimal::of("2.5");
             r.DJ2 = Decimal::of("3.5");
             return dm.WuPinShouJiaTiaoZheng_DengJi(u, 800, QString(), {r}, true);
         },
         "SELECT DJ_SJ FROM G_3MMX WHERE MLSN = 1001"},
        {"receipt", 10310, 50,
         [](TMyDataModule &dm, const Usd &u) {
             // The sale price stays at 2.5, so this case tests the stock side alone; a receipt
             // that also changes the price has its own test below.
             return dm.WuPinRuKu_DengJi(u, 810, 1, QStringLiteral("普通进货入库"), QDateTime::currentDateTime(),
                                        {receiptLine(811, Decimal::of("2.5"))});
         },
         "SELECT KCSL FROM G_3MMX WHERE MLSN = 1001"},
        {"receipt correction", 10312, 50,
         [](TMyDataModule &dm, const Usd &u) {
             // With false the line is corrected. Only the value PH2 is passed and the other
             // columns get E, so the probe on CHANPINPIHAO shows the change.
             return dm.WuPinRuKu_JiuZhengRuKuMingXiJiLu(u, 900, 2001, false, E, E, QStringLiteral("PH2"), E, E, E,
                                                        QStringLiteral("批号录错"));
         },
         "SELECT CHANPINPIHAO FROM G_KC_R2 WHERE MINGXIJILUSN = 2001"},
        {"receipt line delete", 10312, 50,
         [](TMyDataModule &dm, const Usd &u) {
             // With true the same call removes the line, so there are no new values to pass, just
             // the reason. It is guarded by the same right as a correction.
             return dm.WuPinRuKu_JiuZhengRuKuMingXiJiLu(u, 900, 2001, true, E, E, E, E, E, E, QStringLiteral("重复"));
         },
         "SELECT COUNT(*) FROM G_KC_R2"},
        // arrears and prepayment
        {"arrears repayment", 10650, 50,
         [](TMyDataModule &dm, const Usd &u) {
             // The 30 repeats XJ_A2K2 of bill 3001 as inserted by init(), and 10 of it is repaid.
             return dm.ShouFeiDan_GeRenQianFeiHuiKuan(u, 1, 3001, Decimal::of("30"), Decimal::of("10"),
                                                     QStringLiteral("现金"));
         },
         "SELECT XJ_A2K3 FROM G_AE23_A1 WHERE SHOUFEIDANJUHAO = 3001"},
        {"arrears write-off", 10660, 50,
         [](TMyDataModule &dm, const Usd &u) { return dm.ShouFeiDan_GeRenQianFeiHeXiao(u, 3001, Decimal::of("30")); },
         "SELECT XJ_A2K4 FROM G_AE23_A1 WHERE SHOUFEIDANJUHAO = 3001"},
        {"prepayment account open", 10640, 50,
         [](TMyDataModule &dm, const Usd &u) { return dm.YuFuKuanZhangHu_KaiHu(u, 2); },
         "SELECT COUNT(*) FROM G_AE22_A1"},
        {"prepayment account lock", 10640, 50,
         [](TMyDataModule &dm, const Usd &u) { return dm.YuFuKuanZhangHu_SuoDingHuoJieSuo(u, 1, true); },
         "SELECT ISLOCKED FROM G_AE22_A1 WHERE BINGRENSN = 1"},
        {"prepayment deposit", 10640, 50,
         [](TMyDataModule &dm, const Usd &u) {
             // The account starts with XJ_K1 at 40, so a deposit of 20 must show there.
             return dm.YuFuKuanZhangHu_YuFuFeiJiaoKuan(u, 1, Decimal::of("20"), QStringLiteral("现金"), QString());
         },
         "SELECT XJ_K1 FROM G_AE22_A1 WHERE BINGRENSN = 1"},
        {"prepayment deposit void", 10640, 50,
         [](TMyDataModule &dm, const Usd &u) { return dm.YuFuKuanZhangHu_ZuoFeiYuFuFeiJiaoKuan(u, 1, 950); },
         "SELECT ZUOFEIBIAOZHI FROM G_AE22_A2 WHERE MINGXIJILUHAO = 950"},
        {"prepayment deduction void", 10640, 50,
         [](TMyDataModule &dm, const Usd &u) { return dm.YuFuKuanZhangHu_CheXiaoYuFuFeiKouKuan(u, 951, false); },
         "SELECT ZUOFEIBIAOZHI FROM G_AE22_A3 WHERE MINGXIJILUHAO = 951"},
        // outpatient logs
        {"own log delete", 10880, 10,
         [](TMyDataModule &dm, const Usd &u) { return dm.MenZhenRiZhi_ShanChu(u, 1100, QString()); },
         "SELECT COUNT(*) FROM G_MR_A1"},
        {"colleague's log delete", 10890, 11,
         [](TMyDataModule &dm, const Usd &u) { return dm.MenZhenRiZhi_ShanChu(u, 1100, QString()); },
         "SELECT COUNT(*) FROM G_MR_A1"},
        // patient files, attachments, health data
        {"seal a patient file", 11000, 50,
         [](TMyDataModule &dm, const Usd &u) { return dm.RenYuan_FengCunHuoJieFengCunDangAn(1, true, u); },
         "SELECT ISLOCKED FROM G_JCXXB WHERE AAC001 = 1"},
        {"unseal a patient file", 11000, 50,
         [](TMyDataModule &dm, const Usd &u) { return dm.RenYuan_FengCunHuoJieFengCunDangAn(3, false, u); },
         "SELECT ISLOCKED FROM G_JCXXB WHERE AAC001 = 3"},
        {"own attachment delete", 10950, 10,
         [](TMyDataModule &dm, const Usd &u) { return dm.FuJianTuPian_ShanChu(u, 1200); },
         "SELECT COUNT(*) FROM G_FJ_A1"},
        {"colleague's attachment delete", 10960, 11,
         [](TMyDataModule &dm, const Usd &u) { return dm.FuJianTuPian_ShanChu(u, 1200); },
         "SELECT COUNT(*) FROM G_FJ_A1"},
        {"own measurement delete", 10980, 10,
         [](TMyDataModule &dm, const Usd &u) { return dm.JianKangJianCe_ShanChu(u, 1300); },
         "SELECT COUNT(*) FROM G_JCXXB_A2"},
        {"colleague's measurement delete", 10990, 11,
         [](TMyDataModule &dm, const Usd &u) { return dm.JianKangJianCe_ShanChu(u, 1300); },
         "SELECT COUNT(*) FROM G_JCXXB_A2"},
    };
    return list;
}

} // namespace

// QtTest runs guardedWrite() once for each row of guardedWrite_data(), with init() and cleanup()
// around each run. A case thus meets the same starting rows three times: refused, permitted by its
// one right, and with rights control off. The other two tests cover the exceptions, one's own
// password and the price change inside a receipt.
class TestDmRights : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::TestDatabase> db;
    std::unique_ptr<TMyDataModule> dm;

    // The statements hold Chinese text as UTF-8 bytes, so they must be decoded as such before they
    // are sent.
    void exec(const char *sql) { dm->Execute(QString::fromUtf8(sql)); }
    // Flattens the whole answer into one text that can be compared: a row with 护士 and new gives
    // "护士|new". No rows give an empty text. Row ends are not marked, so two rows of one column
    // look like one row of two.
    QString probe(const char *sql)
    {
        const fb::DataSet ds = dm->Query(QString::fromUtf8(sql));
        QStringList values;
        for (int r = 0; r < ds.rowCount(); ++r)
            for (int c = 0; c < ds.fieldCount(); ++c)
                values << TValue::fromVariant(ds.value(r, c)).asString();
        return values.join(QLatin1Char('|'));
    }
    // Under rights control with every right of the catalogue except `right`.
    static Usd allRightsBut(qint64 sn, int right)
    {
        // The loop below only sets entries and adds none, so it relies on RightsList holding an
        // entry for each right even when nothing is granted.
        Usd u = signedInWithRights(sn, {});
        // Granting all the others is what exposes a check of the wrong right. For 10020 that entry
        // alone is false, so an operation that asked for 10030 instead would go through and fail
        // the test.
        for (auto it = u.RightsList.begin(); it != u.RightsList.end(); ++it)
            it->SHIFOUSHOUQUAN = it.key() != right;
        return u;
    }

private slots:
    // The starting rows are mostly written with plain SQL, not through the guarded operations.
    // Their numbers are the ones that cases() refers to, so change both together.
    void init()
    {
        db = std::make_unique<testsupport::TestDatabase>();
        dm = std::make_unique<TMyDataModule>();
        dm->Connect(db->params());
        exec("INSERT INTO G_JCXXB (AAC001, AAC003) VALUES (1, '张三')");
        // Patient 2 has no prepayment account, which the case that opens one needs.
        exec("INSERT INTO G_JCXXB (AAC001, AAC003) VALUES (2, '李四')");
        // Sealed from the start, so that unsealing has something to change.
        exec("INSERT INTO G_JCXXB (AAC001, AAC003, ISLOCKED, LOCKUSERSN) VALUES (3, '王五', TRUE, 1)");
        exec("INSERT INTO G_AE02_A1 (DEPTSN, DEPTNAME) VALUES (300, '内科')");
        // Number 60 is the target of the staff cases and the person signed in for the own-password
        // test.
        exec("INSERT INTO G_AE01_A1 (USERSN, USERNAME, USERPASSWORD) VALUES (60, '护士', 'old')");
        exec("INSERT INTO G_AC02 (LIUSHUISN, MUBANFENLEI, MUBANMINGCHENG) VALUES (400, '处方', '处方一')");
        exec("INSERT INTO G_AC02 (LIUSHUISN, MUBANFENLEI, MUBANMINGCHENG, SHIFOUNEIZHI) VALUES (401, '处方', '内置', TRUE)");
        exec("INSERT INTO G_AM01_A1 (MINGXIJILUSN, ZHANSHIPING_TUPIAN) VALUES (500, 'png')");
        exec("INSERT INTO G_AM01_A2 (MINGXIJILUSN, ZHANSHIPING_WENZI) VALUES (501, '通知')");
        exec("INSERT INTO G_3MLB (LBSN, LBMC) VALUES (600, '抗生素')");
        stocktest::addItem(*dm, 1001);
        stocktest::addItem(*dm, 1002);
        // Item 1004 gets no barcode, special price or batch here, so no such row hangs on it when
        // the delete case removes it. 1003 is left out for the case that adds it.
        stocktest::addItem(*dm, 1004);
        exec("INSERT INTO G_3MMX_A2 (MLSN, TIAOXINGMA, SHULIANG) VALUES (1002, '69000', 1)");
        // The period is reckoned from the database clock, yesterday to tomorrow, so the price is
        // running on whatever day the tests run.
        exec("INSERT INTO G_3MMX_A4B1 (MINGXIJILUSN, MLSN, KAISHISHIJIAN, JIEZHISHIJIAN, DENGJIRENSN, DENGJISHIJIAN, "
             "YUANJIA, TEJIA) VALUES (700, 1001, DATEADD(-1 DAY TO FUN_NOW()), DATEADD(1 DAY TO FUN_NOW()), 1, "
             "FUN_NOW(), 2.5, 2)");
        stocktest::addBatch(*dm, 2001, 1001, 10);
        exec("INSERT INTO G_AE23_A1 (SHOUFEIDANJUHAO, BINGRENSN, SHOUFEISHIJIAN, XJ_A1K2, XJ_A2K2) "
             "VALUES (3001, 1, FUN_NOW(), 50, 30)");
        // The totals 40 and 5 agree with the single deposit 950 and the single deduction 951
        // below; keep the three rows in step.
        exec("INSERT INTO G_AE22_A1 (BINGRENSN, XJ_K1, XJ_K2, ISLOCKED, USERSN) VALUES (1, 40, 5, FALSE, 50)");
        exec("INSERT INTO G_AE22_A2 (MINGXIJILUHAO, BINGRENSN, USERSN, JINE_K1, ZUOFEIBIAOZHI) "
             "VALUES (950, 1, 50, 40, FALSE)");
        exec("INSERT INTO G_AE22_A3 (MINGXIJILUHAO, BINGRENSN, USERSN, JINE_K2, ZUOFEIBIAOZHI, KOUFEIFANGSHI) "
             "VALUES (951, 1, 50, 5, FALSE, '手工扣款')");
        // Written by 10, like the attachment and the measurement below. The cases delete each as
        // 10 and as 11, and the two operators need different rights for it, here 10880 and 10890.
        exec("INSERT INTO G_MR_A1 (MENZHENJILUSN, BINGRENSN, SHUXIEZHESN) VALUES (1100, 1, 10)");
        exec("INSERT INTO G_FJ_A1 (LIUSHUISN, BINGRENSN, USERSN) VALUES (1200, 1, 10)");
        exec("INSERT INTO G_JCXXB_A2 (MINGXIJILUSN, BINGRENSN, CAOZUOYUANSN) VALUES (1300, 1, 10)");
    }
    void cleanup()
    {
        dm.reset();
        db.reset();
    }

    // QtTest calls this before init(), so there is no database or module yet; cases() can be read
    // because its lambdas are stored, not run.
    void guardedWrite_data()
    {
        // A plain index spares registering Case, with its std::function, as a type for test data.
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("who");
        for (int i = 0; i < cases().size(); ++i)
            for (const char *who : {"without the right", "with the right alone", "rights control off"})
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QString::fromUtf8(cases()[i].name),
                                                                        QString::fromLatin1(who))))
                    << i << QString::fromLatin1(who);
    }
    void guardedWrite()
    {
        QFETCH(int, index);
        QFETCH(QString, who);
        const Case &c = cases()[index];
        // The texts must match those in guardedWrite_data() exactly: one that is not recognised
        // falls through to the last choice and runs with rights control off.
        const Usd u = who == QLatin1String("without the right")       ? allRightsBut(c.operatorSN, c.right)
                      : who == QLatin1String("with the right alone") ? signedInWithRights(c.operatorSN, {c.right})
                                                                       : signedIn(c.operatorSN);
        // Has to be read before the call, as the comparisons below need the earlier state.
        const QString before = probe(c.probe);
        const bool ok = c.call(*dm, u);
        if (who == QLatin1String("without the right")) {
            QVERIFY(!ok);
            // A bare false could also come from a missing row or bad data. Comparing the text
            // proves that the refusal was for this very right.
            QCOMPARE(dm->LastErrorText(), u.NoPermitWarning(c.right));
            QCOMPARE(probe(c.probe), before); // nothing reached the database
        } else {
            QVERIFY2(ok, qPrintable(dm->LastErrorText()));
            // A reported success is not enough, the data must have moved. This also shows that the
            // probe notices the write, which gives the unchanged answer in the refused run its
            // meaning.
            QVERIFY(probe(c.probe) != before);
        }
    }

    // Everyone may change his own password, and only that, without the operators' right.
    void ownPasswordNeedsNoRight()
    {
        // Rights control is on and no right is granted, so the change can only pass because 60
        // edits row 60.
        const Usd nurse = signedInWithRights(60, {});
        QVERIFY(dm->CaoZuoYuan_XiuGai(nurse, 60, E, E, QStringLiteral("new"), E, E, E, E, E, E, E, E, E, E, E, E, E, E,
                                      E, E, E, E, E));
        QCOMPARE(probe("SELECT USERPASSWORD FROM G_AE01_A1 WHERE USERSN = 60"), QStringLiteral("new"));
        // Adding a name to the password makes it an ordinary staff change, which needs 10020.
        QVERIFY(!dm->CaoZuoYuan_XiuGai(nurse, 60, QStringLiteral("改名"), E, QStringLiteral("newer"), E, E, E, E, E, E,
                                       E, E, E, E, E, E, E, E, E, E, E, E, E));
        QCOMPARE(dm->LastErrorText(), nurse.NoPermitWarning(10020));
        // Neither half was kept: the password is still new, not newer, so the permitted part is
        // not written on its own.
        QCOMPARE(probe("SELECT USERNAME, USERPASSWORD FROM G_AE01_A1 WHERE USERSN = 60"), QStringLiteral("护士|new"));
    }

    // A receipt's new sale price is part of the receipt: the receipt's right books it.
    void receiptBooksItsSalePriceChange()
    {
        const Usd receiver = signedInWithRights(50, {10310});
        // 3.25 against the earlier 2.5 makes this receipt change the sale price, though the
        // receiver holds 10310 and not 10630.
        QVERIFY2(dm->WuPinRuKu_DengJi(receiver, 810, 1, QStringLiteral("普通进货入库"), QDateTime::currentDateTime(),
                                      {receiptLine(811, Decimal::of("3.25"))}),
                 qPrintable(dm->LastErrorText()));
        // Read as text to pin the stored value exactly, including its four decimal places.
        QCOMPARE(probe("SELECT CAST(DJ_SJ AS VARCHAR(20)) FROM G_3MMX WHERE MLSN = 1001"), QStringLiteral("3.2500"));
        // The price change inside the receipt also leaves exactly one row of its own.
        QCOMPARE(probe("SELECT COUNT(*) FROM G_KC_T2 WHERE MLSN = 1001"), QStringLiteral("1"));
        // the lent right ends with the receipt
        _PinMuShouJiaTiaoZhengRec r;
        r.MINGXIJILUSN = 821;
        r.MLSN = 1001;
        // Starts from the 3.25 just booked, so the missing right is what stops the call and not an
        // outdated price.
        r.DJ1 = Decimal::of("3.25");
        r.DJ2 = Decimal::of("4");
        // Uses the same receiver object as the receipt, so a right that stayed granted in it would
        // show here.
        QVERIFY(!dm->WuPinShouJiaTiaoZheng_DengJi(receiver, 820, QString(), {r}, true));
        QCOMPARE(dm->LastErrorText(), receiver.NoPermitWarning(10630));
    }
};

QTEST_GUILESS_MAIN(TestDmRights)
#include "tst_dm_rights.moc"
