// A day at the clinic, end to end through the program's own classes on a fresh database: a
// patient registered with a ticket, the doctor accepts and writes an order of three stock items
// and a treatment, the cashier charges it from the order list paying from the prepayment
// account, stock falls batch by batch in expiry order, the bill prints, and the cancelled bill
// gives stock and prepayment back exactly.
#include "clinic/UFrame_YiZhu.h"
#include "clinic/UGuaHaoDengJiCunPan.h"
#include "core/UMessageBoxRecorder.h"
#include "core/UzqkFunPack.h"
#include "data/UMainDataModule.h"
#include "printing/UFRDataModule.h"
#include "printing/UFrame_PRN.h"
#include "printing/report/ReportOutput.h"
#include "tests/support/AdminSignIn.h"
#include "tests/support/AppFixture.h"
#include "tests/support/SignedIn.h"
#include "tests/support/PrintCapture.h"
#include "data/UMainDataModule_Records_Charging.h"
#include "data/UMainDataModule_Records_Clinical.h"
#include "data/UMainDataModule_Records_Stock.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

// Drives the program's data module, registration class and order frame in one long test, where
// each step feeds the next: the registration returns the patient number, the order number selects
// the row in the frame, and the charge leaves the bill number that later queries use. Message
// boxes are answered from a queue filled before each click, and results are read back by SQL
// instead of from the frame. The steps cannot be reordered or run alone, because the expected
// stock and balances are running totals. The fixture opens the database before the test body and
// closes it afterwards.
class TestDayAtTheClinic : public QObject, protected testsupport::AppFixture {
    Q_OBJECT
    TmyUserSecurityData cashier;
    // Created after openApp and reset before closeApp, so it exists only while the fixture's
    // application is open.
    std::unique_ptr<TFRDataModule> fr;

