// The learning garden (its four tables searched on three columns each, 200 rows unordered on
// opening, 300 in the tab's order on a search, the detail panel) and the contact dialog (the
// plain panel where 3D cannot render, the renderer label, the installation's contact lines and
// their copy).
#include "tests/support/DialogAnswer.h"
#include "tools/ULianXiZuoZhe.h"
#include "tools/UXueXiYuanDiFrm.h"
#include "tests/registers/ChaXunFixture.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

// Each test starts from a newly opened program holding the same four herbs: init() opens it and
// inserts them, cleanup() closes it, and Qt Test repeats that pair for each row of
// herbSearch_data() too. The tests then work on a tab's search object directly or through the
// windows that the main window's actions open.
class TestXueXiYuanDi : public QObject, protected testsupport::ChaXunFixture {
    Q_OBJECT

    void herb(qint64 sn, const QString &name, const QString &pinyin, const QString &uses)
    {
        dbExecute("INSERT INTO G_AC04_A5 (MINGXIJILUSN, YINPIANMINGCHENG, PINYIN, GONGNENGZHUZHI, DIQU) VALUES "
                  "(:S, :N, :P, :G, '湖南')",
                  {{"S", sn}, {"N", name}, {"P", pinyin}, {"G", uses}});
    }

private slots:
    void initTestCase() { testsupport::startProgramAsAdministrator(); }
    void init()
    {
        openProgram();
        // The uses are worded so that 补 occurs in three herbs and 解毒 in 甘草 alone; the searches
        // below count on that.
        herb(1, "黄芪", "HQ", "补气升阳");
        herb(2, "当归", "DG", "补血活血");
        herb(3, "甘草", "GC", "清热解毒, 调和诸药");
        herb(4, "人参", "RS", "大补元气");
    }
    void cleanup() { closeProgram(); }

