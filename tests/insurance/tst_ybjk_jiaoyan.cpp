// The check of a charge bill before it is uploaded for settlement: each check failing alone,
// several failures reported together in order, and the bill whose earlier settlement is
// still of unknown outcome.
#include "JieSuanFixture.h"
#include "data/UMainDataModule.h"
#include "insurance/gateway/UYBJK_JiXianBan.h"
#include "tests/support/TestDatabase.h"

#include <QtTest>

using namespace jiesuanfixture;

namespace {

// Runs the pre-upload check once per data row, each time on a newly built database holding one
// bill that passes. A row's SQL statements spoil that bill, then the check's return value and its
// whole message are compared with what the row expects. The constants hold the message head and
// the single error texts, from which the rows assemble their expectations. The check object is
// given no data module, so the module must be registered globally before it runs and unregistered
// before it is destroyed.
const QString kHead = QStringLiteral("【HIS】收费单传输医保前本地逻辑校验错误，错误信息是:\r\n");
const QString kSettled = QStringLiteral("[*]这张收费单据已经医保报账，不能重复报账!");
const QString kPrepay = QStringLiteral("[*]这张收费单据个人是扣预付费,扣预付费单据不能医保刷卡报账!");
const QString kArrears = QStringLiteral("[*]这张收费单据存在个人欠费，医保刷卡单据不能有个人欠费!");
const QString kIcd = QStringLiteral("[*]这张收费单据没有设置医保疾病诊断名称或疾病编码!");
const QString kDoctorCode = QStringLiteral("[*]这张收费单据开单医生没有医保医师编码对照赋码!");
const QString kDeptCode = QStringLiteral("[*]这张收费单据开单科室没有医保科室编码对照赋码或者赋码未上传!");
const QString kItems = QStringLiteral("[*]这张收费单据以下收费项目没有医保编码对照赋码或没有上传对照赋码!");
const QString kExpired = QStringLiteral("[*]这张收费单据以下收费项目库存超过有效期!");

} // namespace

class TestYbjkJiaoYan : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::TestDatabase> db;
    std::unique_ptr<TMyDataModule> dm;

