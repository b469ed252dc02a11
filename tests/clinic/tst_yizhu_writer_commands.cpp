// The order writer's commands pressed in the order window as a doctor presses them: the price
// menu under "核价" and the "价" of a line, each with its right granted and withheld; deleting,
// splitting and dragging lines and groups; the stock check; the template menu "套用处方" with
// its choosers; the usage-advice presets and the diagnosis menu. Each case saves the order
// through "存盘并返回" and reads back what reached the database.
#include "app/UMainFrm.h"
#include "clinic/UFrame_YiZhuShuXie.h"
#include "clinic/UYiZhuShuXieFrm.h"
#include "core/UMessageBoxRecorder.h"
#include "data/UMainDataModule.h"
#include "data/fb/DataSetModel.h"
#include "insurance/UYiBaoXuanZeDlg.h"
#include "tests/support/AdminSignIn.h"
#include "tests/support/AppFixture.h"
#include "tests/support/DialogAnswer.h"
#include "widgets/UXuanZeDlg.h"

#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

using testsupport::DialogAnswer;
using testsupport::DialogExpected;

namespace {

// A line of a stored order.
struct Line {
    // Lines are written as positional initialisers, so the order of these fields is fixed by the
    // tables in the tests below. storeOrder() puts id into MINGXIJILUSN, and savedStructure() and
    // savedPrices() name a line by it.
    qint64 id;
    qint64 mlsn;
    const char *name;
    // Goes into FENLEI. The tests use 单药, 组药, 诊疗 and 检查, and what a dropped name may do depends on
    // it: a 诊疗 line dropped on a 组药 line changes nothing.
    const char *kind;
    // The price test counts quantity x pindu x tianshu: its treatment line with 1, 1 and 3 enters
    // the total three times, its drug with 2, 1 and 1 twice.
    int quantity;
    int pindu;
    int tianshu;
    // Lines with the same number form one group. rank is the place inside it, and the two together
    // are what splitting and dragging change.
    qint64 group;
    qint64 rank;
    // k1 is the list price and k2 the executed price. Both are text so that Decimal::of() takes
    // the digits as written, without passing through a binary fraction.
    const char *k1;
    const char *k2;
    // Marks a line of a set that may only be kept or removed as a whole. Both lines of such a set
    // carry the flag in the structure test.
    bool wholeSet = false;
    qint64 changer = 0; // who set an executed price other than the list price; 0: nobody
    const char *usage = "";
};

// The action captioned `text` in the menu or any of its submenus.
QAction *findAction(QMenu *menu, const QString &text)
{
    // Depth first, in menu order, and an entry is compared before its submenu is entered. A
    // trailing * asks for a prefix match: "执行会员价 --*" finds an entry that begins with "执行会员价 --",
    // whatever follows.
    for (QAction *a : menu->actions()) {
        if (a->text() == text || (text.endsWith(QLatin1Char('*')) && a->text().startsWith(text.chopped(1))))
            return a;
        if (a->menu())
            if (QAction *inner = findAction(a->menu(), text))
                return inner;
    }
    // Null also ends the search of one submenu, after which the calling level goes on with its
    // next entry.
    return nullptr;
}

// Chooses `text` in the menu on screen, as a click on the entry would.
void choose(QMenu *menu, const QString &text)
{
    // A failed check returns from this helper only, so the calling test runs on until its own
    // comparisons.
    QAction *a = findAction(menu, text);
    QVERIFY2(a, qPrintable(QStringLiteral("no menu entry \"%1\"").arg(text)));
    // The menu is hidden before the entry is triggered, so a chooser or input box opened by the
    // command does not come up underneath a menu that is still on screen.
    menu->hide();
    a->trigger();
}

} // namespace

// Each test stores its rows by SQL first, then opens the order window, presses buttons and reads
// the tables again. Dialogs open while a click is still running, so whatever answers them (queued
// replies in the recorder, DialogAnswer objects) has to be in place before the click.
class TestYiZhuWriterCommands : public QObject, protected testsupport::AppFixture {
    Q_OBJECT
    std::unique_ptr<TMainFrm> main;
    // The signed-in user as the tests see it: its number is written as author of the stored rows,
    // its rights are set by giveRights(), and it is what the order window is opened with.
    TmyUserSecurityData doctor;
    TPatientData patient;

    // Some queries below spell this number out as "YIZHUJILUSN = 70", so a change here has to be
    // made there as well.
    static constexpr qint64 kOrder = 70;

