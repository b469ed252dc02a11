// The designer and the preview as a person uses them: what is selected after adding, labels
// that follow the text, the bound fields to insert, and windows that fit a 1366×768 screen.
#include "printing/report/ReportDesignerDlg.h"
#include "printing/report/ReportOutput.h"
#include "printing/report/ReportPreviewDlg.h"

#include <QProgressDialog>
#include <QPushButton>

#include <QListWidget>
#include <QPlainTextEdit>
#include <QTreeWidget>
#include <QtTest>

using namespace report;

namespace {

fb::DataSet table(const QStringList &fields)
{
    fb::DataSet ds;
    for (const QString &name : fields) {
        fb::Field f;
        f.name = name;
        f.type = fb::FieldType::String;
        ds.addField(f);
    }
    ds.appendRow();
    return ds;
}

const QByteArray kDoc = "<report name=\"挂号单\"><band type=\"reportTitle\" height=\"10\">"
                        "<text x=\"0\" y=\"0\" width=\"50\" height=\"8\">标题</text></band>"
                        "<band type=\"masterData\" height=\"6\" dataset=\"F_B\"/></report>";

// The part of a 1366×768 screen a window may take: the task bar and the title bar need the rest.
const QSize kScreen(1366, 728);

} // namespace

class TestReportWindows : public QObject {
    Q_OBJECT
    fb::DataSet a = table({"JIGOUMINGCHENG", "DANJUHAO"});
    fb::DataSet b = table({"MC", "SL"});
    ReportDataset ds[3] = {{"F_A", &a, {"JIGOUMINGCHENG=机构名称", "DANJUHAO=单据号"}},
                           {"F_B", &b, {"SL=数量", "MC=名称"}},
                           {"F_C", nullptr, {"X=未绑定"}}};

private slots:
    void newObjectIsSelectedAndItsLabelFollowsItsText()
    {
        TReportDesignerDlg dlg(kDoc, ds);
        dlg.selectPath({1}); // the data band
        dlg.addObject("text");
        QTreeWidgetItem *item = dlg.tree()->currentItem();
        QVERIFY(item);
        QCOMPARE(item->parent()->text(0), QString("区域 masterData"));
        QCOMPARE(item->text(0), QString("文本 文本"));
        QVERIFY(dlg.textEdit()->isEnabled());
        dlg.setText(QStringLiteral("名称:[F_B.\"名称\"]"));
        QCOMPARE(item->text(0), QString("文本 名称:[F_B.\"名称\"]"));
        // the text of the report title keeps its own label
        QCOMPARE(dlg.tree()->topLevelItem(0)->child(0)->child(0)->text(0), QString("文本 标题"));
        QVERIFY(dlg.document().contains("名称:[F_B.&quot;名称&quot;]") || dlg.document().contains("名称:[F_B.\"名称\"]"));
        // a new band is selected too
        dlg.addBand("summary");
        QCOMPARE(dlg.tree()->currentItem()->text(0), QString("区域 summary"));
    }

    void boundFieldsInAliasOrderToInsert()
    {
        TReportDesignerDlg dlg(kDoc, ds);
        const QStringList expected{"[F_A.\"机构名称\"]", "[F_A.\"单据号\"]", "[F_B.\"数量\"]", "[F_B.\"名称\"]"};
        QCOMPARE(dlg.fieldReferences(), expected);
        QStringList shown;
        for (int i = 0; i < dlg.fieldList()->count(); ++i)
            shown << dlg.fieldList()->item(i)->text();
        QCOMPARE(shown, expected);
        // inserted at the cursor of the selected text
        dlg.selectPath({0, 0});
        QTextCursor c = dlg.textEdit()->textCursor();
        c.setPosition(2);
        dlg.textEdit()->setTextCursor(c);
        dlg.insertField(expected[1]);
        QCOMPARE(dlg.textEdit()->toPlainText(), QString("标题[F_A.\"单据号\"]"));
        QVERIFY(dlg.previewError().isEmpty());
        QVERIFY(dlg.preview().warnings.isEmpty()); // the inserted reference is one the data answers
        // nothing to insert into when no text is selected
        dlg.selectPath({1});
        dlg.insertField(expected[0]);
        QCOMPARE(dlg.textEdit()->toPlainText(), QString());
    }

    // Long work shows a window after half a second whose 取消 stops it; short work shows none.
    void longWorkCanBeCancelledFromItsWindow()
    {
        {
            ProgressWindow quick(nullptr, QStringLiteral("正在生成打印页面..."));
            const Progress p = quick.progress();
            QVERIFY(p(0.5) && p(1.0));
            QVERIFY(!quick.dialog()->isVisible());
        }
        ProgressWindow wait(nullptr, QStringLiteral("正在生成打印页面..."));
        const Progress progress = wait.progress();
        // the work keeps reporting (and is never stopped) until its window has shown itself
        double done = 0;
        QTRY_VERIFY_WITH_TIMEOUT(progress(done += 0.001) && wait.dialog()->isVisible(), 30000);
        QCOMPARE(wait.dialog()->labelText(), QString("正在生成打印页面..."));
        QPushButton *cancel = wait.dialog()->findChild<QPushButton *>();
        QVERIFY(cancel);
        QCOMPARE(cancel->text(), QString("取消"));
        // the click stops the work at its next report, however soon that comes
        cancel->click();
        QVERIFY(!progress(done + 0.001));
        QVERIFY(wait.wasCanceled());
    }

    void windowsFitTheScreen()
    {
        TReportDesignerDlg designer(kDoc, ds);
        QVERIFY2(designer.width() <= kScreen.width() && designer.height() <= kScreen.height(),
                 qPrintable(QStringLiteral("%1x%2").arg(designer.width()).arg(designer.height())));
        QVERIFY(designer.minimumSizeHint().width() <= kScreen.width());
        QVERIFY(designer.minimumSizeHint().height() <= kScreen.height());
        PreparedReport r;
        r.pages.append(PreparedPage());
        TReportPreviewDlg preview(r, QString(), false);
        QVERIFY2(preview.width() <= kScreen.width() && preview.height() <= kScreen.height(),
                 qPrintable(QStringLiteral("%1x%2").arg(preview.width()).arg(preview.height())));
        QVERIFY(preview.minimumSizeHint().width() <= kScreen.width());
        QVERIFY(preview.minimumSizeHint().height() <= kScreen.height());
    }
};

QTEST_MAIN(TestReportWindows)
#include "tst_report_windows.moc"
