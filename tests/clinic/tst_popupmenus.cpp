// The quick-pick popup menus: how rows become up to three category levels under the header,
// the header itself, and the record-content preset menu.
#include "core/UGlobalDefine.h"
#include "data/UMainDataModule.h"
#include "widgets/UPopupMenuHeader.h"
#include "widgets/UPopupMenus.h"

#include <QAbstractAnimation>
#include <QMenu>
#include <QToolButton>
#include <QWidgetAction>
#include <QtTest>

namespace {
// Builds an in-memory data set from plain lists. Values are matched to `fields` by position, so
// with presetFields the row {42, "A", "", "", "x"} has LIUSHUISN 42, DALEI "A" and NEIRONG "x".
// LIUSHUISN is typed BigInt because the tests read it back from the menu items as a 64-bit number;
// all other fields are strings.
fb::DataSet rows(const QStringList &fields, const QList<QVariantList> &values)
{
    QVector<fb::Field> fs;
    for (const QString &name : fields) {
        fb::Field f;
        f.name = name;
        f.type = name == "LIUSHUISN" ? fb::FieldType::BigInt : fb::FieldType::String;
        fs << f;
    }
    fb::DataSet ds(fs);
    for (const QVariantList &v : values)
        ds.appendRow(QVector<QVariant>(v.begin(), v.end()));
    return ds;
}

// The menu as text: one line per item, indented by level; "#" marks the header, a leaf shows
// its tag.
void describe(const QMenu *menu, int depth, QStringList &out)
{
    // The header must be tested for first: it is a widget action without a submenu, so it would
    // otherwise reach the last branch and be written as a leaf.
    for (QAction *a : menu->actions()) {
        const QString indent(depth * 2, QLatin1Char(' '));
        if (auto *wa = qobject_cast<QWidgetAction *>(a)) {
            auto *h = qobject_cast<TPopupMenuHeader *>(wa->defaultWidget());
            // A widget action holding some other widget gives a bare "#", so the comparison fails
            // on readable text instead of on a null pointer.
            out << indent + "#" + (h ? h->Title() : QString());
        } else if (a->menu()) {
            out << indent + a->menu()->title();
            // Each level adds two spaces: a leaf under A1 and B1 is reached at depth 2 and written
            // as "    x=1".
            describe(a->menu(), depth + 1, out);
        } else {
            out << indent + a->text() + "=" + QString::number(a->property("Tag").toLongLong());
        }
    }
}
QStringList describe(const QMenu *menu)
{
    QStringList out;
    describe(menu, 0, out);
    return out;
}

// The key, the three category levels from outermost to innermost, and the text of the leaf. Rows
// written against this list must keep its order.
const QStringList presetFields{"LIUSHUISN", "DALEI", "ZHONGLEI", "XIAOLEI", "NEIRONG"};

// Fixes the arguments that most tests share. A null `root` puts the items straight into `menu`.
// Callers often pass a temporary data set, which is gone by the time the menu is read or clicked,
// so the finished menu has to stand without it.
void build(QMenu *menu, QMenu *root, const fb::DataSet &ds, const QString &title = QString(),
           const TPopupItemEvent &onItem = {})
{
    CreatePopupMenuByABCOrder(menu, root, &ds, onItem, {}, title, QString(), QString(), "LIUSHUISN",
                                             "DALEI", "ZHONGLEI", "XIAOLEI", "NEIRONG", 0, false);
}
} // namespace