    void exec(const QString &sql, const fb::Params &p = {}) { dm->Execute(sql, p); }
    // Returns -999 when there is no row or the value is NULL. The tests expect 5 or 0, so a
    // missing row fails the comparison instead of passing as zero.
    qint64 scalar(const QString &sql, const fb::Params &p = {})
    {
        const fb::DataSet ds = dm->Query(sql, p);
        return ds.rowCount() && !ds.isNull(0, 0) ? ds.value(0, 0).toLongLong() : -999;
    }
    // Creates a catalogue item with stock 0; the stock check raises it for its own case. With
    // locked set the item counts as withdrawn, which templates have to leave out.
    void item(qint64 mlsn, const char *category, const char *name, const char *price, bool locked = false)
    {
        exec("INSERT INTO G_3MMX (MLSN, LB_3MDLB, MC, GG, DW, DJ_SJ, ISLOCKED, JSM, KCSL, MRYL)"
             " VALUES (:M, :LB, :MC, '规格', '盒', :DJ, :L, 'X', 0, 1)",
             {{"M", mlsn},
              {"LB", QString::fromUtf8(category)},
              {"MC", QString::fromUtf8(name)},
              {"DJ", QVariant::fromValue(Decimal::of(price))},
              {"L", locked}});
    }
    void storeOrder(qint64 sn, const QList<Line> &lines, const QString &diagnosis = QString())
    {
        // The order belongs to patient 1 and to doctor, so init() must have filled doctor before.
        // A given diagnosis also gets the code X00; without one the code is empty. The diagnosis
        // test relies on that code being there to be replaced or cleared.
        exec("INSERT INTO G_YIZHU_A1 (YIZHUJILUSN, BINGRENSN, YIZHUZHESN, YIZHUSHIJIAN, LINCHUANGZHENDUAN, ICDBIANMA,"
             " YONGYAOLEIXING, SHOUFEIBIAOZHI, SHOUFEIDANJUHAO, SHIFOUDAIBAN, R_GUID, R_LASTMODIFYTIME)"
             " VALUES (:N, 1, :U, TIMESTAMP '2026-03-02 09:00:00', :ZD, :ICD, '普通处方', FALSE, -1, FALSE, 'g', FUN_NOW())",
             {{"N", sn}, {"U", doctor.UserSN}, {"ZD", diagnosis}, {"ICD", diagnosis.isEmpty() ? QString() : "X00"}});
        // A changer of 0 is stored as NULL, which savedPrices() shows as "-".
        for (const Line &l : lines)
            exec("INSERT INTO G_YIZHU_A2 (YIZHUJILUSN, MINGXIJILUSN, MLSN, MC, GG, DW, FENLEI, YONGLIANG, PINDU, TIANSHU,"
                 " YONGFA, FENZUDADANHAO, ZUNEIPAIXUHAO, SHIFOUZIBEI, SHIFOUZHENGDAN, DANJIA_K1, DANJIA_K2, TIAOJIAZHESN,"
                 " R_GUID, R_LASTMODIFYTIME) VALUES (:N, :ID, :M, :MC, '规格', '盒', :FL, :YL, :PD, :TS, :YF, :FZ, :PX,"
                 " FALSE, :ZD, :K1, :K2, :TJZ, 'g', FUN_NOW())",
                 {{"N", sn},
                  {"ID", l.id},
                  {"M", l.mlsn},
                  {"MC", QString::fromUtf8(l.name)},
                  {"FL", QString::fromUtf8(l.kind)},
                  {"YL", l.quantity},
                  {"PD", l.pindu},
                  {"TS", l.tianshu},
                  {"YF", QString::fromUtf8(l.usage)},
                  {"FZ", l.group},
                  {"PX", l.rank},
                  {"ZD", l.wholeSet},
                  {"K1", QVariant::fromValue(Decimal::of(l.k1))},
                  {"K2", QVariant::fromValue(Decimal::of(l.k2))},
                  {"TJZ", l.changer ? QVariant(l.changer) : QVariant()}});
    }
    // Rights 10910, 10911 and 10932 are named so that a refusal can be told apart; the
    // doctor holds the order right and `granted`.
    void giveRights(const QList<int> &granted)
    {
        // The list is rebuilt from nothing, so rights granted by an earlier call do not survive
        // into the next one.
        doctor.ClearRightList();
        doctor.XiTongGuiZeCanShuRec.GLO_QIYONGQUANXIANKONGZHI = true;
        const QList<QPair<int, QString>> named = {{Right::OrderWriting, QStringLiteral("医嘱书写")},
                                                  {Right::OrderAdjustPrice, QStringLiteral("医嘱书写时调整价格")},
                                                  {Right::OrderMemberPrice, QStringLiteral("医嘱书写时选择会员价")},
                                                  {Right::OrderQuery, QStringLiteral("查询所有医嘱")}};
        // A withheld right is still entered, with its name and a false flag. priceCommands() later
        // turns single flags on and relies on these entries being present.
        for (const auto &[sn, name] : named)
            doctor.AppendRightItem(sn, {sn, name, sn == Right::OrderWriting || granted.contains(sn)});
    }
    TYiZhuShuXieFrm *open(qint64 sn)
    {
        // The patient is read from the database on every call, and the order is loaded from there
        // too. Rows a test needs must therefore be stored before open().
        patient = dm->RenYuan_DuQuDangAn(1, UserSecurityData());
        return TYiZhuShuXieFrm::Open(main.get(), doctor, patient, sn, false);
    }
    // Presses "存盘并返回" and waits until the window is gone.
    void saveAndLeave(QPointer<TYiZhuShuXieFrm> &w)
    {
        // The check guards the click below against a window that has already gone.
        QVERIFY(w);
        QTest::mouseClick(w->Button_SaveAndExit, Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The QPointer becomes null when the window is destroyed, and that is the sign that the
        // saved rows may be read. The wait ends as soon as this happens and gives up after 30
        // seconds.
        QTRY_VERIFY_WITH_TIMEOUT(!w, 30000);
    }
    static QWidget *row(TFrame_YiZhuShuXie *f, qint64 id)
    {
        return f->FlowLayout_YiZhuMingXi->findChild<QWidget *>(QStringLiteral("MingXi_%1").arg(id));
    }
    static QToolButton *rowButton(TFrame_YiZhuShuXie *f, qint64 id, const QString &text)
    {
        // Null stands both for a missing row and for a row without such a button, so callers check
        // the result before clicking.
        if (QWidget *r = row(f, id))
            for (QToolButton *b : r->findChildren<QToolButton *>())
                if (b->text() == text)
                    return b;
        return nullptr;
    }
    static QToolButton *groupDeleteButton(TFrame_YiZhuShuXie *f, qint64 group)
    {
        // The caption is the same in every group. The buttons are told apart by the "Tag" property
        // of the parent widget, which holds the group number.
        for (QToolButton *b : f->FlowLayout_YiZhuMingXi->findChildren<QToolButton *>())
            if (b->text() == QStringLiteral("删除本组") && b->parentWidget()->property("Tag").toLongLong() == group)
                return b;
        return nullptr;
    }
    // Drops the name of `dragged` on the name label of `target`, as the end of a drag does.
    static void dropName(TFrame_YiZhuShuXie *f, qint64 dragged, qint64 target)
    {
        QWidget *r = row(f, target);
        QVERIFY(r);
        // Of the labels in a row, the one that accepts drops is taken as the name; a row whose
        // name takes no drops fails the check below.
        QLabel *name = nullptr;
        for (QLabel *l : r->findChildren<QLabel *>())
            if (l->acceptDrops())
                name = l;
        QVERIFY(name);
        QMimeData mime;
        // The payload is the id of the dragged line as decimal digits, for example "513", under
        // the application's own MIME type.
        mime.setData("application/x-clinic-yizhu-mingxi", QByteArray::number(dragged));
        // The event is built by hand with the left button and a move action. It starts out not
        // accepted, so the check after delivery shows that the handler took it.
        QDropEvent drop(QPointF(5, 5), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        // The offscreen platform ends every drag at once and the application hands a drop only
        // to the target its drag manager entered; the label's own handler takes it here.
        static_cast<QObject *>(name)->event(&drop);
        // This holds for the refused drops as well: the label accepts the event, and the refusal
        // only shows in lines that stay as they were.
        QVERIFY(drop.isAccepted());
    }
    // The saved lines of an order by id: "id:group:rank:pindu:tianshu:usage", group numbers
    // outside `known` shown as "new".
    QString savedStructure(qint64 sn, const QSet<qint64> &known)
    {
        // Sorting by id gives the text a fixed order, so it can be compared with the lines as they
        // were stored, whatever happened to groups and ranks.
        const fb::DataSet ds = dm->Query("SELECT MINGXIJILUSN, FENZUDADANHAO, ZUNEIPAIXUHAO, PINDU, TIANSHU, YONGFA"
                                         " FROM G_YIZHU_A2 WHERE YIZHUJILUSN = :N ORDER BY MINGXIJILUSN",
                                         {{"N", sn}});
        QStringList out;
        for (int r = 0; r < ds.rowCount(); ++r) {
            // A group made by a split gets a number the test cannot foresee, hence the replacement
            // by "new".
            const qint64 g = ds.value(r, 1).toLongLong();
            // A line reads, for example, "512:new:2:2:3:静滴": id 512, an unforeseen group, rank 2,
            // pindu 2, tianshu 3 and the usage. An empty usage leaves the last colon standing, as
            // in "501:5:2:1:1:".
            out << QStringLiteral("%1:%2:%3:%4:%5:%6")
                       .arg(ds.value(r, 0).toLongLong())
                       .arg(known.contains(g) ? QString::number(g) : QStringLiteral("new"))
                       .arg(ds.value(r, 2).toLongLong())
                       .arg(ds.value(r, 3).toInt())
                       .arg(ds.value(r, 4).toInt())
                       .arg(ds.value(r, 5).toString().trimmed());
        }
        // structureCommands() splits this text at the spaces again, so a usage in its test data
        // must not contain one.
        return out.join(QLatin1Char(' '));
    }
    // The saved prices of an order by id: "id:executed price:who set it" ("me" for the doctor).
    QString savedPrices(qint64 sn)
    {
        // The inner cast fixes three decimals, so 12.81 always reads "12.810" and the prices can
        // be compared as text.
        const fb::DataSet ds = dm->Query("SELECT MINGXIJILUSN, CAST(CAST(DANJIA_K2 AS NUMERIC(18,3)) AS VARCHAR(30)),"
                                         " TIAOJIAZHESN FROM G_YIZHU_A2 WHERE YIZHUJILUSN = :N ORDER BY MINGXIJILUSN",
                                         {{"N", sn}});
        QStringList out;
        for (int r = 0; r < ds.rowCount(); ++r) {
            // NULL becomes "-", the doctor of the test "me", and another user the plain number,
            // such as 99. That tells a price set in this test from one that was there before.
            const QString who = ds.isNull(r, 2) ? QStringLiteral("-")
                                : ds.value(r, 2).toLongLong() == doctor.UserSN
                                    ? QStringLiteral("me")
                                    : QString::number(ds.value(r, 2).toLongLong());
            out << QStringLiteral("%1:%2:%3").arg(ds.value(r, 0).toLongLong()).arg(ds.value(r, 1).toString().trimmed(), who);
        }
        return out.join(QLatin1Char(' '));
    }
    // The saved lines as "catalogue item:list price:executed price", in the order's order.
    QString savedItems(qint64 sn)
    {
        // Sorted by catalogue number. The ids of lines added from a template are not known
        // beforehand, so they take no part in the text.
        const fb::DataSet ds = dm->Query("SELECT MLSN, CAST(CAST(DANJIA_K1 AS NUMERIC(18,3)) AS VARCHAR(30)),"
                                         " CAST(CAST(DANJIA_K2 AS NUMERIC(18,3)) AS VARCHAR(30)), YONGLIANG"
                                         " FROM G_YIZHU_A2 WHERE YIZHUJILUSN = :N ORDER BY MLSN",
                                         {{"N", sn}});
        QStringList out;
        for (int r = 0; r < ds.rowCount(); ++r)
            out << QStringLiteral("%1x%2:%3:%4")
                       .arg(ds.value(r, 0).toLongLong())
                       .arg(ds.value(r, 3).toInt())
                       .arg(ds.value(r, 1).toString().trimmed(), ds.value(r, 2).toString().trimmed());
        return out.join(QLatin1Char(' '));
    }

private slots:
    void initTestCase() { testsupport::startProgramAsAdministrator(); }
    // Qt Test calls this before each data row, so every row starts with a newly opened
    // application, the same catalogue and a doctor without extra rights.
    void init()
    {
        openApp();
        // The global user is emptied first, so the sign-in checked below cannot be a leftover from
        // the previous row.
        UserSecurityData() = TmyUserSecurityData();
        exec("INSERT INTO G_JCXXB (AAC001, AAC003, XB, CSRQ) VALUES (1, '张三', '男', '1980-05-01')");
        // The tests refer to these items by number and calculate with their prices. A changed
        // price here changes the expected totals and saved texts below.
        item(11, "西药", "阿莫西林胶囊", "15.5");
        item(12, "草药", "当归", "0.6");
        item(13, "诊疗", "针灸治疗", "30");
        item(14, "西药", "布洛芬片", "8");
        // The single item in the catalogue that is not used with another drug kind in mind: it is
        // the second 单药 line which the deletion and swap cases need beside item 11.
        item(15, "西药", "停用药", "3", true);
        // The withdrawn item. The past order 60 contains it, and no expected result may show it.
        item(21, "西药", "葡萄糖注射液", "5");
        item(22, "西药", "维生素C注射液", "2");
        item(23, "西药", "青霉素注射液", "10");
        item(31, "检查", "血常规", "20");
        item(32, "检查", "尿常规", "15");
        main = std::make_unique<TMainFrm>(UserSecurityData());
        QVERIFY(main->IsSignedIn());
        // Taken after the main window has been built and its sign-in verified, because the global
        // user was empty before that.
        doctor = UserSecurityData();
        giveRights({});
    }
    void cleanup()
    {
        // The main window goes first and the objects waiting for deletion next, so that they are
        // gone before closeApp() ends the application fixture.
        main.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        closeApp();
    }

    // ---- prices: the menu under "核价" and the "价" of a line

    void priceCommands_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QList<int>>("rights");
        QTest::addColumn<int>("refusedRight"); // 0: granted
        QTest::addColumn<QString>("saved");    // 501 阿莫西林 2 x 15.5, 502 针灸 3 x 30 at 27 set by 99
        const QList<int> none, adjust{Right::OrderAdjustPrice}, member{Right::OrderMemberPrice},
            both{Right::OrderAdjustPrice, Right::OrderMemberPrice};
        // 502 starts with a price of 27 set by user 99. After a refusal both the price and its
        // author must come through the save untouched.
        const QString unchanged = QStringLiteral("501:15.500:- 502:27.000:99");
        // The slider at 80 works on the list price: 15.5 x 0.8 = 12.4 and 30 x 0.8 = 24. Taken
        // from the executed price, 502 would have become 21.6.
        QTest::newRow("slider with 10910") << "slider" << adjust << 0 << "501:12.400:me 502:24.000:me";
        QTest::newRow("slider with only 10911") << "slider" << member << int(Right::OrderAdjustPrice) << unchanged;
        QTest::newRow("slider without a right") << "slider" << none << int(Right::OrderAdjustPrice) << unchanged;
        // 100 over a list total of 121: each price x 100/121, to three decimals
        QTest::newRow("target total with 10910") << "target" << adjust << 0 << "501:12.810:me 502:24.793:me";
        QTest::newRow("target total with only 10911") << "target" << member << int(Right::OrderAdjustPrice) << unchanged;
        // Restoring puts the list price back and clears the author, so 502 loses both the 27 and
        // user 99.
        QTest::newRow("restore with 10910") << "restore" << adjust << 0 << "501:15.500:- 502:30.000:-";
        // Either of the two price rights is enough here, unlike the other commands.
        QTest::newRow("restore with 10911") << "restore" << member << 0 << "501:15.500:- 502:30.000:-";
        // With neither right held, the refusal names 10910 and not 10911.
        QTest::newRow("restore without a right") << "restore" << none << int(Right::OrderAdjustPrice) << unchanged;
        // The member rate of 95 % is applied to the list price: 15.5 x 0.95 = 14.725 and 30 x 0.95
        // = 28.5.
        QTest::newRow("member price with 10911") << "member" << member << 0 << "501:14.725:me 502:28.500:me";
        QTest::newRow("member price with only 10910") << "member" << adjust << int(Right::OrderMemberPrice) << unchanged;
        // Only the line whose button was pressed changes; 502 keeps its 27 and its author.
        QTest::newRow("line price with 10910") << "line" << adjust << 0 << "501:12.000:me 502:27.000:99";
        QTest::newRow("line price with both") << "line" << both << 0 << "501:12.000:me 502:27.000:99";
        QTest::newRow("line price with only 10911") << "line" << member << int(Right::OrderAdjustPrice) << unchanged;
        QTest::newRow("line price without a right") << "line" << none << int(Right::OrderAdjustPrice) << unchanged;
    }
    void priceCommands()
    {
        QFETCH(QString, command);
        QFETCH(QList<int>, rights);
        QFETCH(int, refusedRight);
        QFETCH(QString, saved);
        giveRights({});
        // Only the flag is changed, so the name that the refusal text needs stays in the entry.
        for (int r : rights)
            doctor.RightsList[r].SHIFOUSHOUQUAN = true;
        // a member at 95 %
        exec("INSERT INTO G_JCXXB_A3C1 (HUIYUANLEIXINGHAO, HUIYUANLEIXINGMINGCHENG, SHOUFEIBILI, SHIYONGBIAOZHI, R_GUID,"
             " R_LASTMODIFYTIME) VALUES ('V1', '金卡', 95, TRUE, 'g', FUN_NOW())");
        exec("INSERT INTO G_JCXXB_A3 (R_GUID, R_LASTMODIFYTIME, AAC001, HUIYUANZHUANGTAI, HUIYUANLEIXINGHAO)"
             " VALUES ('g', FUN_NOW(), 1, TRUE, 'V1')");
        // The two lines come to 2 x 15.5 + 3 x 30 = 121 at list prices. 502 is stored below its
        // list price so that a calculation from the wrong one of its two prices shows up.
        storeOrder(kOrder, {{501, 11, "阿莫西林胶囊", "单药", 2, 1, 1, 5, 1, "15.5", "15.5"},
                            {502, 13, "针灸治疗", "诊疗", 1, 1, 3, 6, 1, "30", "27", false, 99}});
        // Created before the window opens, so a message shown during loading is counted too.
        TMessageBoxRecorder boxes;
        QPointer<TYiZhuShuXieFrm> w = open(kOrder);
        TFrame_YiZhuShuXie *f = w->Frame_YiZhuShuXie1;
        QCOMPARE(f->Model().Lines().size(), 2);

        if (command == "line") {
            // The reply is queued before the click because the input box appears while the click
            // is being handled.
            boxes.queueInput(TzqkFunPack::mrOk, TValue(Decimal::of("12")));
            QToolButton *price = rowButton(f, 501, QStringLiteral("价"));
            // The button is enabled without the right as well; the refusal comes after the click.
            QVERIFY(price && price->isEnabled());
            QTest::mouseClick(price, Qt::LeftButton);
        } else {
            // the price menu opens under "核价"; the entry is chosen in it
            DialogAnswer<QMenu> menu([&](QMenu *m) {
                if (command == "slider") {
                    auto *slider = m->findChild<QSlider *>();
                    // A failed check in here leaves the lambda only, not the test.
                    QVERIFY(slider);
                    // only a holder of 10910 can move it; the handler checks again
                    QCOMPARE(slider->isEnabled(), refusedRight == 0);
                    // setValue() also works on a disabled slider and emits valueChanged, so the
                    // refused rows reach the handler's own check of the right.
                    slider->setValue(80);
                    m->hide();
                    return;
                }
                if (command == "target")
                    boxes.queueInput(TzqkFunPack::mrOk, TValue(Decimal::of("100")));
                // The member entry is matched by its beginning, because its caption goes on after
                // the dashes.
                choose(m, command == "target"    ? QStringLiteral("直接输入优惠后的整单收费总金额(不计自备)")
                          : command == "restore" ? QStringLiteral("所有项目恢复原价")
                                                 : QStringLiteral("执行会员价 --*"));
            });
            QTest::mouseClick(f->Button_HeJia, Qt::LeftButton);
            QVERIFY(menu.wait());
        }
        if (refusedRight) {
            QCOMPARE(boxes.lastText(), doctor.NoPermitWarning(refusedRight));
            QCOMPARE(boxes.lastKind(), TMessageBoxKind::Error);
            // In the refused target and line rows a reply was queued, yet no input box may appear:
            // the right is checked before the doctor is asked for a figure.
            QCOMPARE(boxes.inputs.size(), 0);
        } else {
            QCOMPARE(boxes.count(), 0);
            // The slider, the restore and the member price must work without asking for anything.
            QCOMPARE(boxes.inputs.size(), command == "target" || command == "line" ? 1 : 0);
        }
        if (command == "target" && !refusedRight) {
            QCOMPARE(boxes.inputs.first().prompt, QStringLiteral("请直接输入优惠后的总金额(不计自备)"));
            // The executed prices would have given 2 x 15.5 + 3 x 27 = 112.
            QCOMPARE(boxes.inputs.first().inivalue.asDecimal(), Decimal::of("121")); // at list prices
        }
        if (command == "line" && !refusedRight)
        {
            QCOMPARE(boxes.inputs.first().prompt, QStringLiteral("输入 阿莫西林胶囊 新的价格,必须大于或等于0"));
            QCOMPARE(boxes.inputs.first().inivalue.asDecimal(), Decimal::of("15.5"));
        }
        // Refused rows are saved as well, which shows that the save itself leaves the prices
        // alone.
        saveAndLeave(w);
        QCOMPARE(savedPrices(kOrder), saved);
    }

    // ---- the order's structure: delete a line or a group, split, drag

    void structureCommands_data()
    {
        // Besides the message, a row names only the lines that change. The test expects the
        // remaining ones to be saved as they were stored.
        QTest::addColumn<QString>("command");
        QTest::addColumn<qint64>("on");     // a line, or the group of "删除本组"
        QTest::addColumn<qint64>("target"); // where a name is dropped
        QTest::addColumn<bool>("yes");      // the answer to the question
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("changes"); // "-id" gone, "id:…" the line as saved now
        QTest::newRow("delete a line")
            << "删" << qint64(502) << qint64(0) << true
            << QStringLiteral("确认删除该医嘱项目吗?\r\n名称: 布洛芬片\r\n数量: 1\r\n单位: 盒") << "-502";
        QTest::newRow("delete a line, answered no")
            << "删" << qint64(502) << qint64(0) << false
            << QStringLiteral("确认删除该医嘱项目吗?\r\n名称: 布洛芬片\r\n数量: 1\r\n单位: 盒") << "";
        // The button on a single line asks about the whole group here, and 532 goes together with
        // 531.
        QTest::newRow("delete a line of a whole set takes the set")
            << "删" << qint64(531) << qint64(0) << true << QStringLiteral("将删除这个分组的所有项目,确认删除吗?")
            << "-531 -532";
        // The number is the group and not a line. 513 is of the same kind but in group 20, so it
        // has to stay.
        QTest::newRow("delete a group") << "删除本组" << qint64(10) << qint64(0) << true
                                        << QStringLiteral("将删除这个分组的所有项目,确认删除吗?") << "-511 -512";
        QTest::newRow("delete a group, answered no") << "删除本组" << qint64(10) << qint64(0) << false
                                                     << QStringLiteral("将删除这个分组的所有项目,确认删除吗?") << "";
        // Only the group number changes; rank, pindu, tianshu and usage move along with the line,
        // and nothing is asked.
        QTest::newRow("split a line into a new group") << "拆" << qint64(512) << qint64(0) << false << ""
                                                       << "512:new:2:2:3:静滴";
        QTest::newRow("split a whole set is refused") << "拆" << qint64(532) << qint64(0) << false
                                                      << QStringLiteral("< 尿常规 >所在的分组是整单,不允许拆散!") << "";
        // 513 takes over the group, pindu, tianshu and usage of 511 and exchanges ranks with it: 3
        // and 1 become 1 and 3, while 512 keeps rank 2 between them.
        QTest::newRow("drop a grouped drug into another group")
            << "drop" << qint64(513) << qint64(511) << false << "" << "511:10:3:2:3:静滴 513:10:1:2:3:静滴";
        // Both lines are already in group 5, so only the ranks 1 and 2 change places.
        QTest::newRow("drop a single drug swaps the two")
            << "drop" << qint64(502) << qint64(501) << false << "" << "501:5:2:1:1: 502:5:1:1:1:";
        // The refused drops are silent: no message is expected, only unchanged lines.
        QTest::newRow("drop on another kind is refused") << "drop" << qint64(521) << qint64(511) << false << "" << "";
        QTest::newRow("drop a whole-set line is refused") << "drop" << qint64(532) << qint64(531) << false << "" << "";
    }
    void structureCommands()
    {
        QFETCH(QString, command);
        QFETCH(qint64, on);
        QFETCH(qint64, target);
        QFETCH(bool, yes);
        QFETCH(QString, shown);
        QFETCH(QString, changes);
        storeOrder(kOrder, {{501, 11, "阿莫西林胶囊", "单药", 2, 1, 1, 5, 1, "15.5", "15.5"},
                            {502, 14, "布洛芬片", "单药", 1, 1, 1, 5, 2, "8", "8"},
                            {511, 21, "葡萄糖注射液", "组药", 1, 2, 3, 10, 1, "5", "5", false, 0, "静滴"},
                            {512, 22, "维生素C注射液", "组药", 1, 2, 3, 10, 2, "2", "2", false, 0, "静滴"},
                            {513, 23, "青霉素注射液", "组药", 1, 1, 1, 20, 3, "10", "10", false, 0, "肌注"},
                            {521, 13, "针灸治疗", "诊疗", 1, 1, 2, 30, 1, "30", "30"},
                            {531, 31, "血常规", "检查", 1, 1, 1, 40, 1, "20", "20", true},
                            {532, 32, "尿常规", "检查", 1, 1, 1, 40, 2, "15", "15", true}});
        // The group numbers stored above; a number outside this set appears in the result as
        // "new".
        const QSet<qint64> groups{5, 10, 20, 30, 40};
        // The expectation is the stored order itself, read before the window opens and then edited
        // with the changes of the row. A side effect on a line the row does not mention therefore
        // fails the comparison.
        QStringList expected = savedStructure(kOrder, groups).split(QLatin1Char(' '));
        for (const QString &c : changes.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            // "-502" gives the id 502, and "512:new:2:2:3:静滴" gives 512.
            const QString id = c.startsWith(QLatin1Char('-')) ? c.mid(1) : c.section(QLatin1Char(':'), 0, 0);
            // The colon belongs to the comparison, so an id cannot match a longer one that begins
            // with the same digits.
            const auto at = std::find_if(expected.begin(), expected.end(),
                                         [&id](const QString &l) { return l.startsWith(id + QLatin1Char(':')); });
            QVERIFY(at != expected.end());
            if (c.startsWith(QLatin1Char('-')))
                expected.erase(at);
            else
                *at = c;
        }

        TMessageBoxRecorder boxes;
        QPointer<TYiZhuShuXieFrm> w = open(kOrder);
        TFrame_YiZhuShuXie *f = w->Frame_YiZhuShuXie1;
        QCOMPARE(f->Model().Lines().size(), 8);
        // An answer is queued in every row, also where no question is expected. Whether one was
        // asked is decided by the comparison of the last text.
        boxes.queueConfirm(yes ? TzqkFunPack::mrYes : TzqkFunPack::mrNo);
        if (command == "drop") {
            dropName(f, on, target);
            QCoreApplication::sendPostedEvents(); // the drop finishes its event before the rows change
        } else {
            // on is a group number for "删除本组" and a line id for the other captions.
            QToolButton *b = command == "删除本组" ? groupDeleteButton(f, on) : rowButton(f, on, command);
            QVERIFY2(b, qPrintable(command));
            QTest::mouseClick(b, Qt::LeftButton);
        }
        // Without any message the last text is empty, so the silent rows also check that nothing
        // was shown.
        QCOMPARE(boxes.lastText(), shown);
        saveAndLeave(w);
        QCOMPARE(savedStructure(kOrder, groups), expected.join(QLatin1Char(' ')));
    }

    // ---- "检视库存余量": what the stock holds against the order, nothing issued

    void stockCheck_data()
    {
        QTest::addColumn<int>("quantity");
        QTest::addColumn<bool>("selfSupplied");
        QTest::addColumn<QString>("shown");
        // The stock is 5, so an order for exactly 5 still counts as covered.
        QTest::newRow("enough") << 5 << false << "OK";
        // 7 ordered against 5 in stock leaves 2 missing.
        QTest::newRow("short") << 7 << false << "[西药]  阿莫西林胶囊(规格)  7  <盒>  库存少 2 < 盒 >";
        QTest::newRow("short but self-supplied") << 7 << true << "OK";
    }
    void stockCheck()
    {
        QFETCH(int, quantity);
        QFETCH(bool, selfSupplied);
        QFETCH(QString, shown);
        // The stock is entered as a receipt with one batch that has 5 left, and KCSL of the item
        // is set to the same 5, so both places agree when the check runs.
        exec("INSERT INTO G_KC_R1 (RUKUDANJUHAO, CAOZUOYUANSN, RUKUSHIJIAN, GONGHUOSHANGSN, RUKUDANLEIXING)"
             " VALUES (900, 1, TIMESTAMP '2025-01-02 10:00:00', 1, '普通进货入库')");
        exec("INSERT INTO G_KC_R2 (MINGXIJILUSN, RUKUDANJUHAO, MLSN, MC, GG, DW, RUKUSHULIANG, SHENGYUSHULIANG, JJ, SJ)"
             " VALUES (9001, 900, 11, '阿莫西林胶囊', '规格', '盒', 5, 5, 10, 15.5)");
        exec("UPDATE G_3MMX SET KCSL = 5 WHERE MLSN = 11");
        // a treatment holds no stock and is never short
        storeOrder(kOrder, {{501, 11, "阿莫西林胶囊", "单药", quantity, 1, 1, 5, 1, "15.5", "15.5"},
                            {521, 13, "针灸治疗", "诊疗", 1, 1, 9, 30, 1, "30", "30"}});
        TMessageBoxRecorder boxes;
        QPointer<TYiZhuShuXieFrm> w = open(kOrder);
        TFrame_YiZhuShuXie *f = w->Frame_YiZhuShuXie1;
        if (selfSupplied) {
            QWidget *r = row(f, 501);
            QVERIFY(r);
            auto *box = r->findChild<QCheckBox *>();
            QVERIFY(box && box->text() == QStringLiteral("自备"));
            QTest::mouseClick(box, Qt::LeftButton);
            // The tick has to reach the window's model before the check is pressed, for the order
            // is not saved in between.
            QVERIFY(f->Model().Lines().first().SHIFOUZIBEI);
        }
        QTest::mouseClick(f->Button_JianChaKuCun, Qt::LeftButton);
        // One message in either case: the check reports "OK" as well as a shortage.
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.lastKind(), TMessageBoxKind::Information);
        QCOMPARE(boxes.lastText().trimmed(), shown);
        // a check only: nothing issued, nothing reserved
        QCOMPARE(scalar("SELECT SHENGYUSHULIANG FROM G_KC_R2 WHERE MINGXIJILUSN = 9001"), 5);
        QCOMPARE(scalar("SELECT KCSL FROM G_3MMX WHERE MLSN = 11"), 5);
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_KC_C2"), 0);
        // The window is closed without "存盘并返回", since this case compares stock and not saved
        // lines.
        w->close();
    }