    // Returns the first column of the first row as an integer. No row and a NULL both give -999,
    // so a missing record cannot pass for a real 0 in the count and stock checks, and it also
    // fails the later test that the bill number is above zero.
    qint64 scalar(const QString &sql, const fb::Params &p = {})
    {
        const fb::DataSet ds = dm->Query(sql, p);
        return ds.rowCount() && !ds.isNull(0, 0) ? ds.value(0, 0).toLongLong() : -999;
    }
    // Money counterpart of scalar, but no row or NULL gives a default Decimal instead of a marker.
    // A comparison with a non-zero amount therefore also proves that the row was found.
    Decimal amount(const QString &sql, const fb::Params &p = {})
    {
        const fb::DataSet ds = dm->Query(sql, p);
        return ds.rowCount() && !ds.isNull(0, 0) ? TValue::fromVariant(ds.value(0, 0)).asDecimal() : Decimal();
    }
    // Lists what is left in each batch, ordered by item and then by expiry, so positions in the
    // result are fixed: the two batches of item 10 come first, the earlier expiry ahead of the
    // later, then item 11, then item 12. Item 20 never appears because no batch is received for
    // it.
    QList<qint64> remaining()
    {
        QList<qint64> out;
        const fb::DataSet ds = dm->Query("SELECT SHENGYUSHULIANG FROM G_KC_R2 ORDER BY MLSN, YOUXIAORIQI");
        for (int r = 0; r < ds.rowCount(); ++r)
            out << ds.value(r, 0).toLongLong();
        return out;
    }
    // Adds a catalogue item with zero stock; the receipt has to raise KCSL. The price goes in as
    // text and becomes a Decimal, so 0.333 is stored without passing through binary floating
    // point.
    void item(qint64 mlsn, const QString &name, const QString &lb, const char *price)
    {
        dm->Execute("INSERT INTO G_3MMX (MLSN, LB_3MDLB, LBSN, MC, GG, DW, DJ_SJ, DJ_JJ, ISLOCKED, KCSL) "
                    "VALUES (:M, :LB, -1, :MC, '规格', '盒', :SJ, 1, FALSE, 0)",
                    {{"M", mlsn}, {"LB", lb}, {"MC", name}, {"SJ", QVariant::fromValue(Decimal::of(price))}});
    }
    // Builds a receipt line with the full quantity still remaining. The item must already be in
    // G_3MMX, since the selling price is looked up there and a missing item would silently give a
    // default price.
    _PinMuRuKuMingXiRec batch(qint64 mlsn, qint64 qty, const QDate &expiry)
    {
        _PinMuRuKuMingXiRec r;
        r.MINGXIJILUSN = dm->DBExecProc_GetSequenceValue(QStringLiteral("SEQ_KB02"));
        r.MLSN = mlsn;
        r.MC = QStringLiteral("品目%1").arg(mlsn);
        r.DW = QStringLiteral("盒");
        r.RUKUSHULIANG = r.SHENGYUSHULIANG = qty;
        r.JJ_before = r.JJ_now = Decimal::of("1");
        r.SJ_before = r.SJ_now = amount("SELECT DJ_SJ FROM G_3MMX WHERE MLSN = :M", {{"M", mlsn}});
        r.YOUXIAORIQI = expiry;
        return r;
    }
    // Builds an order line whose billed quantity is worked out as YONGLIANG x PINDU x TIANSHU, for
    // example 2 x 1 x 3 = 6. Its number comes from the sequence and is reused as the sort number,
    // so lines built one after another keep the order in which they are written in the list.
    _YiZhuMingXiRec line(qint64 mlsn, const char *fenlei, int yl, int pd, int ts, const char *price)
    {
        _YiZhuMingXiRec l;
        l.MINGXIJILUSN = dm->DBExecProc_GetSequenceValue(QStringLiteral("SEQ_KB02"));
        l.MLSN = mlsn;
        l.MC = QStringLiteral("品目%1").arg(mlsn);
        l.DW = QStringLiteral("盒");
        l.FENLEI = QString::fromUtf8(fenlei);
        l.YONGLIANG = yl;
        l.PINDU = pd;
        l.TIANSHU = ts;
        l.ZUNEIPAIXUHAO = l.MINGXIJILUSN;
        l.DANJIA_K1 = l.DANJIA_K2 = Decimal::of(price);
        return l;
    }

private slots:
    // Qt Test runs this once before the first test, while init and cleanup run around each test
    // function.
    void initTestCase() { testsupport::startProgramAsAdministrator(); }
    void init()
    {
        // The application must be open before the report module is created and before the test
        // body asks for sequence values.
        openApp();
        cashier.UserSN = 1;
        cashier.XiTongGuiZeCanShuRec.GLO_QIYONGQUANXIANKONGZHI = false;
        cashier.XiTongGuiZeCanShuRec.GLO_TS_CHEXIAOSHOUFEIDAN = 1;
        cashier.XiTongGuiZeCanShuRec.LOCAL_DAYIN_SHIFOUXIANSHIDAYINYULAN = false;
        cashier.XiTongGuiZeCanShuRec.LOCAL_DAYIN_SHIFOUXIANSHIDAYINJIXUANZE = false;
        fr = std::make_unique<TFRDataModule>();
    }
    void cleanup()
    {
        // Released before closeApp, the reverse of the order in init.
        fr.reset();
        closeApp();
    }