// Each test builds a menu on the stack and checks it either as indented text through describe() or
// by triggering its actions. The menus are mostly never opened; only header() shows one, because
// the animation depends on it.
class TestDmPopupMenus : public QObject {
    Q_OBJECT

private slots:
    void levels_data()
    {
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QList<QVariantList>>("values");
        QTest::addColumn<QStringList>("menu");
        // With no category columns each row becomes a leaf directly under the header, and the
        // blanks around the text are dropped: " 咳嗽 " with key 1 reads "咳嗽=1".
        QTest::newRow("no category fields: flat")
            << QStringList{"LIUSHUISN", "NEIRONG"} << QList<QVariantList>{{1, " 咳嗽 "}, {2, "发热"}}
            << QStringList{"#快捷选择", "咳嗽=1", "发热=2"};
        QTest::newRow("A1/B1, A1/B2, A2/B1: two A nodes, the first with two B")
            << presetFields
            << QList<QVariantList>{{1, "A1", "B1", "", "x"}, {2, "A1", "B2", "", "y"}, {3, "A2", "B1", "", "z"}}
            << QStringList{"#快捷选择", "A1", "  B1", "    x=1", "  B2", "    y=2", "A2", "  B1", "    z=3"};
        // A missing middle level is skipped, so C hangs directly under A. In row 3 a single blank
        // and a null both count as empty, which brings "top2" back to the outermost level after A.
        QTest::newRow("empty categories sit under the container")
            << presetFields
            << QList<QVariantList>{{1, "", "", "", "top"}, {2, "A", "", "C", "deep"}, {3, " ", QVariant(), "", "top2"}}
            << QStringList{"#快捷选择", "top=1", "A", "  C", "    deep=2", "top2=3"};
        // Only neighbouring rows share a node, so the order of the rows decides the grouping: A,
        // B, A gives three nodes, and the second A is not merged into the first.
        QTest::newRow("a value coming back starts a second node")
            << presetFields
            << QList<QVariantList>{{1, "A", "", "", "a"}, {2, "B", "", "", "b"}, {3, "A", "", "", "c"}}
            << QStringList{"#快捷选择", "A", "  a=1", "B", "  b=2", "A", "  c=3"};
        // Equal text in B and C is not enough to reuse their nodes. When A changes from A1 to A2
        // the lower levels start afresh, otherwise "y" would land under A1.
        QTest::newRow("a new A restarts B and C even with the same text")
            << presetFields
            << QList<QVariantList>{{1, "A1", "B", "C", "x"}, {2, "A2", "B", "C", "y"}}
            << QStringList{"#快捷选择", "A1", "  B", "    C", "      x=1", "A2", "  B", "    C", "      y=2"};
        QTest::newRow("no rows: the header alone") << presetFields << QList<QVariantList>{}
                                                   << QStringList{"#快捷选择"};
    }
    void levels()
    {
        QFETCH(QStringList, fields);
        QFETCH(QList<QVariantList>, values);
        QFETCH(QStringList, menu);
        QMenu popup;
        build(&popup, nullptr, rows(fields, values));
        QCOMPARE(describe(&popup), menu);
    }

    // Given a root submenu, the header and the categories all go into it and the outer menu keeps
    // its single item. When there is nothing to offer, the menu stays completely empty, without
    // even a header.
    void intoARootItemAndNothingWithoutItems()
    {
        QMenu popup;
        QMenu *root = popup.addMenu(QStringLiteral("按分类选择"));
        build(&popup, root, rows(presetFields, {{7, "A", "", "", "x"}}), QStringLiteral("套用模板"));
        QCOMPARE(describe(&popup), (QStringList{"按分类选择", "  #套用模板", "  A", "    x=7"}));

        QMenu none;
        build(&none, nullptr, rows({"LIUSHUISN", "MINGCHENG"}, {{1, "x"}})); // no NEIRONG field
        QVERIFY(none.actions().isEmpty());
        // A null data set is accepted and treated like one without the content field.
        CreatePopupMenuByABCOrder(&none, nullptr, nullptr, {}, {}, QString(), QString(), QString(),
                                                 "LIUSHUISN", "", "", "", "NEIRONG", 0, false);
        QVERIFY(none.actions().isEmpty());
    }

    void clearingTheMenuFreesEverything()
    {
        QMenu popup;
        // Two rounds make a leak visible: one round creates four submenus, so anything surviving
        // the clear() of the second round would push the count above 4.
        for (int round = 0; round < 2; ++round) {
            popup.clear();
            build(&popup, nullptr, rows(presetFields, {{1, "A", "B", "C", "x"}, {2, "D", "", "", "y"}}));
        }
        // Objects released with deleteLater live until an event loop handles them, and none is
        // running here, so the pending deletions are delivered by hand before counting.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // one round's submenus: A, B under A, C under B, D
        QCOMPARE(popup.findChildren<QMenu *>().size(), 4);
        popup.clear();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(popup.findChildren<QMenu *>().isEmpty());
        QCOMPARE(popup.findChildren<QAction *>(), QList<QAction *>{popup.menuAction()}); // the menu's own
    }

    void leavesCallTheHandler()
    {
        QMenu popup;
        QAction *got = nullptr;
        build(&popup, nullptr, rows(presetFields, {{42, "A", "", "", "x"}}), QString(),
              [&got](QAction *a) { got = a; });
        // Action 0 is the header, action 1 is the category A, and the first action of its submenu
        // is the leaf.
        QAction *leaf = popup.actions().at(1)->menu()->actions().at(0);
        leaf->trigger();
        // The handler receives the action itself, and the row's key travels in its Tag property,
        // so a handler needs no access to the data set.
        QCOMPARE(got, leaf);
        QCOMPARE(got->property("Tag").toLongLong(), qint64(42));
    }

