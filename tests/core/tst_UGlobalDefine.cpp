/*
 * Checks the shared basic types: a block of eight general-purpose values, the patient snapshot,
 * and the set of section flags for printing. The static asserts stop the build when the snapshot's
 * size or the ends of the input kind numbering change. GlobalZqkParam() returns the same object on
 * each call, so values left in it carry over to later tests; the test that fills it also empties
 * it.
 */
#include "core/UGlobalDefine.h"

#include <QTest>

// a field added or lost would shift every consumer's idea of the snapshot
static_assert(sizeof(TPatientData) == 27 * sizeof(TValue), "TPatientData holds 27 values");
static_assert(eIT_Text == 0 && eIT_Boolean == 7, "input kinds are numbered 0-7");

class TestGlobalDefine : public QObject {
    Q_OBJECT
private slots:
    void freshParamBlockIsEmpty();
    void emptyValueClearsEverySlot();
    void emptyAllValuesDropsThePatient();
    void prescriptionSections_data();
    void prescriptionSections();
};

namespace {
// The list points into p, so p must outlive it; a temporary block would leave dangling pointers.
QList<const TValue *> allSlots(const TzqkParam &p)
{
    return {&p.val1, &p.val2, &p.val3, &p.val4, &p.val5, &p.val6, &p.val7, &p.val8};
}
} // namespace

void TestGlobalDefine::freshParamBlockIsEmpty()
{
    TzqkParam p;
    for (const TValue *v : allSlots(p)) {
        QVERIFY(v->isEmpty());
        QCOMPARE(v->asString(), QString());
    }
    for (const TValue *v : allSlots(GlobalZqkParam()))
        QVERIFY(v->isEmpty());
    QCOMPARE(&GlobalZqkParam(), &GlobalZqkParam());
}

void TestGlobalDefine::emptyValueClearsEverySlot()
{
    TzqkParam &p = GlobalZqkParam();
    // The slots get differing kinds, an object pointer among them, so clearing is shown not to
    // depend on what a slot holds.
    p.val1 = 1;
    p.val2 = "x";
    p.val3 = 2.5;
    p.val4 = true;
    p.val5 = QDateTime::currentDateTime();
    p.val6 = Decimal::of("1.00");
    p.val7 = qint64(7);
    p.val8 = this;
    p.EmptyValue();
    for (const TValue *v : allSlots(p))
        QVERIFY(v->isEmpty());
}

void TestGlobalDefine::emptyAllValuesDropsThePatient()
{
    TPatientData pd;
    pd.aac001 = 1024;
    pd.aac003 = "李四";
    pd.csrq = QDateTime(QDate(1980, 5, 6), QTime(0, 0));
    pd.TiZhong = 61.5;
    pd.JianKangWenTi = "高血压";
    pd.EmptyAllValues();
    QVERIFY(pd.aac001.isEmpty());
    QVERIFY(pd.aac003.isEmpty());
    QVERIFY(pd.csrq.isEmpty());
    QVERIFY(pd.TiZhong.isEmpty());
    QVERIFY(pd.JianKangWenTi.isEmpty());
}

void TestGlobalDefine::prescriptionSections_data()
{
    QTest::addColumn<int>("bits");
    QTest::addColumn<bool>("drugs");
    QTest::addColumn<bool>("herbs");
    QTest::addColumn<bool>("treatments");
    QTest::newRow("1") << 1 << true << false << false;
    QTest::newRow("2") << 2 << false << true << false;
    // Sections are single bits that add up: 1 + 2 = 3, and 1 + 2 + 4 = 7.
    QTest::newRow("3 both drug kinds") << 3 << true << true << false;
    QTest::newRow("4 treatments only") << 4 << false << false << true;
    QTest::newRow("7 all") << 7 << true << true << true;
}

void TestGlobalDefine::prescriptionSections()
{
    QFETCH(int, bits);
    QFETCH(bool, drugs);
    QFETCH(bool, herbs);
    QFETCH(bool, treatments);
    const auto set = TChuFangDaYinNeiRong::fromInt(bits);
    QCOMPARE(set.testFlag(eDaYinNeiRong_XiYaoChengYao), drugs);
    QCOMPARE(set.testFlag(eDaYinNeiRong_ZhongYao), herbs);
    QCOMPARE(set.testFlag(eDaYinNeiRong_ZhenLiao), treatments);
    // The way back: the set is built flag by flag and must give the number it came from, so 1 | 2
    // has to read as 3.
    TChuFangDaYinNeiRong built;
    if (drugs)
        built |= eDaYinNeiRong_XiYaoChengYao;
    if (herbs)
        built |= eDaYinNeiRong_ZhongYao;
    if (treatments)
        built |= eDaYinNeiRong_ZhenLiao;
    QCOMPARE(built.toInt(), bits);
}

QTEST_GUILESS_MAIN(TestGlobalDefine)
#include "tst_UGlobalDefine.moc"