    void aDayAtTheClinic()
    {
        // Declared before the first action that can open a message box, and kept for the whole
        // test, so its text history covers every step below.
        TMessageBoxRecorder boxes;
        // the stock: three drugs, the first in two batches expiring a year apart
        item(501, QStringLiteral("普通门诊"), QStringLiteral("挂号"), "5.5");
        item(10, QStringLiteral("阿莫西林"), QStringLiteral("西药"), "2.5");
        item(11, QStringLiteral("板蓝根"), QStringLiteral("成药"), "12.8");
        item(12, QStringLiteral("棉签"), QStringLiteral("卫材"), "0.333");
        item(20, QStringLiteral("换药"), QStringLiteral("诊疗"), "15");
        // Makes user 1 a doctor whose ticket fee is item 501, so the same user plays doctor and
        // cashier. This has to precede the desk's lists and the registration. The 5.5 fee is no
        // part of the order's 56.60.
        dm->Execute("UPDATE G_AE01_A1 SET ISDOCTORROLE = TRUE, GUAHAOFEISN = 501 WHERE USERSN = 1");
        // The batch expiring in 2031 is deliberately listed before the one expiring in 2030 and so
        // takes the lower sequence number. If stock were taken in order of receipt instead of
        // expiry, the later checks would see different remainders.
        QVERIFY2(dm->WuPinRuKu_DengJi(cashier, dm->DBExecProc_GetSequenceValue("SEQ_KB01"), 7, "普通进货入库",
                                      dm->DBExecProc_GetDBServerDateTime(),
                                      {batch(10, 4, QDate(2031, 1, 1)), batch(10, 3, QDate(2030, 1, 1)),
                                       batch(11, 5, QDate(2030, 6, 1)), batch(12, 10, QDate())}),
                 qPrintable(dm->LastErrorText()));
        // Read by item and expiry: 3 (2030) and 4 (2031) of item 10, 5 of item 11, 10 of item 12,
        // which has no expiry date. The cancellation must bring back this same list.
        QCOMPARE(remaining(), (QList<qint64>{3, 4, 5, 10}));

        // the front desk registers the patient with a ticket for the doctor
        TGuaHaoDengJiCunPan desk(*dm, cashier);
        TDengJiShuRu in;
        in.pd.aac003 = TValue(QStringLiteral("王五"));
        in.pd.xb = TValue(QStringLiteral("男"));
        in.huiyuanXuanZe = in.huiyuanYuanYou = TGuaHaoDengJiCunPan::FeiHuiYuan;
        in.tongbuGuaHao = true;
        in.feixiang = desk.FeiXiangLieBiao().value(1);
        in.mubiao = desk.MuBiaoLieBiao().value(1);
        // The date comes from the database server, not the local clock, so it agrees with the
        // server times used for the receipt and the order.
        in.yuyueRiQi = dm->DBExecProc_GetDBServerDateTime().date();
        in.shijianduan = QStringLiteral("全天");
        in.youxianji = QStringLiteral("B");
        const TDengJiJieGuo reg = desk.CunPan(in);
        QVERIFY2(reg.zhuangtai == TDengJiJieGuo::Zhuangtai::ChengGong, qPrintable(reg.xiaoxi));
        // Every later step for this patient, from the order to the balance queries, uses the
        // number handed out here.
        const qint64 patient = reg.aac001;
        QVERIFY(dm->GuaHaoDan_QueRenJieZhen(reg.danjuhao, cashier));

        // the doctor writes the order: 2 x 3 days of 阿莫西林 (6 boxes, across both batches),
        // 板蓝根, 棉签 and a treatment
        const qint64 order = dm->DBExecProc_GetSequenceValue(QStringLiteral("SEQ_KB01"));
        // The quantities come to 6, 2, 3 and 1. Item 20 is a treatment with no batch, so it adds
        // 15 to the bill but leaves the stock list alone.
        QVERIFY2(dm->MenZhenYiZhu_CunPan(cashier, order, patient, dm->DBExecProc_GetDBServerDateTime(), "", "上感",
                                         "J06.9", "普通处方", false, "",
                                         {line(10, "单药", 2, 1, 3, "2.5"), line(11, "单药", 1, 1, 2, "12.8"),
                                          line(12, "单药", 3, 1, 1, "0.333"), line(20, "诊疗", 1, 1, 1, "15")}),
                 qPrintable(dm->LastErrorText()));

        // the patient has paid into the prepayment account
        QVERIFY(dm->YuFuKuanZhangHu_KaiHu(testsupport::signedIn(1), patient));
        // The account has to be opened first. The 100 paid in is the starting point for the
        // balances checked later: 43.40 after the charge and 100.00 after the cancellation.
        QVERIFY(dm->YuFuKuanZhangHu_YuFuFeiJiaoKuan(testsupport::signedIn(1), patient, Decimal::of("100"), QStringLiteral("现金"), QString()));

        // the cashier charges the order from the order list, from the prepayment account
        const TPatientData pd = dm->RenYuan_DuQuDangAn(patient, cashier);
        TFrame_YiZhu list;
        // The frame gets its user and patient first; only then can the order be selected, and the
        // buttons act on that selection.
        list.AttachToData(cashier, pd);
        QVERIFY(list.SelectOrder(order));
        auto *charge = list.findChild<QPushButton *>(QStringLiteral("Button_ShouFeiChuKu"));
        QVERIFY(charge && charge->isEnabled());
        // Answers are queued before the click because mouseClick runs the button's handler before
        // it returns. Queued any later, they would come after the questions had been asked.
        boxes.queueInput(TzqkFunPack::mrOk, TValue(5)); // "预付费抵扣"
        boxes.queueConfirm(TzqkFunPack::mrYes);
        QTest::mouseClick(charge, Qt::LeftButton);
        QCOMPARE(boxes.lastText(), QStringLiteral("操作成功!"));
        // 15.00 + 25.60 + 1.00 (3 x 0.333 = 0.999) + 15.00
        const Decimal total = Decimal::of("56.60");
        // The success message is the last box by now, so the total is looked for in the joined
        // texts of all boxes shown so far.
        QVERIFY(boxes.texts().join("|").contains(QStringLiteral("合计共  56.60 元")));
        // Finds the bill through the order and only if the order is flagged as charged. An
        // unflagged order gives -999 and fails the next check.
        const qint64 djh = scalar("SELECT SHOUFEIDANJUHAO FROM G_YIZHU_A1 WHERE YIZHUJILUSN = :O AND SHOUFEIBIAOZHI",
                                  {{"O", order}});
        QVERIFY(djh > 0);
        QCOMPARE(amount("SELECT XJ_A2K2 FROM G_AE23_A1 WHERE SHOUFEIDANJUHAO = :H", {{"H", djh}}), total);
        // the header equals its lines, summed the way the bill sums them
        TShouFeiDanJuMingXiList stored;
        const fb::DataSet ds = dm->Query("SELECT SL, DJ_K1, DJ_K2 FROM G_AE23_A2 WHERE SHOUFEIDANJUHAO = :H "
                                         "ORDER BY MINGXIJILUSN", {{"H", djh}});
        for (int r = 0; r < ds.rowCount(); ++r) {
            _TShouFeiDanJuMingXiTempRec l;
            l.SL = ds.value(r, 0).toLongLong();
            l.DJ_K1 = ds.tvalue(r, "DJ_K1").asDecimal();
            l.DJ_K2 = ds.tvalue(r, "DJ_K2").asDecimal();
            stored << l;
        }
        // One bill line for each order line: item 10 is drawn from two batches, yet stays a single
        // line of 6.
        QCOMPARE(stored.size(), 4);
        // The unrounded products add up to 56.599, so this passes only if the summing rounds to
        // cents as the stored header does.
        QCOMPARE(ShouFeiHeJi_HeJi(stored).K2, total);
        // The balance is the difference of two columns: 100 paid in less 56.60 charged leaves
        // 43.40.
        QCOMPARE(amount("SELECT XJ_K1 - XJ_K2 FROM G_AE22_A1 WHERE BINGRENSN = :B", {{"B", patient}}),
                 Decimal::of("43.40"));
        // stock fell batch by batch, nearest expiry first: 3 from the 2030 batch, then 3 of 4
        QCOMPARE(remaining(), (QList<qint64>{0, 1, 3, 7}));
        // The item's own stock figure must agree with its batches: 7 received less 6 issued is 1,
        // the same as 0 + 1 left in the two batches.
        QCOMPARE(scalar("SELECT KCSL FROM G_3MMX WHERE MLSN = 10"), 1);

        // the bill prints through its print frame, with the total in capitals
        if (std::unique_ptr<TFrame_PRN>(TFrame_PRN::GouZaoDaYinDuiXiang(nullptr, QStringLiteral("门诊收费单")))) {
            // Must exist before the click, since it collects what the click prints.
            testsupport::PrintCapture capture;
            QTest::mouseClick(list.findChild<QPushButton *>(QStringLiteral("Button_DaYinShouFeiDan")), Qt::LeftButton);
            QCOMPARE(capture.printed.size(), 1);
            QTemporaryDir dir;
            const QString pdf = dir.filePath(QStringLiteral("bill.pdf"));
            report::exportPdf(capture.printed.first(), pdf);
            const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
            // The text check needs an external tool. Where it is not installed, the test still
            // checks that one report was printed and exports it.
            if (!pdftotext.isEmpty()) {
                QProcess p;
                p.start(pdftotext, {pdf, QStringLiteral("-")});
                QVERIFY(p.waitForFinished(30000));
                // Text extraction can put spaces or line breaks between characters, so whitespace
                // is removed before the amount in words is searched for.
                const QString text =
                    QString::fromUtf8(p.readAllStandardOutput()).remove(QRegularExpression(QStringLiteral("\\s")));
                QVERIFY2(text.contains(TzqkFunPack::MoneySmallToBig(total)), qPrintable(text));
            }
        }

        // the bill is cancelled: stock and prepayment come back exactly, the order is free again
        auto *cancel = list.findChild<QPushButton *>(QStringLiteral("Button_CheXiaoShouFei"));
        // Cancelling takes a typed reason and then a confirmation, both queued ahead of the click.
        boxes.queueInput(TzqkFunPack::mrOk, TValue(QStringLiteral("病人退药")));
        boxes.queueConfirm(TzqkFunPack::mrYes);
        QTest::mouseClick(cancel, Qt::LeftButton);
        QCOMPARE(boxes.lastText(), QStringLiteral("操作成功!"));
        QCOMPARE(remaining(), (QList<qint64>{3, 4, 5, 10}));
        QCOMPARE(scalar("SELECT KCSL FROM G_3MMX WHERE MLSN = 10"), 7);
        // The full 100.00 is back, so the charge has left no rounding difference in the account.
        QCOMPARE(amount("SELECT XJ_K1 - XJ_K2 FROM G_AE22_A1 WHERE BINGRENSN = :B", {{"B", patient}}),
                 Decimal::of("100.00"));
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_YIZHU_A1 WHERE YIZHUJILUSN = :O AND NOT SHOUFEIBIAOZHI", {{"O", order}}),
                 1);
        // Counts the whole table, so it also shows that the registration left no bill there. The
        // cancelled bill's number is then found once in G_AE23_A1T2, so the cancellation keeps a
        // record.
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_AE23_A1"), 0);
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_AE23_A1T2 WHERE SHOUFEIDANJUHAO = :H", {{"H", djh}}), 1);

