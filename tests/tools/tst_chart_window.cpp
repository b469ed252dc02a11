// The chart window opened through the data module's launcher: what each chart type shows,
// title and foot, the switches, and that the window works on its own copies of the values.
#include "app/UModuleWindows.h"
#include "data/UMainDataModule.h"
#include "tools/UShuJuKeShiHua.h"

#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPieSeries>
#include <QPieSlice>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

namespace {
// What the chart shows, read back from the chart itself: per series its values and labels
// in drawing order, and the text of its marks.
struct Shown {
    // One inner list per line series, pie series or bar set. Two lists drawn as bars share one bar
    // series but still give two entries here.
    QList<QList<double>> values;
    QList<QStringList> labels;
    // For lines and bars this is a format token when the marks are visible and an empty list when
    // not. For a pie it is the full text of each slice whose label is visible.
    QList<QStringList> marks;
    // Compares the doubles exactly, which works because a redraw is expected to plot the same
    // stored numbers, not recalculated ones.
    bool operator==(const Shown &o) const { return values == o.values && labels == o.labels && marks == o.marks; }
};

// Zero-width spaces are stripped because a category axis refuses duplicate categories, so repeated
// labels can only stand on it if made distinct invisibly. Without the removal such labels would
// not equal the caller's text. A chart with no category axis, such as a pie, gives an empty list.
QStringList axisLabels(QChart *chart)
{
    QStringList out;
    for (QAbstractAxis *a : chart->axes(Qt::Horizontal))
        if (auto *cat = qobject_cast<QBarCategoryAxis *>(a))
            for (QString c : cat->categories())
                out.append(c.remove(QChar(0x200B)));
    return out;
}

// Tells the series kinds apart by cast and appends one entry to each of the three lists per line
// series, bar set or pie, so the same index in all three describes the same data. Series of other
// kinds add nothing.
Shown shown(TShuJuKeShiHua *w)
{
    Shown s;
    QChart *chart = w->m_Chart->chart();
    const QStringList categories = axisLabels(chart);
    for (QAbstractSeries *series : chart->series()) {
        if (auto *line = qobject_cast<QLineSeries *>(series)) {
            QList<double> v;
            for (const QPointF &p : line->points())
                v.append(p.y());
            s.values.append(v);
            // All series share one category axis, so its labels are cut to the number of points
            // this series has.
            s.labels.append(categories.mid(0, v.size()));
            s.marks.append(line->pointLabelsVisible() ? QStringList{line->pointLabelsFormat()} : QStringList{});
        } else if (auto *bar = qobject_cast<QBarSeries *>(series)) {
            for (QBarSet *set : bar->barSets()) {
                QList<double> v;
                for (int i = 0; i < set->count(); ++i)
                    v.append(set->at(i));
                s.values.append(v);
                s.labels.append(categories.mid(0, v.size()));
                // Added once per bar set, since the visibility flag belongs to the whole bar
                // series. The token is a fixed text here and is not read from the chart.
                s.marks.append(bar->isLabelsVisible() ? QStringList{QStringLiteral("@value")} : QStringList{});
            }
        } else if (auto *pie = qobject_cast<QPieSeries *>(series)) {
            QList<double> v;
            QStringList labels, marks;
            // The names come from the legend because a slice's own label holds the whole mark,
            // with share and amount. The markers can be read while the legend is hidden, which the
            // switch test relies on.
            const auto markers = chart->legend()->markers(pie);
            for (int i = 0; i < pie->slices().size(); ++i) {
                QPieSlice *slice = pie->slices()[i];
                v.append(slice->value());
                // value(i) gives null past the end, so a slice without a marker yields an empty
                // name, not an index out of range.
                labels.append(markers.value(i) ? markers[i]->label() : QString());
                if (slice->isLabelVisible())
                    marks.append(slice->label());
            }
            s.values.append(v);
            s.labels.append(labels);
            s.marks.append(marks);
        }
    }
    return s;
}

// A closed window stays among the top-level widgets until its deferred deletion is delivered, so
// those reporting isClosing() are left out.
QList<TShuJuKeShiHua *> openCharts()
{
    QList<TShuJuKeShiHua *> out;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *c = qobject_cast<TShuJuKeShiHua *>(w); c && !c->isClosing())
            out.append(c);
    return out;
}