    // ---- "套用处方": past orders, favourites, recipes; the past orders of every patient need 10932

    void templateMenu_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("field"); // the chooser's key field; empty: no chooser
        QTest::addColumn<qint64>("chosen");
        QTest::addColumn<bool>("queryRight");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("saved"); // "item x quantity:list price:executed price"
        // The line the order starts with. The expected texts show what a template does to it: past
        // orders and favourites replace it, recipes and common items are added to it.
        const QString current = QStringLiteral("11x2:15.500:15.500");
        // the past order 60: 阿莫西林 at 12, 针灸 at 25 and a withdrawn item
        QTest::newRow("past order at today's prices")
            << "按最新价套用病人已开处方  (已下架品目不套用)" << "YIZHUJILUSN" << qint64(60) << true << ""
            << "11x3:15.500:15.500 13x1:30.000:30.000";
        // Both prices are taken from the past order, so 12 and 25 also become the list prices of
        // the new lines.
        QTest::newRow("past order at its own prices")
            << "按原价套用病人已开处方  (已下架品目不套用)" << "YIZHUJILUSN" << qint64(60) << true << ""
            << "11x3:12.000:12.000 13x1:25.000:25.000";
        // The message is written as "right 10932" and turned into the real text in the test,
        // because Qt Test runs this function before init() has filled doctor.
        QTest::newRow("past order without 10932")
            << "按最新价套用病人已开处方  (已下架品目不套用)" << "" << qint64(0) << false << "right 10932" << current;
        QTest::newRow("past order, chooser cancelled")
            << "按原价套用病人已开处方  (已下架品目不套用)" << "" << qint64(0) << true << "" << current;
        // Favourites need no query right. The favourite was stored at 0.5, and the expected 0.6 is
        // the catalogue price.
        QTest::newRow("favourite whole order")
            << "套用我收藏的整单医嘱  (按最新价,已下架品目不套用)" << "YIZHUJILUSN" << qint64(80) << false << ""
            << "12x10:0.600:0.600";
        QTest::newRow("recipe from the chooser") << "套用中药经验方" << "LIUSHUISN" << qint64(950) << false << ""
                                                 << current + " 12x6:0.600:0.600";
        // The recipe is chosen by its own name in the menu, so no chooser opens, and the result
        // equals that of the chooser.
        QTest::newRow("recipe by category") << "四物汤" << "" << qint64(0) << false << ""
                                            << current + " 12x6:0.600:0.600";
        // a common treatment item, double-clicked in the callout the entry opens
        QTest::newRow("common order item") << "套用我的常用医嘱条目" << "" << qint64(0) << false << ""
                                           << current + " 13x1:30.000:30.000";
    }
    void templateMenu()
    {
        QFETCH(QString, entry);
        QFETCH(QString, field);
        QFETCH(qint64, chosen);
        QFETCH(bool, queryRight);
        QFETCH(QString, shown);
        QFETCH(QString, saved);
        giveRights(queryRight ? QList<int>{Right::OrderQuery} : QList<int>{});
        // The prices 12 and 25 differ from the catalogue's 15.5 and 30, which is what separates
        // the two ways of applying this order.
        storeOrder(60, {{601, 11, "阿莫西林胶囊", "单药", 3, 1, 1, 5, 1, "12", "12"},
                        {602, 13, "针灸治疗", "诊疗", 1, 1, 1, 6, 1, "25", "25"},
                        {603, 15, "停用药", "单药", 1, 1, 1, 5, 2, "3", "3"}});
        exec("INSERT INTO G_GERENDINGZHI_A4_B1 (YIZHUJILUSN, USERSN, GONGXIANG, MINGCHENG, DALEI, JSM, R_GUID,"
             " R_LASTMODIFYTIME) VALUES (80, :U, FALSE, '感冒方', '呼吸', 'GMF', 'g', FUN_NOW())",
             {{"U", doctor.UserSN}});
        exec("INSERT INTO G_GERENDINGZHI_A4_B2 (YIZHUJILUSN, MINGXIJILUSN, MLSN, MC, DW, FENLEI, YONGLIANG, PINDU,"
             " TIANSHU, FENZUDADANHAO, ZUNEIPAIXUHAO, DANJIA_K1, DANJIA_K2, R_GUID, R_LASTMODIFYTIME)"
             " VALUES (80, 801, 12, '当归', 'g', '草药', 10, 1, 1, 8, 1, 0.5, 0.5, 'g', FUN_NOW())");
        exec("INSERT INTO G_GERENDINGZHI_A2_B1 (LIUSHUISN, USERSN, GONGXIANG, SHIFOUZHONGYAO, YIZHUFENLEI, MINGCHENG,"
             " DALEI, ZHONGLEI, XIAOLEI, YONGFA, JSM, R_GUID, R_LASTMODIFYTIME) VALUES (950, :U, TRUE, TRUE, '草药',"
             " '四物汤', '补益', '补血', '四物', '水煎服', 'SWT', 'g', FUN_NOW())",
             {{"U", doctor.UserSN}});
        exec("INSERT INTO G_GERENDINGZHI_A2_B2 (LIUSHUISN, MINGXIJILUSN, MLSN, MC, GG, DW, YONGLIANG, ZUNEIPAIXUHAO,"
             " R_GUID, R_LASTMODIFYTIME) VALUES (950, 951, 12, '当归', '片', 'g', 6, 1, 'g', FUN_NOW())");
        // This entry belongs to user 999 and is shared. The doctor still has to see it among the
        // common items.
        exec("INSERT INTO G_GERENDINGZHI_A2_B1 (LIUSHUISN, USERSN, GONGXIANG, SHIFOUZHONGYAO, YIZHUFENLEI, MINGCHENG,"
             " DALEI, YONGFA, R_GUID, R_LASTMODIFYTIME) VALUES (960, 999, TRUE, FALSE, '诊疗', '针灸治疗', '理疗',"
             " '每日一次', 'g', FUN_NOW())");
        exec("INSERT INTO G_GERENDINGZHI_A2_B2 (LIUSHUISN, MINGXIJILUSN, MLSN, MC, GG, DW, YONGLIANG, ZUNEIPAIXUHAO,"
             " R_GUID, R_LASTMODIFYTIME) VALUES (960, 961, 13, '针灸治疗', '', '次', 1, 1, 'g', FUN_NOW())");
        storeOrder(kOrder, {{701, 11, "阿莫西林胶囊", "单药", 2, 1, 1, 5, 1, "15.5", "15.5"}}, QStringLiteral("感冒"));

        TMessageBoxRecorder boxes;
        QPointer<TYiZhuShuXieFrm> w = open(kOrder);
        TFrame_YiZhuShuXie *f = w->Frame_YiZhuShuXie1;
        // The cancelled chooser is recognised by its data: a past-order entry with neither a key
        // field nor a message. The row without the right has a message and is not taken for it.
        const bool cancel = field.isEmpty() && shown.isEmpty() && entry.startsWith(QStringLiteral("按"));
        DialogAnswer<TXuanZeDlg> chooser(
            [&](TXuanZeDlg *dlg) {
                if (cancel) {
                    dlg->ExitButton()->click();
                    return;
                }
                const fb::DataSet &rows = dlg->Rows();
                // The row is looked up by its key, so the order in which the chooser lists its
                // rows does not matter.
                for (int r = 0; r < rows.rowCount(); ++r)
                    if (rows.value(r, field).toLongLong() == chosen)
                        dlg->Grid()->setCurrentIndex(dlg->Model()->index(r, rows.fieldIndex(field)));
                // Confirms that the wanted row really is the selected one before OK is pressed.
                QCOMPARE(dlg->Rows().value(dlg->Grid()->currentIndex().row(), field).toLongLong(), chosen);
                dlg->OkButton()->click();
            },
            DialogExpected::Maybe);
        DialogAnswer<QMenu> menu([&](QMenu *m) { choose(m, entry); });
        QTest::mouseClick(f->Button_DiaoYanFang, Qt::LeftButton);
        QVERIFY(menu.answered());
        // A chooser must have opened exactly where one is expected. In the row without the right
        // this shows that the refusal comes before the list of orders.
        QCOMPARE(chooser.answered(), !field.isEmpty() || cancel);
        if (shown.startsWith(QStringLiteral("right ")))
            shown = doctor.NoPermitWarning(shown.mid(6).toInt());
        QCOMPARE(boxes.lastText(), shown);
        if (entry == QStringLiteral("套用我的常用医嘱条目")) {
            QVERIFY(f->CalloutRectangle_ChangYongYiZhu->isVisible());
            QTableView *grid = f->StringGrid_ChangYongYiZhu;
            // Only the treatment 960 is listed; the herbal recipe 950 does not belong here.
            QCOMPARE(grid->model()->rowCount(), 1);
            const QModelIndex cell = grid->model()->index(0, grid->model()->columnCount() - 1);
            // the grid's double click, as the view signals it
            emit grid->doubleClicked(cell);
            QCOMPARE(f->Model().Lines().size(), 2);
        }
        // Both ways to a recipe also open the callout with its details.
        if (entry == QStringLiteral("套用中药经验方") || entry == QStringLiteral("四物汤")) {
            QVERIFY(f->CalloutRectangle_YanFangXinXi->isVisible());
            QCOMPARE(f->Edit_YanFangXinXi_MIngCheng->text(), QStringLiteral("四物汤"));
        }
        saveAndLeave(w);
        QCOMPARE(savedItems(kOrder), saved);
        // the header stays whatever the lines became
        QCOMPARE(dm->Query("SELECT LINCHUANGZHENDUAN FROM G_YIZHU_A1 WHERE YIZHUJILUSN = 70").value(0, 0).toString(),
                 QStringLiteral("感冒"));
    }

    // ---- "用药医嘱" and its "快选" presets

    void usageAdviceQuickPick()
    {
        // The preset is found through its subject 用药医嘱 and belongs to the doctor, so it need not
        // be shared.
        exec("INSERT INTO G_GERENDINGZHI_A1 (LIUSHUISN, USERSN, GONGXIANG, DALEI, DINGZHIKEMU, NEIRONG, R_GUID,"
             " R_LASTMODIFYTIME) VALUES (3, :U, FALSE, '服法', '用药医嘱', '饭后半小时服用', 'g', FUN_NOW())",
             {{"U", doctor.UserSN}});
        storeOrder(kOrder, {{701, 11, "阿莫西林胶囊", "单药", 2, 1, 1, 5, 1, "15.5", "15.5"}});
        TMessageBoxRecorder boxes;
        QPointer<TYiZhuShuXieFrm> w = open(kOrder);
        TFrame_YiZhuShuXie *f = w->Frame_YiZhuShuXie1;
        QTest::mouseClick(f->Button_YongYaoYiZhu, Qt::LeftButton);
        QVERIFY(f->Memo_YongYaoYiZhu->isVisible());
        QPushButton *quick = nullptr;
        // Other buttons of the frame may carry the same caption, so only a visible one is taken.
        for (QPushButton *b : f->findChildren<QPushButton *>())
            if (b->text() == QStringLiteral("快选") && b->isVisible())
                quick = b;
        QVERIFY(quick);
        DialogAnswer<QMenu> menu([](QMenu *m) { choose(m, QStringLiteral("饭后半小时服用")); });
        QTest::mouseClick(quick, Qt::LeftButton);
        QVERIFY(menu.answered());
        // The preset is entered with two spaces in front. The database value is compared trimmed,
        // so this is the place where they are checked.
        QCOMPARE(f->Memo_YongYaoYiZhu->toPlainText(), QStringLiteral("  饭后半小时服用"));
        saveAndLeave(w);
        QCOMPARE(dm->Query("SELECT YONGYAOYIZHU FROM G_YIZHU_A1 WHERE YIZHUJILUSN = 70").value(0, 0).toString().trimmed(),
                 QStringLiteral("饭后半小时服用"));
        QCOMPARE(boxes.count(), 0);
    }

    // ---- the diagnosis menu beside "临床诊断"

    void diagnosisMenu_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("diagnosis");
        QTest::addColumn<QString>("icd");
        QTest::newRow("today's log, the latest of two") << "提取今日门诊日志诊断(若有)" << "急性支气管炎" << "J20.9";
        // The stored order has the code X00. A preset brings no code, and the old one must not
        // stay behind with the new diagnosis.
        QTest::newRow("a western preset") << "慢性胃炎" << "慢性胃炎" << "";
        QTest::newRow("a Chinese-medicine preset") << "风寒感冒" << "风寒感冒" << "";
        // Cancelling does not bring back the stored 感冒: both the diagnosis and the code are
        // expected to be empty.
        QTest::newRow("the code chooser cancelled") << "国际疾病统一编码选择" << "" << "";
    }
    void diagnosisMenu()
    {
        QFETCH(QString, entry);
        QFETCH(QString, diagnosis);
        QFETCH(QString, icd);
        exec("INSERT INTO G_MR_A1 (MENZHENJILUSN, BINGRENSN, MENZHENSHIJIAN, SHUXIEZHESN, MENZHENZHENDUAN, ICDBIANMA,"
             " SHIFOUZHONGYI, R_GUID, R_LASTMODIFYTIME) VALUES (51, 1, FUN_NOW(), 1, '上呼吸道感染', 'J06.9', FALSE,"
             " 'g', FUN_NOW())");
        exec("INSERT INTO G_MR_A1 (MENZHENJILUSN, BINGRENSN, MENZHENSHIJIAN, SHUXIEZHESN, MENZHENZHENDUAN, ICDBIANMA,"
             " SHIFOUZHONGYI, R_GUID, R_LASTMODIFYTIME) VALUES (52, 1, FUN_NOW(), 1, '急性支气管炎', 'J20.9', FALSE,"
             " 'g', FUN_NOW())");
        // Yesterday's entry has the highest number of the three, so a choice by number without
        // regard to the day would pick it.
        exec("INSERT INTO G_MR_A1 (MENZHENJILUSN, BINGRENSN, MENZHENSHIJIAN, SHUXIEZHESN, MENZHENZHENDUAN, ICDBIANMA,"
             " SHIFOUZHONGYI, R_GUID, R_LASTMODIFYTIME) VALUES (53, 1, DATEADD(-1 DAY TO FUN_NOW()), 1, '昨日', 'Z00',"
             " FALSE, 'g', FUN_NOW())");
        exec("INSERT INTO G_GERENDINGZHI_A1 (LIUSHUISN, USERSN, GONGXIANG, DALEI, DINGZHIKEMU, NEIRONG, R_GUID,"
             " R_LASTMODIFYTIME) VALUES (1, :U, FALSE, '消化', '西医诊断', '慢性胃炎', 'g', FUN_NOW())",
             {{"U", doctor.UserSN}});
        // Shared by user 999, whereas the western preset above is the doctor's own and not shared.
        exec("INSERT INTO G_GERENDINGZHI_A1 (LIUSHUISN, USERSN, GONGXIANG, DALEI, DINGZHIKEMU, NEIRONG, R_GUID,"
             " R_LASTMODIFYTIME) VALUES (2, 999, TRUE, '外感', '中医诊断', '风寒感冒', 'g', FUN_NOW())");
        storeOrder(kOrder, {{701, 11, "阿莫西林胶囊", "单药", 2, 1, 1, 5, 1, "15.5", "15.5"}}, QStringLiteral("感冒"));
        TMessageBoxRecorder boxes;
        QPointer<TYiZhuShuXieFrm> w = open(kOrder);
        TFrame_YiZhuShuXie *f = w->Frame_YiZhuShuXie1;
        QToolButton *drop = nullptr;
        // The button is identified by its tooltip.
        for (QToolButton *b : f->Layout_Title->findChildren<QToolButton *>())
            if (b->toolTip() == QStringLiteral("选择一个预设的诊断"))
                drop = b;
        QVERIFY(drop);
        DialogAnswer<TYiBaoJiBingXuanZeDlg> codes([](TYiBaoJiBingXuanZeDlg *d) { d->reject(); },
                                                  DialogExpected::Maybe);
        DialogAnswer<QMenu> menu([&](QMenu *m) { choose(m, entry); });
        QTest::mouseClick(drop, Qt::LeftButton);
        QVERIFY(menu.answered());
        // The code chooser may open for its own entry only; the log and the presets have to work
        // without it.
        QCOMPARE(codes.answered(), entry == QStringLiteral("国际疾病统一编码选择"));
        QCOMPARE(f->Edit_LinChuangZhenDuan->text(), diagnosis);
        saveAndLeave(w);
        const fb::DataSet h = dm->Query("SELECT LINCHUANGZHENDUAN, ICDBIANMA FROM G_YIZHU_A1 WHERE YIZHUJILUSN = 70");
        QCOMPARE(h.value(0, 0).toString().trimmed(), diagnosis);
        QCOMPARE(h.value(0, 1).toString().trimmed(), icd);
        QCOMPARE(boxes.count(), 0);
    }
};

// Supplies main() with a QApplication. The .moc file is included after it because the Q_OBJECT
// class is defined in this source file and not in a header.
QTEST_MAIN(TestYiZhuWriterCommands)
#include "tst_yizhu_writer_commands.moc"