        // charged again without stock issue, the stock follows with the extra issue
        boxes.queueInput(TzqkFunPack::mrOk, TValue(0)); // "现金"
        // Paying in cash has a second input queued, where the prepayment charge had one. The order
        // of the two must match the order in which they are asked.
        boxes.queueInput(TzqkFunPack::mrOk, TValue(Decimal::of("50")));
        boxes.queueConfirm(TzqkFunPack::mrYes);
        QTest::mouseClick(list.findChild<QPushButton *>(QStringLiteral("Button_ShouFeiBuChuKu")), Qt::LeftButton);
        QCOMPARE(boxes.lastText(), QStringLiteral("操作成功!"));
        // The order is charged but the batches are untouched; only the separate issue below may
        // lower them, and it must reach the same remainders as the first charge did.
        QCOMPARE(remaining(), (QList<qint64>{3, 4, 5, 10}));
        boxes.queueConfirm(TzqkFunPack::mrYes);
        QTest::mouseClick(list.findChild<QPushButton *>(QStringLiteral("Button_BuChuKu")), Qt::LeftButton);
        QCOMPARE(boxes.lastText(), QStringLiteral("操作成功!"));
        QCOMPARE(remaining(), (QList<qint64>{0, 1, 3, 7}));
        // and a second charge of the same order is refused
        QTest::mouseClick(charge, Qt::LeftButton);
        QCOMPARE(boxes.lastText(), QStringLiteral("这个医嘱已收费,或正推送待办,现在不能收费"));
    }
};

// QTEST_MAIN supplies the QApplication that the frame and its buttons need. The moc include after
// it is required because a Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestDayAtTheClinic)
#include "tst_day_at_the_clinic.moc"
