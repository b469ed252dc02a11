// The staff, department and template windows on a 1366x768 screen: nothing below the screen,
// no window widened by a long name, every column caption whole, whatever the skin.
#include "app/UDeptManageFrm.h"
#include "app/UUserManageFrm.h"
#include "core/UIniCfgDataModule.h"
#include "core/UMessageBoxRecorder.h"
#include "core/UStyleDataModule.h"
#include "core/UmyUserSecurityData.h"
#include "data/UMainDataModule.h"
#include "printing/UDaYinMuBanGuanLiFrm.h"
#include "tests/support/AppFixture.h"
#include "tests/support/SignedIn.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {
const QSize kScreen(1366, 768);
// what the desktop's panel and the window's title bar take from the screen's height
constexpr int kFrameAndPanel = 70;

// Every visible caption of a grid shows whole.
void verifyCaptionsWhole(QTableView *view, const char *what)
{
    QHeaderView *h = view->horizontalHeader();
    for (int c = 0; c < h->count(); ++c) {
        if (h->isSectionHidden(c))
            continue;
        const QString caption = view->model()->headerData(c, Qt::Horizontal).toString();
        QVERIFY2(h->sectionSize(c) >= h->sectionSizeHint(c),
                 qPrintable(QStringLiteral("%1: <%2> %3 px wide, needs %4")
                                .arg(QLatin1String(what), caption)
                                .arg(h->sectionSize(c))
                                .arg(h->sectionSizeHint(c))));
    }
}

// A widget's bottom edge inside its window.
int bottomIn(QWidget *w, QWidget *window)
{
    return w->mapTo(window, QPoint(0, w->height())).y();
}
} // namespace

class TestWindowSizes : public QObject, protected testsupport::AppFixture {
    Q_OBJECT
    std::unique_ptr<TStyleDataModule> style;
    TmyUserSecurityData usd = testsupport::withEveryRight();

private slots:
    void init()
    {
        openApp();
        style = std::make_unique<TStyleDataModule>(); // the green skin, large font, as at start
        usd = testsupport::withEveryRight();
        QVERIFY(dm->CaoZuoYuan_TiQuXinXi(1, usd));
    }
    void cleanup()
    {
        style.reset();
        closeApp();
    }

    // The editor open on an operator of a department with a 100-character name: the window
    // keeps its width, stays on the screen and its save button stays in sight.
    void staffEditorFitsTheScreen()
    {
        const QString longName = QString(100, QChar(0x79D1)); // 科 x 100
        QVERIFY(dm->KeShiBuMen_ZengJia(usd, longName, QStringLiteral("临床"), false, QString()) > 0);
        TMessageBoxRecorder boxes;
        TUserManageFrm frm(nullptr, usd);
        frm.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frm));
        const int widthBefore = frm.width();
        frm.Button1Click();
        frm.ComboBox_SuoShuKeShi->setCurrentText(longName);
        QCOMPARE(frm.ComboBox_SuoShuKeShi->currentText(), longName);
        QApplication::processEvents();

        QVERIFY2(frm.width() <= widthBefore && frm.width() <= kScreen.width(), qPrintable(QString::number(frm.width())));
        QVERIFY2(frm.minimumSizeHint().width() <= kScreen.width(),
                 qPrintable(QString::number(frm.minimumSizeHint().width())));
        QVERIFY2(frm.height() <= kScreen.height() - kFrameAndPanel, qPrintable(QString::number(frm.height())));
        QVERIFY2(frm.minimumSizeHint().height() <= kScreen.height() - kFrameAndPanel,
                 qPrintable(QString::number(frm.minimumSizeHint().height())));
        QVERIFY(frm.CornerButton_Save->isVisible());
        QVERIFY2(bottomIn(frm.CornerButton_Save, &frm) <= frm.height(),
                 qPrintable(QString::number(bottomIn(frm.CornerButton_Save, &frm))));
        QVERIFY(bottomIn(frm.CornerButton_Cancel, &frm) <= frm.height());
        QVERIFY(boxes.texts().isEmpty());
    }

    void captionsWholeInEverySkin_data()
    {
        QTest::addColumn<int>("skin");
        for (int skin = 0; skin < TStyleDataModule::SkinCount; ++skin)
            QTest::addRow("%s", qPrintable(TStyleDataModule::SkinCaption(skin))) << skin;
    }
    // The skin is switched while the windows are open, as the menu does.
    void captionsWholeInEverySkin()
    {
        QFETCH(int, skin);
        dm->DaYinMuBan_ZengJia(usd, QStringLiteral("出库单样式"), QStringLiteral("门诊收费单"), QString(),
                               "<report><band type=\"summary\" height=\"5\"/></report>", false, false);
        TMessageBoxRecorder boxes;
        style->QieHuanPiFu(skin == 4 ? 0 : 4);
        TUserManageFrm staff(nullptr, usd);
        TDeptManageFrm depts(nullptr, usd);
        TDaYinMuBanGuanLiFrm templates(nullptr, &usd);
        staff.show();
        depts.show();
        templates.show();
        QVERIFY(staff.LocateUser(1));
        staff.Button_FenPeiQuanXianClick();
        style->QieHuanPiFu(skin);
        QApplication::processEvents();

        verifyCaptionsWhole(staff.m_users.view, "staff");
        verifyCaptionsWhole(staff.m_rights.view, "rights");
        verifyCaptionsWhole(depts.m_depts.view, "departments");
        verifyCaptionsWhole(templates.StringGrid_NeiRong, "templates");

        // the right names show whole: none is cut to its first characters
        QTableView *rights = staff.m_rights.view;
        const int name = staff.m_rights.model->dataSet().fieldIndex("QUANXIANMINGCHENG");
        QVERIFY(name >= 0 && staff.m_rights.model->rowCount() > 0);
        QVERIFY2(rights->columnWidth(name) >= static_cast<QAbstractItemView *>(rights)->sizeHintForColumn(name),
                 qPrintable(QString::number(rights->columnWidth(name))));
        QVERIFY(boxes.texts().isEmpty());
    }
};

QTEST_MAIN(TestWindowSizes)
#include "tst_windowsizes.moc"