// Opens through the launcher and returns the one new window.
TShuJuKeShiHua *openThroughLauncher(const QString &kind, const QString &title, const QString &memo,
                                    const TShuJuKeShiHuaList &one, const TShuJuKeShiHuaList *two)
{
    // Windows opened earlier in the same test may still be open, so the new one is found by
    // comparing with this snapshot. When nothing new appears the result stays null and the
    // caller's QVERIFY ends the test.
    const auto before = openCharts();
    TMyDataModule::ShowShuJuKeShiHuaFrm(nullptr, kind, title, memo, one, two);
    TShuJuKeShiHua *opened = nullptr;
    for (TShuJuKeShiHua *w : openCharts())
        if (!before.contains(w))
            opened = opened ? nullptr : w; // exactly one new window
    return opened;
}

// The total is 2000.5, so the shares are 1200.5 / 2000.5 = 60.0% and 800 / 2000.5 = 40.0% to one
// decimal. The zero entry checks that an empty share still keeps its slice, name and mark.
const TShuJuKeShiHuaList kFees{{1200.5, QStringLiteral("张医生")}, {800, QStringLiteral("李医生")},
                               {0, QStringLiteral("王护士")}};
// The total is 60, which gives shares of 20%, 50% and 30%. Names and order match the fees list, so
// both can share one axis.
const TShuJuKeShiHuaList kVisits{{12, QStringLiteral("张医生")}, {30, QStringLiteral("李医生")},
                                 {18, QStringLiteral("王护士")}};
const QStringList kNames{QStringLiteral("张医生"), QStringLiteral("李医生"), QStringLiteral("王护士")};
} // namespace