    void herbSearch_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("names");
        // G is found in the pinyin DG and GC. Names sort by character code, not by pinyin: in the
        // empty search 人参 (RS) comes first because 人 is 4EBA, before 当 (5F53), 甘 (7518) and 黄
        // (9EC4).
        QTest::newRow("one letter: name, pinyin or uses, by name") << "G" << QStringList{"当归", "甘草"};
        QTest::newRow("uses") << "补" << QStringList{"人参", "当归", "黄芪"};
        QTest::newRow("empty: every row by name") << "" << QStringList{"人参", "当归", "甘草", "黄芪"};
        // The quote has to reach the query as a value and match no row; spliced into the SQL text
        // it would break the string literal and the statement would fail.
        QTest::newRow("quote is data") << "'" << QStringList{};
    }
    void herbSearch()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, names);
        QCOMPARE(column(TXueXiYuanDiFrm::Ye().at(0).chaXun.souSuo(*dm, typed), "YINPIANMINGCHENG"), names);
    }

    void capsOfATab()
    {
        dbConnection().startTransaction();
        // The words run downwards as the rows go in, from 词999 to 词650, so insertion order cannot
        // pass for name order. All have three digits, so text order equals numeric order.
        for (int i = 1; i <= 350; ++i)
            dbExecute("INSERT INTO G_AC04_A7 (MINGXIJILUSN, CIHUI, PINYIN, JIESHI) VALUES (:S, :C, 'CH', '解释')",
                      {{"S", i}, {"C", QStringLiteral("词%1").arg(1000 - i)}});
        dbConnection().commit();
        const TZhiShiBiaoChaXun &terms = TXueXiYuanDiFrm::Ye().at(2).chaXun;
        QCOMPARE(terms.kaiShi(*dm).rowCount(), 200);
        // C matches the pinyin CH of all 350 rows, so the cap cuts the list, and sorting must come
        // before the cut: 词650 is first and index 299 holds 词949 (650 + 299).
        const fb::DataSet found = terms.souSuo(*dm, QStringLiteral("C"));
        QCOMPARE(found.rowCount(), 300);
        QCOMPARE(found.value(0, "CIHUI").toString(), QStringLiteral("词650"));
        QCOMPARE(terms.souSuo(*dm, QString()).value(299, "CIHUI").toString(), QStringLiteral("词949"));
    }

    void windowFromItsAction()
    {
        main->Action("Action_XueXiYuanDi")->trigger();
        // The cast gives null for a missing window or one of another class, so the check must come
        // before any use of w.
        auto *w = qobject_cast<TXueXiYuanDiFrm *>(main->OpenWindow("Action_XueXiYuanDi"));
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("学习园地"));
        QCOMPARE(w->PageControl->count(), 4);
        QCOMPARE(w->PageControl->tabText(3), QStringLiteral("中成药制剂知识"));
        QVERIFY(w->findChild<QLabel *>() != nullptr);
        bool footer = false;
        for (QLabel *l : w->findChildren<QLabel *>())
            footer |= l->text() == QStringLiteral("学习知识来自互联网收集，不代表软件开发者的主张或推荐、建议，请自行甄别参考。");
        QVERIFY(footer);
        TZhiShiBiaoYe *herbs = w->Pages[0];
        QCOMPARE(herbs->ShuJu().rowCount(), 4);
        QCOMPARE(herbs->Edit_Query->placeholderText(), QStringLiteral("输入中药名称,拼音首字母，或功能主治内容检索"));
        // Setting the text must leave the four rows in place; the Return key then runs the search.
        herbs->Edit_Query->setText(QStringLiteral("解毒"));
        QCOMPARE(herbs->ShuJu().rowCount(), 4); // only Enter searches
        QTest::keyClick(herbs->Edit_Query, Qt::Key_Return);
        QCOMPARE(column(herbs->ShuJu(), "YINPIANMINGCHENG"), QStringList{"甘草"});
        // the detail panel: 饮片名称 first, 功能主治 last
        QCOMPARE(w->MingXi[0].first()->toPlainText(), QStringLiteral("甘草"));
        QCOMPARE(w->MingXi[0].last()->toPlainText(), QStringLiteral("清热解毒, 调和诸药"));
        QVERIFY(w->MingXi[0].first()->isReadOnly());
        w->close();
    }

    void rendererLabel()
    {
        // The labels are compared whole, separators included: with the switches off the second
        // line begins with a semicolon, with them on it does not.
        QCOMPARE(TLianXiZuoZheFrm::XuanRanZhuangTai(TXuanRanKaiGuan()),
                 QStringLiteral("Render:DX:OFF;DXSoftware:OFF;DXInDX9Mode:OFF\r\n;Direct2D:OFF;GDIPlusClearType:OFF;"
                                "GPUCanvas:OFF"));
        TXuanRanKaiGuan on{true, true, true, true, true, true};
        QCOMPARE(TLianXiZuoZheFrm::XuanRanZhuangTai(on),
                 QStringLiteral("Render:DX:ON;DXSoftware:ON;DXInDX9Mode:ON\r\nDirect2D:ON;GDIPlusClearType:ON;GPUCanvas:ON"));
    }

    void contactDialogFromItsAction()
    {
        QDir().mkpath(TLianXiZuoZheFrm::NeiRongMuLu());
        QFile f(QDir(TLianXiZuoZheFrm::NeiRongMuLu()).filePath("lianxizuozhe.txt"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("电话: 0731-1234567  微信: daro\n网址: https://example.org\n").toUtf8());
        // Closing flushes the text to disk before the dialog reads it.
        f.close();
        QString render, line1, line2, copied, panel;
        // The lambda only copies values out and the checks wait until the dialog is gone: a
        // failing QVERIFY returns from the function it stands in, so in here it would skip the
        // click on Button_Exit.
        testsupport::DialogAnswer<TLianXiZuoZheFrm> about([&](TLianXiZuoZheFrm *d) {
            render = d->Label_Render->text();
            line1 = d->Label_LianXi1->text();
            line2 = d->Label_LianXi2->text();
            panel = QString::fromLatin1(d->Viewport3D1->metaObject()->className());
            QTest::mouseClick(d->Button1, Qt::LeftButton);
            copied = QGuiApplication::clipboard()->text();
            QTest::mouseClick(d->Button_Exit, Qt::LeftButton);
        });
        main->Action("Action_LianXiZuoZhe")->trigger();
        // Removed before the checks, because a failing check returns at once and would leave the
        // file behind.
        f.remove();
        QVERIFY(render.startsWith(QStringLiteral("Render:DX:OFF")));
        QCOMPARE(line1, QStringLiteral("电话: 0731-1234567  微信: daro"));
        QCOMPARE(line2, QStringLiteral("网址: https://example.org"));
        // The file ends its lines with \n, while the copy joins them with \r\n and has no break at
        // the end.
        QCOMPARE(copied, line1 + QStringLiteral("\r\n") + line2);
        QCOMPARE(panel, QStringLiteral("QLabel")); // no 3D under the offscreen platform
    }
};

QTEST_MAIN(TestXueXiYuanDi)
#include "tst_xuexiyuandi.moc"
