// The print service: the template rule (preferred template or chooser), printer choice, the
// engine's error message, the factory.
#include "core/UGlobalDefine.h"
#include "core/UMessageBoxRecorder.h"
#include "core/UmyUserSecurityData.h"
#include "data/UMainDataModule.h"
#include "printing/UDaYinMuBanXuanZeDlg.h"
#include "printing/UFRDataModule.h"
#include "printing/UFrame_PRN.h"
#include "printing/report/ReportOutput.h"
#include "tests/support/TestDatabase.h"

#include <QTableWidget>
#include <QtTest>

namespace {

// Stores the fixture templates (operator 1).
const TmyUserSecurityData kAuthor = [] {
    TmyUserSecurityData usd;
    usd.UserSN = 1;
    return usd;
}();

// A frame of the registration-ticket kind: one master row, key -1 means "no such document".
class TestFrame : public TFrame_PRN {
public:
    using TFrame_PRN::TFrame_PRN;
    bool DaYinShuJu(const TmyUserSecurityData *usd, qint64 key, const QList<TValue> &) override
    {
        if (key < 0)
            return false;
        auto fields = JiGouZiDuan();
        fields.append({"DANJUHAO", fb::FieldType::BigInt});
        ChongJianBiao(FR_MT_A, fields);
        FR_MT_A.appendRow();
        TianJiGouXinXi(usd);
        FR_MT_A.setValue(0, "DANJUHAO", key);
        return YunXingDaYin(usd);
    }
    bool SheJiDaYinMuBan(const TmyUserSecurityData *usd) override { return YunXingSheJi(usd); }

protected:
    QString DaYinLeiBie() const override { return QStringLiteral("挂号单"); }
    void BangDingShuJuJi() override { BangDing(JiGouBieMing() << QStringLiteral("DANJUHAO=单据号")); }
};

QByteArray doc(const QString &label)
{
    return QStringLiteral("<report><band type=\"reportTitle\" height=\"10\"><text x=\"0\" y=\"0\" width=\"150\" height=\"8\">%1 [F_A.\"机构名称\"] [F_A.\"单据号\"]</text></band></report>")
        .arg(label)
        .toUtf8();
}

} // namespace

class TestPrintService : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::TestDatabase> db;
    std::unique_ptr<TMyDataModule> dm;
    std::unique_ptr<TFRDataModule> fr;
    TmyUserSecurityData usd;
    QStringList printed;   // first text line of every printed document
    QStringList printers;  // printer each one went to
    std::unique_ptr<TMessageBoxRecorder> boxes;