    void header_data()
    {
        QTest::addColumn<bool>("use3d");
        QTest::newRow("flat") << false;
        QTest::newRow("3D") << true;
    }
    void header()
    {
        QFETCH(bool, use3d);
        QMenu popup;
        QToolButton *clicked = nullptr;
        const fb::DataSet ds = rows(presetFields, {{1, "", "", "", "x"}});
        // Here no item handler is given, only one for the header's button. The subject and the
        // number 5 are expected back as the button's TagString and Tag, which is how a click
        // handler can tell what it was pressed for.
        CreatePopupMenuByABCOrder(&popup, nullptr, &ds, {}, [&clicked](QToolButton *b) { clicked = b; },
                                                 QStringLiteral("张三"), QStringLiteral("西医诊断"),
                                                 QStringLiteral("改"), "LIUSHUISN", "DALEI", "ZHONGLEI", "XIAOLEI",
                                                 "NEIRONG", 5, use3d);
        auto *h = qobject_cast<TPopupMenuHeader *>(
            qobject_cast<QWidgetAction *>(popup.actions().at(0))->defaultWidget());
        QVERIFY(h);
        QCOMPARE(h->Title(), QStringLiteral("张三"));
        QCOMPARE(h->Is3D(), use3d);
        QToolButton *b = h->ConfigButton();
        QVERIFY(b);
        QCOMPARE(b->text(), QStringLiteral("改"));
        QCOMPARE(b->width(), 35);
        QCOMPARE(b->property("TagString").toString(), QStringLiteral("西医诊断"));
        QCOMPARE(b->property("Tag").toInt(), 5);
        b->click();
        QCOMPARE(clicked, b);
        // the header's animation runs only while the menu is open
        popup.popup(QPoint(10, 10));
        QVERIFY(QTest::qWaitForWindowExposed(&popup));
        QCOMPARE(h->Animation()->state(), QAbstractAnimation::Running);
        // The title colour is expected to move away from its starting value only in the flat
        // style. The check polls for up to 30 seconds, because the change comes with the running
        // animation and not at once on opening.
        if (!use3d)
            QTRY_VERIFY_WITH_TIMEOUT(h->CurrentTitleColour() != QColor::fromRgba(TPopupMenuHeader::TitleColour),
                                     30000);
        popup.close();
        QCOMPARE(h->Animation()->state(), QAbstractAnimation::Stopped);
    }

    void presetMenu()
    {
        const fb::DataSet ds = rows(presetFields, {{3, "呼吸", "", "", "咳嗽三天"}});
        // an empty subject creates nothing, not even the header
        QMenu empty;
        CreateBingLiNeiRongYuShePopupMenu(&empty, nullptr, &ds, {}, QString(), QStringLiteral("张三"),
                                                         nullptr);
        QVERIFY(empty.actions().isEmpty());

        QString editedSubject;
        TMyDataModule::DialogLaunchers().bingLiNeiRongYuShe = [&editedSubject](QWidget *, const TmyUserSecurityData *,
                                                                               const QString &kemu) {
            editedSubject = kemu;
            return 1;
        };
        QMenu popup;
        CreateBingLiNeiRongYuShePopupMenu(&popup, nullptr, &ds, {}, QStringLiteral("西医诊断"),
                                                         QStringLiteral("张三"), nullptr);
        QCOMPARE(describe(&popup), (QStringList{"#张三", "呼吸", "  咳嗽三天=3"}));
        auto *h = qobject_cast<TPopupMenuHeader *>(
            qobject_cast<QWidgetAction *>(popup.actions().at(0))->defaultWidget());
        // The preset menu chooses the 3D header by itself and marks its button with Tag -1; the
        // name is the title, while the subject shows only through the launcher.
        QVERIFY(h->Is3D());
        QCOMPARE(h->ConfigButton()->property("Tag").toInt(), -1);
        h->ConfigButton()->click();
        QCOMPARE(editedSubject, QStringLiteral("西医诊断"));
        // The launcher table is shared by the whole process and the lambda refers to a local
        // string, so the table is emptied before that string goes out of scope.
        TMyDataModule::DialogLaunchers() = TDialogLaunchers();
    }
};

// Menus are widgets, so this test needs the QApplication that QTEST_MAIN creates.
QTEST_MAIN(TestDmPopupMenus)
#include "tst_popupmenus.moc"