// Each test opens its windows with openThroughLauncher(), reads the drawing back with shown() and
// leaves the closing to cleanup(). Nothing carries over between tests except the registration made
// at the start.
class TestChartWindow : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the first test, so every launcher call finds the module windows registered.
    void initTestCase() { RegisterAllModuleWindows(); }
    void cleanup()
    {
        // Runs after each test, also after a failed one, so a window left open cannot turn up in
        // the next test. The loop walks a returned list, which closing does not alter.
        for (TShuJuKeShiHua *w : openCharts())
            w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void opensEachKindWithOneOrTwoSeries_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("two");
        // With two lists a line or pie chart has two series but a bar chart only one, so this
        // count differs from the number of value lists.
        QTest::addColumn<int>("chartSeries"); // bars of both lists stand side by side in one bar series
        QTest::addColumn<QList<QStringList>>("marks");
        const QStringList lineMark{QStringLiteral("@yPoint")}, barMark{QStringLiteral("@value")};
        const QStringList pieFees{QStringLiteral("张医生 60.0% 1200.5"), QStringLiteral("李医生 40.0% 800"),
                                  QStringLiteral("王护士 0.0% 0")};
        const QStringList pieVisits{QStringLiteral("张医生 20.0% 12"), QStringLiteral("李医生 50.0% 30"),
                                    QStringLiteral("王护士 30.0% 18")};
        QTest::newRow("line, one") << QStringLiteral("折线图") << false << 1 << QList<QStringList>{lineMark};
        QTest::newRow("line, two") << QStringLiteral("折线图") << true << 2 << QList<QStringList>{lineMark, lineMark};
        QTest::newRow("bar, one") << QStringLiteral("柱状图") << false << 1 << QList<QStringList>{barMark};
        QTest::newRow("bar, two") << QStringLiteral("柱状图") << true << 1 << QList<QStringList>{barMark, barMark};
        QTest::newRow("pie, one") << QStringLiteral("饼图") << false << 1 << QList<QStringList>{pieFees};
        QTest::newRow("pie, two") << QStringLiteral("饼图") << true << 2 << QList<QStringList>{pieFees, pieVisits};
    }
    void opensEachKindWithOneOrTwoSeries()
    {
        QFETCH(QString, kind);
        QFETCH(bool, two);
        QFETCH(int, chartSeries);
        QFETCH(QList<QStringList>, marks);
        // The second list is passed as null when only one series is wanted. The title and memo do
        // not vary here, as emptyTitleOrMemoHidesIt() covers them.
        TShuJuKeShiHua *w = openThroughLauncher(kind, QStringLiteral("挂号接诊统计查询"), QStringLiteral("统计期间:本月"),
                                                kFees, two ? &kVisits : nullptr);
        QVERIFY(w);
        QVERIFY(w->isVisible());
        QVERIFY(w->isWindow());
        QCOMPARE(w->windowTitle(), QStringLiteral("数据可视化"));
        QCOMPARE(w->ComboBox_LeiXing->count(), 3);
        QCOMPARE(w->ComboBox_LeiXing->currentText(), kind);
        QVERIFY(!w->Switch_3D->isChecked());
        QVERIFY(w->Switch_Legend->isChecked());
        QVERIFY(w->m_Chart->chart()->legend()->isVisible());
        QCOMPARE(w->m_Chart->chart()->series().size(), chartSeries);

        const Shown s = shown(w);
        // Expected values always start with the fees, and the visits follow when a second list was
        // given. The order matters because shown() reports series in drawing order.
        QList<QList<double>> values{{1200.5, 800, 0}};
        if (two)
            values.append(QList<double>{12, 30, 18});
        QCOMPARE(s.values, values);
        // One copy of the names per value list, as both lists carry the same three names.
        QCOMPARE(s.labels, QList<QStringList>(values.size(), kNames));
        QCOMPARE(s.marks, marks);
    }

    void emptyTitleOrMemoHidesIt_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("memo");
        QTest::newRow("both") << QStringLiteral("门诊处方医嘱查询统计") << QStringLiteral("仅含已收费单据");
        QTest::newRow("no memo") << QStringLiteral("门诊处方医嘱查询统计") << QString();
        QTest::newRow("no title") << QString() << QStringLiteral("仅含已收费单据");
        QTest::newRow("neither") << QString() << QString();
    }
    void emptyTitleOrMemoHidesIt()
    {
        QFETCH(QString, title);
        QFETCH(QString, memo);
        TShuJuKeShiHua *w = openThroughLauncher(QStringLiteral("柱状图"), title, memo, kFees, nullptr);
        QVERIFY(w);
        QCOMPARE(w->m_Chart->chart()->title(), title);
        // isHidden() tells whether the label itself was hidden, regardless of the state of its
        // parents.
        QCOMPARE(w->Label_Memo->isHidden(), memo.isEmpty());
        QCOMPARE(w->Label_Memo->text(), memo);
    }

    // A kind the combo box does not list leaves it at index -1. Both switches are then clicked,
    // because they redraw the chart and must cope with no type being chosen.
    void unknownKindSelectsNothingAndDrawsNothing()
    {
        TShuJuKeShiHua *w = openThroughLauncher(QStringLiteral("雷达图"), QStringLiteral("统计"), QString(), kFees, &kVisits);
        QVERIFY(w);
        QCOMPARE(w->ComboBox_LeiXing->currentIndex(), -1);
        QVERIFY(w->m_Chart->chart()->series().isEmpty());
        QVERIFY(w->m_Chart->chart()->axes().isEmpty());
        w->Switch_3D->click();
        w->Switch_Legend->click();
        QVERIFY(w->m_Chart->chart()->series().isEmpty());
        // choosing a type afterwards draws the kept values
        w->ComboBox_LeiXing->setCurrentIndex(1);
        // Both lists come back although nothing was drawn at first, so the window must have stored
        // them before knowing the type.
        QCOMPARE(shown(w).values, (QList<QList<double>>{{1200.5, 800, 0}, {12, 30, 18}}));
    }

    void switchesRebuildTheSamePoints_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("line") << QStringLiteral("折线图");
        QTest::newRow("bar") << QStringLiteral("柱状图");
        QTest::newRow("pie") << QStringLiteral("饼图");
    }
    void switchesRebuildTheSamePoints()
    {
        QFETCH(QString, kind);
        TShuJuKeShiHua *w = openThroughLauncher(kind, QStringLiteral("统计"), QString(), kFees, &kVisits);
        QVERIFY(w);
        // Fetched once and used after every click, so the test also requires the window to keep
        // its QChart and replace only what is in it.
        QChart *chart = w->m_Chart->chart();
        const Shown before = shown(w);
        // Guards the later comparisons, which would otherwise pass with nothing drawn both before
        // and after.
        QVERIFY(!before.values.isEmpty());
        // held by QPointer: a replaced series is deleted, and a new one may reuse its address
        QList<QPointer<QAbstractSeries>> oldSeries;
        for (QAbstractSeries *s : chart->series())
            oldSeries << s;

        w->Switch_3D->click();
        // The 3D switch shows as a drop shadow and a plot area background; the points themselves
        // must not change.
        QVERIFY(chart->isDropShadowEnabled());
        QVERIFY(chart->isPlotAreaBackgroundVisible());
        QCOMPARE(shown(w), before);
        // An old series may be deleted already or still await deletion. Either is accepted as long
        // as the chart no longer holds it.
        for (const QPointer<QAbstractSeries> &s : oldSeries) // every series was replaced
            QVERIFY(!s || !chart->series().contains(s.data()));

        w->Switch_Legend->click();
        QVERIFY(!chart->legend()->isVisible());
        QCOMPARE(shown(w), before);

        w->Switch_3D->click();
        w->Switch_Legend->click();
        QVERIFY(!chart->isDropShadowEnabled());
        QVERIFY(chart->legend()->isVisible());
        QCOMPARE(shown(w), before);
        // Checked after four rebuilds, so axes left behind by an earlier drawing would show as
        // more than two. A pie has none.
        QCOMPARE(chart->axes().size(), kind == QStringLiteral("饼图") ? 0 : 2);
    }

    // Goes from line to pie to bar, so the axes have to be removed for the pie and made again for
    // the bars. value(0) yields null on an empty series list, so a missing series fails the check
    // without reading past the end.
    void changingTheTypeRedraws()
    {
        TShuJuKeShiHua *w = openThroughLauncher(QStringLiteral("折线图"), QString(), QString(), kFees, nullptr);
        QVERIFY(w);
        w->ComboBox_LeiXing->setCurrentText(QStringLiteral("饼图"));
        QVERIFY(qobject_cast<QPieSeries *>(w->m_Chart->chart()->series().value(0)));
        QVERIFY(w->m_Chart->chart()->axes().isEmpty());
        w->ComboBox_LeiXing->setCurrentText(QStringLiteral("柱状图"));
        QVERIFY(qobject_cast<QBarSeries *>(w->m_Chart->chart()->series().value(0)));
        QCOMPARE(shown(w).values, (QList<QList<double>>{{1200.5, 800, 0}}));
        QCOMPARE(shown(w).labels, (QList<QStringList>{kNames}));
    }

    void callersChangesDoNotReachTheChart()
    {
        // Held on the heap so that the test can really free both lists while the window is still
        // open.
        auto one = std::make_unique<TShuJuKeShiHuaList>(kFees);
        auto two = std::make_unique<TShuJuKeShiHuaList>(kVisits);
        TShuJuKeShiHua *w = openThroughLauncher(QStringLiteral("柱状图"), QString(), QString(), *one, two.get());
        QVERIFY(w);
        const Shown before = shown(w);
        (*one)[0].ShuJuZhi = 1;
        (*one)[1].MiaoSu = QStringLiteral("改过");
        one->append({5, QStringLiteral("新加")});
        two.reset(); // the caller frees its lists after the call
        one.reset();
        // The click forces a redraw. Without it the chart would only show points drawn before the
        // lists were changed and freed, and a window that kept pointers to them would pass
        // unnoticed.
        w->Switch_3D->click();
        QCOMPARE(shown(w), before);
        w->ComboBox_LeiXing->setCurrentText(QStringLiteral("折线图"));
        // Marks are left out of this comparison because a line chart uses a different format token
        // from a bar chart.
        QCOMPARE(shown(w).values, before.values);
        QCOMPARE(shown(w).labels, before.labels);
    }

    void emptyListOpensAnEmptySeries_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("line") << QStringLiteral("折线图");
        QTest::newRow("bar") << QStringLiteral("柱状图");
        QTest::newRow("pie") << QStringLiteral("饼图");
    }
    void emptyListOpensAnEmptySeries()
    {
        QFETCH(QString, kind);
        TShuJuKeShiHua *w = openThroughLauncher(kind, QStringLiteral("统计"), QString(), {}, nullptr);
        QVERIFY(w);
        // One series without points is expected, not an absent series, for all three kinds.
        QCOMPARE(shown(w).values, (QList<QList<double>>{{}}));
    }

    void repeatedLabelsKeepEveryPoint()
    {
        // two readings on one day: each keeps its own place on the axis
        const TShuJuKeShiHuaList readings{{120, QStringLiteral("12-01")}, {135, QStringLiteral("12-01")},
                                          {128, QStringLiteral("12-02")}};
        TShuJuKeShiHua *w = openThroughLauncher(QStringLiteral("折线图"), QStringLiteral("收缩压"), QString(), readings, nullptr);
        QVERIFY(w);
        auto *axis = qobject_cast<QBarCategoryAxis *>(w->m_Chart->chart()->axes(Qt::Horizontal).value(0));
        QVERIFY(axis);
        // Three readings need three places although two share a label; an axis that merged equal
        // labels would count 2 and shift the third point's label.
        QCOMPARE(axis->count(), 3);
        QCOMPARE(shown(w).labels, (QList<QStringList>{{QStringLiteral("12-01"), QStringLiteral("12-01"), QStringLiteral("12-02")}}));
        QCOMPARE(shown(w).values, (QList<QList<double>>{{120, 135, 128}}));
    }

    void markTexts_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("total");
        QTest::addColumn<QString>("mark");
        QTest::newRow("whole") << 30.0 << 60.0 << QStringLiteral("甲 50.0% 30");
        QTest::newRow("cents") << 1234.5 << 1234.5 << QStringLiteral("甲 100.0% 1234.5");
        // 0.125 / 3 is 4.1667%, shown as 4.2%, and the amount 0.125 is rounded to two decimals as
        // 0.13. The other rows show that trailing zeros are dropped, so 1234.5 is not padded.
        QTest::newRow("rounded") << 0.125 << 3.0 << QStringLiteral("甲 4.2% 0.13");
        // A total of zero must give 0.0% and not the result of dividing zero by zero.
        QTest::newRow("zero total") << 0.0 << 0.0 << QStringLiteral("甲 0.0% 0");
        // Guards against the amount switching to exponent notation when it has many digits.
        QTest::newRow("large") << 123456789.0 << 123456789.0 << QStringLiteral("甲 100.0% 123456789");
    }
    void markTexts()
    {
        QFETCH(double, value);
        QFETCH(double, total);
        QFETCH(QString, mark);
        // The function is static, so the text is checked without opening a window.
        QCOMPARE(TShuJuKeShiHua::PieMarkText(QStringLiteral("甲"), value, total), mark);
    }

    // Closes one window by its button and the other by the Escape key, and delivers the deferred
    // deletions after each, so it shows both ways of closing and that neither takes the other
    // window along.
    void severalWindowsEachKeepTheirValuesAndCloseAlone()
    {
        QPointer<TShuJuKeShiHua> a = openThroughLauncher(QStringLiteral("饼图"), QString(), QString(), kFees, nullptr);
        QPointer<TShuJuKeShiHua> b = openThroughLauncher(QStringLiteral("饼图"), QString(), QString(), kVisits, nullptr);
        QVERIFY(a && b);
        QCOMPARE(shown(a).values, (QList<QList<double>>{{1200.5, 800, 0}}));
        QCOMPARE(shown(b).values, (QList<QList<double>>{{12, 30, 18}}));
        QTest::mouseClick(a->Button_Exit, Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!a);
        QVERIFY(b);
        QTest::keyClick(b, Qt::Key_Escape);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!b);
        QVERIFY(openCharts().isEmpty());
    }
};

QTEST_MAIN(TestChartWindow)
#include "tst_chart_window.moc"