private slots:
    void initTestCase()
    {
        TfrxReport::SetOutputHook([this](TfrxReport::Output, const TfrxReport &rep, const report::PreparedReport &r) {
            printed << (r.pages.isEmpty() || r.pages[0].items.isEmpty() ? QString() : r.pages[0].items[0].lines.join(""));
            printers << report::installedPrinterOrDefault(rep.PrinterName);
            return true;
        });
        usd.XiTongGuiZeCanShuRec.LOCAL_DAYIN_SHIFOUXIANSHIDAYINYULAN = false;
        TFrame_PRN::ZhuCeDaYinLeiBie(QStringLiteral("挂号单"), [](QWidget *o) { return new TestFrame(o); });
    }
    void init()
    {
        db = std::make_unique<testsupport::TestDatabase>();
        dm = std::make_unique<TMyDataModule>();
        dm->Connect(db->params());
        SetMyDataModule(dm.get());
        fr = std::make_unique<TFRDataModule>();
        dm->Execute("DELETE FROM G_AC02");
        printed.clear();
        printers.clear();
        boxes = std::make_unique<TMessageBoxRecorder>();
    }
    void cleanup()
    {
        boxes.reset();
        fr.reset();
        SetMyDataModule(nullptr);
        dm.reset();
        db.reset();
    }

    void factory_data()
    {
        QTest::addColumn<QString>("leibie");
        QTest::addColumn<bool>("frame");
        QTest::newRow("registered") << "挂号单" << true;
        QTest::newRow("category without a frame yet") << "处方单" << false;
        QTest::newRow("not a category") << "挂号" << false;
        QTest::newRow("case and blanks count") << " 挂号单" << false;
    }
    void factory()
    {
        QFETCH(QString, leibie);
        QFETCH(bool, frame);
        std::unique_ptr<TFrame_PRN> f(TFrame_PRN::GouZaoDaYinDuiXiang(nullptr, leibie));
        QCOMPARE(f != nullptr, frame);
        QCOMPARE(TFrame_PRN::DaYinLeiBieLieBiao().size(), 18);
    }

    void templateRule_data()
    {
        QTest::addColumn<QStringList>("preferred");  // names of preferred templates
        QTest::addColumn<QString>("chooserAnswer");  // "" = no chooser expected, name to pick, or "cancel"
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("printedName");
        QTest::newRow("one preferred: no dialog") << QStringList{"乙"} << "" << true << "乙";
        QTest::newRow("none preferred: chooser") << QStringList{} << "甲" << true << "甲";
        QTest::newRow("two preferred: chooser") << QStringList{"甲", "乙"} << "乙" << true << "乙";
        QTest::newRow("chooser cancelled") << QStringList{} << "cancel" << false << "";
    }
    void templateRule()
    {
        QFETCH(QStringList, preferred);
        QFETCH(QString, chooserAnswer);
        QFETCH(bool, result);
        QFETCH(QString, printedName);
        for (const QString &name : {QStringLiteral("甲"), QStringLiteral("乙")}) {
            const qint64 id = dm->DaYinMuBan_ZengJia(kAuthor, name, "挂号单", "", doc(name), false, false);
            if (preferred.contains(name)) // several preferred only through a direct write
                dm->Execute("UPDATE G_AC02 SET SHIFOUSHOUXUAN = TRUE WHERE LIUSHUISN = :ID", {{"ID", id}});
        }
        dm->DaYinMuBan_ZengJia(kAuthor, "停用", "挂号单", "", doc("停用"), false, false);
        dm->Execute("UPDATE G_AC02 SET ISLOCKED = TRUE WHERE MUBANMINGCHENG = '停用'");
        bool chooserShown = false;
        QStringList listed;
        if (!chooserAnswer.isEmpty())
            QTimer::singleShot(0, this, [&] {
                auto *dlg = qobject_cast<TDaYinMuBanXuanZeDlg *>(QApplication::activeModalWidget());
                QVERIFY(dlg);
                chooserShown = true;
                for (int r = 0; r < dlg->Grid()->rowCount(); ++r)
                    listed << dlg->Grid()->item(r, 2)->text();
                if (chooserAnswer == "cancel") {
                    QTest::keyClick(dlg, Qt::Key_Escape);
                    return;
                }
                dlg->Grid()->selectRow(listed.indexOf(chooserAnswer));
                QTest::keyClick(dlg, Qt::Key_Return);
            });
        std::unique_ptr<TFrame_PRN> f(TFrame_PRN::GouZaoDaYinDuiXiang(nullptr, "挂号单"));
        QCOMPARE(f->DaYinShuJu(&usd, 42, {}), result);
        QCOMPARE(chooserShown, !chooserAnswer.isEmpty());
        if (chooserShown)
            QCOMPARE(listed, QStringList({"乙", "甲"})); // by name; the disabled one is not offered
        QCOMPARE(printed, result ? QStringList{printedName + " 青禾中医门诊部 42"} : QStringList{});
        QCOMPARE(boxes->count(), 0);
    }

    void missingPrinterFallsBackToDefault()
    {
        dm->DaYinMuBan_ZengJia(kAuthor, "甲", "挂号单", "没有这台打印机", doc("甲"), false, false);
        QString shown;
        QTimer::singleShot(0, this, [&] {
            auto *dlg = qobject_cast<TDaYinMuBanXuanZeDlg *>(QApplication::activeModalWidget());
            QVERIFY(dlg);
            shown = dlg->Grid()->item(0, 3)->text();
            dlg->QueDing();
        });
        std::unique_ptr<TFrame_PRN> f(TFrame_PRN::GouZaoDaYinDuiXiang(nullptr, "挂号单"));
        QVERIFY(f->DaYinShuJu(&usd, 1, {}));
        QCOMPARE(shown, QString("打印机<没有这台打印机>无效,使用默认打印"));
        QCOMPARE(printers, QStringList{QString()});
        QCOMPARE(FRDataModule()->frxReport1.PrinterName, QString("没有这台打印机"));
    }

    void missingDocumentAndEngineErrors()
    {
        dm->DaYinMuBan_ZengJia(kAuthor, "坏", "挂号单", "", "<report><script/></report>", true, false);
        std::unique_ptr<TFrame_PRN> f(TFrame_PRN::GouZaoDaYinDuiXiang(nullptr, "挂号单"));
        QVERIFY(!f->DaYinShuJu(&usd, -1, {}));
        QCOMPARE(boxes->count(), 0);
        QVERIFY(!f->DaYinShuJu(&usd, 5, {}));
        QCOMPARE(boxes->count(), 1);
        QCOMPARE(boxes->lastKind(), TMessageBoxKind::Error);
        QVERIFY2(boxes->lastText().startsWith("打印引擎出现错误,错误信息是:\r\n\r\n样式模板格式错误"), qPrintable(boxes->lastText()));
        QVERIFY(printed.isEmpty());
    }

    void institutionNameComesFromRules()
    {
        dm->Execute("UPDATE G_AC01 SET JIGOUMINGCHENG = '长青社区卫生服务站'");
        dm->DaYinMuBan_ZengJia(kAuthor, "甲", "挂号单", "", doc("甲"), true, false);
        std::unique_ptr<TFrame_PRN> f(TFrame_PRN::GouZaoDaYinDuiXiang(nullptr, "挂号单"));
        QVERIFY(f->DaYinShuJu(&usd, 7, {}));
        QCOMPARE(printed, QStringList{"甲 长青社区卫生服务站 7"});
    }
};

QTEST_MAIN(TestPrintService)
#include "tst_print_service.moc"