private slots:
    // Qt Test calls this before each data row, not once per function, so the changes one row makes
    // cannot reach the next.
    void init()
    {
        db = std::make_unique<testsupport::TestDatabase>();
        dm = std::make_unique<TMyDataModule>();
        dm->Connect(db->params());
        SetMyDataModule(dm.get());
        insertBill(*dm);
    }
    void cleanup()
    {
        // The global pointer is cleared before its object goes, and the connection closes before
        // the database under it is removed.
        SetMyDataModule(nullptr);
        dm.reset();
        db.reset();
    }

    void checks_data()
    {
        QTest::addColumn<QStringList>("statements"); // applied to the ready bill
        QTest::addColumn<qint64>("bill");
        // Each error brings its own leading line break and kHead already ends in one, so a blank
        // line separates the head from the first error.
        QTest::addColumn<QString>("expected"); // the whole message after the head; empty: passes
        QTest::newRow("ready") << QStringList() << kBill << QString();
        QTest::newRow("settled") << QStringList{"UPDATE G_AE23_A1 SET YBJK_SETL_ID = 'S1'"} << kBill
                                 << "\r\n" + kSettled;
        QTest::newRow("blank settlement id counts as unsettled")
            << QStringList{"UPDATE G_AE23_A1 SET YBJK_SETL_ID = '  '"} << kBill << QString();
        QTest::newRow("prepayment") << QStringList{"UPDATE G_AE23_A1 SET FUKUAN_A2 = '预付费抵扣'"} << kBill
                                    << "\r\n" + kPrepay;
        // 45.49 is one cent below the 45.50 that the settlement tests show for this bill, so a
        // difference of one cent is enough for a refusal.
        QTest::newRow("arrears") << QStringList{"UPDATE G_AE23_A1 SET XJ_A2K3 = 45.49"} << kBill << "\r\n" + kArrears;
        QTest::newRow("no diagnosis code") << QStringList{"UPDATE G_AE23_A1 SET ICDBIANMA = ' '"} << kBill
                                           << "\r\n" + kIcd;
        QTest::newRow("doctor without code") << QStringList{"UPDATE G_AE01_A1 SET YBJK_YISHIBIANMA = NULL"} << kBill
                                             << "\r\n" + kDoctorCode;
        QTest::newRow("department code not uploaded")
            << QStringList{"UPDATE G_AE02_A1 SET YBJK_SHIFOUSHANGCHUAN = FALSE"} << kBill << "\r\n" + kDeptCode;
        QTest::newRow("one item not uploaded")
            << QStringList{"UPDATE G_3MMX_A3 SET YBJK_FUMA_SHIFOUSHANGCHUAN = FALSE WHERE MLSN = 6"} << kBill
            << "\r\n" + kItems + QStringLiteral("\r\n  目录ID:6  名称:注射费  规格:0.25g*24  单位:盒");
        QTest::newRow("two items uncoded")
            << QStringList{"DELETE FROM G_3MMX_A3"} << kBill
            << "\r\n" + kItems + QStringLiteral("\r\n  目录ID:5  名称:阿莫西林胶囊  规格:0.25g*24  单位:盒") +
                   QStringLiteral("\r\n  目录ID:6  名称:注射费  规格:0.25g*24  单位:盒");
        // The last valid day already counts as expired: a batch dated today is refused, while the
        // next row, dated tomorrow, passes.
        QTest::newRow("batch expires today")
            << QStringList{"UPDATE G_KC_R2 SET YOUXIAORIQI = CURRENT_DATE"} << kBill
            << "\r\n" + kExpired + QStringLiteral("\r\n  目录ID:5  名称:阿莫西林胶囊  规格:0.25g*24  数量:2  单位:盒  有效日期:") +
                   QDate::currentDate().toString("yyyy-MM-dd");
        QTest::newRow("batch expires tomorrow")
            << QStringList{"UPDATE G_KC_R2 SET YOUXIAORIQI = CURRENT_DATE + 1"} << kBill << QString();
        // Expiry is judged through the bill's stock issue rows in G_KC_C1. Without them even a
        // batch that expired yesterday raises nothing.
        QTest::newRow("no stock issue, expired batch ignored")
            << QStringList{"UPDATE G_KC_R2 SET YOUXIAORIQI = CURRENT_DATE - 1", "DELETE FROM G_KC_C1"} << kBill
            << QString();
        // No bill 78 exists. The check must still refuse it, and it does so with exactly these two
        // errors.
        QTest::newRow("missing bill") << QStringList() << qint64(78) << "\r\n" + kSettled + "\r\n" + kDeptCode;
        QTest::newRow("prepayment and no diagnosis, in order")
            << QStringList{"UPDATE G_AE23_A1 SET FUKUAN_A2 = '预付费抵扣', ICDBIANMA = NULL"} << kBill
            << "\r\n" + kPrepay + "\r\n" + kIcd;
        QTest::newRow("uncertain settlement")
            << QStringList{"INSERT INTO G_BA02_A2207A_2601 (MINGXIJILUSN, OMSGID, SHOUFEIDANJUHAO, R_GUID, "
                           "R_LASTMODIFYTIME) VALUES (1, 'OM1', 77, 'g', CURRENT_TIMESTAMP)"}
            << kBill << "\r\n" + TYiBaoJiXianBan::DaiChongZhengTiShi();
        // Same pending row as above but marked as reversed, which frees the bill again.
        QTest::newRow("reversed settlement")
            << QStringList{"INSERT INTO G_BA02_A2207A_2601 (MINGXIJILUSN, OMSGID, SHOUFEIDANJUHAO, R_GUID, "
                           "R_LASTMODIFYTIME, CHONGZHENG_SHIFOUCHONGZHENG) VALUES (1, 'OM1', 77, 'g', "
                           "CURRENT_TIMESTAMP, TRUE)"}
            << kBill << QString();
        // The doubled quotes are SQL escapes, so the column holds quote characters and differs
        // from the plain prepayment text. The check therefore finds no prepayment.
        QTest::newRow("text that looks like SQL stays a value")
            << QStringList{"UPDATE G_AE23_A1 SET FUKUAN_A2 = '预付费抵扣'' OR ''1''=''1'"} << kBill << QString();
    }
    void checks()
    {
        QFETCH(QStringList, statements);
        QFETCH(qint64, bill);
        QFETCH(QString, expected);
        for (const QString &s : statements)
            dm->Execute(s);
        TYiBaoJiXianBan jk;
        QString error;
        const bool ok = jk.ShouFeiDanShangChuanQianJiaoYan(int(bill), error);
        QCOMPARE(ok, expected.isEmpty());
        // On success the message must be wholly empty; a head without errors would fail here.
        QCOMPARE(error, expected.isEmpty() ? QString() : kHead + expected);
    }
};

QTEST_GUILESS_MAIN(TestYbjkJiaoYan)
#include "tst_ybjk_jiaoyan.moc"
