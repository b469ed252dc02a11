/*
 * Checks how TValue, a holder for one value of varying kind, behaves in four areas: the trip
 * through QVariant and back, reading an empty value, converting between text, numbers and dates,
 * and carrying records. The table-driven tests take their rows from the matching _data slot, which
 * Qt Test runs first, and then run the body once per row. Conversions report success through an
 * optional bool, so the tests check that flag beside the fallback value that a failed read
 * returns.
 */
#include "core/TValue.h"

#include <QTest>

class TestTValue : public QObject {
    Q_OBJECT
private slots:
    void kindsRoundTrip_data();
    void kindsRoundTrip();
    void emptyReadsAsZeros_data();
    void emptyReadsAsZeros();
    void conversions_data();
    void conversions();
    void decimalTextIsExact();
    void dateTimeText();
    void records();
};

void TestTValue::kindsRoundTrip_data()
{
    QTest::addColumn<TValue>("value");
    QTest::addColumn<int>("kind");

    // Static because the object row refers to it by address and the rows are used after this
    // function has returned.
    static QObject owner;
    QTest::newRow("integer") << TValue(-42) << int(TValue::Kind::Integer);
    // Nine billion is beyond 32 bits, so a detour through int would change it.
    QTest::newRow("int64") << TValue(qint64(9000000000LL)) << int(TValue::Kind::Int64);
    QTest::newRow("double") << TValue(3.25) << int(TValue::Kind::Double);
    QTest::newRow("date-time") << TValue(QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58, 7)))
                               << int(TValue::Kind::DateTime);
    QTest::newRow("string") << TValue(QStringLiteral("张三 ")) << int(TValue::Kind::String);
    // Emptiness is a matter of kind, not of text length: even a null QString stays a String, and
    // the test body checks that isEmpty() is false for it.
    QTest::newRow("empty string") << TValue(QString()) << int(TValue::Kind::String);
    QTest::newRow("boolean") << TValue(false) << int(TValue::Kind::Boolean);
    QTest::newRow("decimal") << TValue(Decimal::of("-0.0100")) << int(TValue::Kind::Decimal);
    QTest::newRow("object") << TValue(&owner) << int(TValue::Kind::Object);
}

void TestTValue::kindsRoundTrip()
{
    QFETCH(TValue, value);
    QFETCH(int, kind);

    QCOMPARE(int(value.kind()), kind);
    QVERIFY(!value.isEmpty());
    const TValue back = TValue::fromVariant(value.toVariant());
    QCOMPARE(int(back.kind()), kind);
    QVERIFY(back == value);
    // The text pins the four decimal places: -0.0100 must not come back as -0.01, whatever
    // operator== makes of the two.
    if (value.kind() == TValue::Kind::Decimal)
        QCOMPARE(back.asDecimal().toString(), QStringLiteral("-0.0100")); // scale kept
}

void TestTValue::emptyReadsAsZeros_data()
{
    QTest::addColumn<TValue>("value");
    QTest::newRow("default") << TValue();
    QTest::newRow("invalid variant") << TValue::fromVariant(QVariant());
    QTest::newRow("null object variant") << TValue::fromVariant(QVariant::fromValue<QObject *>(nullptr));
    // A null object pointer counts as no value at all, so it gives Empty and not Object, directly
    // as well as through a QVariant.
    QTest::newRow("null object") << TValue(static_cast<QObject *>(nullptr));
}

void TestTValue::emptyReadsAsZeros()
{
    QFETCH(TValue, value);
    QVERIFY(value.isEmpty());
    QCOMPARE(int(value.kind()), int(TValue::Kind::Empty));
    bool ok = false;
    // Reading an empty value is a success: ok starts false and must be set. That tells this 0 from
    // the 0 that unreadable text gives.
    QCOMPARE(value.asInteger(&ok), 0);
    QVERIFY(ok);
    QCOMPARE(value.asInt64(), qint64(0));
    QCOMPARE(value.asString(), QString());
    QCOMPARE(value.asDouble(), 0.0);
    QCOMPARE(value.asBoolean(), false);
    QVERIFY(!value.asDateTime().isValid());
    QVERIFY(value.asDecimal().isZero());
    QVERIFY(value.asObject() == nullptr);
    QVERIFY(!value.toVariant().isValid());
}

void TestTValue::conversions_data()
{
    QTest::addColumn<TValue>("value");
    QTest::addColumn<QString>("asString");
    QTest::addColumn<QString>("asDecimal"); // empty: not readable as a decimal
    QTest::addColumn<qint64>("asInt64");
    QTest::addColumn<bool>("intOk");

    // Halves round away from zero: 12.50 gives 13 and, two rows down, -2.5 gives -3. Truncation
    // would give 12 and -2. The decimal read keeps the trailing zero of the text.
    QTest::newRow("money text") << TValue("12.50") << "12.50" << "12.50" << qint64(13) << true;
    // Only the numeric reads ignore the padding; asString() returns the text untouched.
    QTest::newRow("padded integer text") << TValue(" 7 ") << " 7 " << "7" << qint64(7) << true;
    QTest::newRow("negative half") << TValue("-2.5") << "-2.5" << "-2.5" << qint64(-3) << true;
    QTest::newRow("not a number") << TValue("abc") << "abc" << "" << qint64(0) << false;
    QTest::newRow("decimal") << TValue(Decimal::of("12345678901234.5678")) << "12345678901234.5678"
                             << "12345678901234.5678" << qint64(12345678901235) << true;
    QTest::newRow("double") << TValue(12.5) << "12.5" << "12.5" << qint64(13) << true;
    // The double prints as the short 0.1, not as its long binary expansion. As an integer it
    // rounds to 0 with ok true, so this 0 is a real result.
    QTest::newRow("tenth as double") << TValue(0.1) << "0.1" << "0.1" << qint64(0) << true;
    QTest::newRow("integer") << TValue(42) << "42" << "42" << qint64(42) << true;
    QTest::newRow("int64") << TValue(qint64(5000000000LL)) << "5000000000" << "5000000000"
                           << qint64(5000000000LL) << true;
    QTest::newRow("boolean") << TValue(true) << "true" << "1" << qint64(1) << true;
    // A time on the full second prints without milliseconds. A date has no numeric reading, so
    // both number reads fail.
    QTest::newRow("date-time") << TValue(QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5)))
                               << "2024-01-02 03:04:05" << "" << qint64(0) << false;
}

void TestTValue::conversions()
{
    QFETCH(TValue, value);
    QFETCH(QString, asString);
    QFETCH(QString, asDecimal);
    QFETCH(qint64, asInt64);
    QFETCH(bool, intOk);

    QCOMPARE(value.asString(), asString);
    bool ok = false;
    const Decimal d = value.asDecimal(&ok);
    QCOMPARE(ok, !asDecimal.isEmpty());
    // An unreadable decimal still yields a usable zero; only ok tells it from a real one.
    QCOMPARE(d.toString(), asDecimal.isEmpty() ? QStringLiteral("0") : asDecimal);
    QCOMPARE(value.asInt64(&ok), asInt64);
    QCOMPARE(ok, intOk);
}

void TestTValue::decimalTextIsExact()
{
    // amounts that binary floating point cannot hold survive text -> Decimal -> text
    const QString text = QStringLiteral("12345678901234.5678");
    const Decimal d = TValue(text).asDecimal();
    // 123456789012345678 with 4 decimal places is 12345678901234.5678. Its 18 digits are more than
    // a double can be relied on to hold.
    QCOMPARE(d, Decimal::fromScaled(123456789012345678LL, 4));
    QCOMPARE(TValue(d).asString(), text);
    // As doubles, 0.1 + 0.2 is not exactly 0.3, so this holds only if the text never passes
    // through floating point.
    QCOMPARE(TValue("0.1").asDecimal() + TValue("0.2").asDecimal(), Decimal::of("0.3"));

    // a 64-bit value does not fit an Integer read
    bool ok = true;
    // The result is 0, not the low 32 bits of the number. Starting ok at true proves that the
    // failing read clears it.
    QCOMPARE(TValue(qint64(5000000000LL)).asInteger(&ok), 0);
    QVERIFY(!ok);
}

void TestTValue::dateTimeText()
{
    const QDateTime dt(QDate(2023, 12, 31), QTime(8, 9, 10, 250));
    QCOMPARE(TValue(dt).asString(), QStringLiteral("2023-12-31 08:09:10.250"));
    QCOMPARE(TValue("2023-12-31 08:09:10.250").asDateTime(), dt);
    // A date without a time reads as the start of that day in local time.
    QCOMPARE(TValue("2023-12-31").asDateTime(), QDate(2023, 12, 31).startOfDay());
    bool ok = true;
    QVERIFY(!TValue("31/12/2023x").asDateTime(&ok).isValid());
    QVERIFY(!ok);
}

void TestTValue::records()
{
    // a record travels as a copy and comes back only as its own type
    const TValue list = TValue::fromRecord(QStringList{QStringLiteral("甲"), QStringLiteral("乙")});
    QCOMPARE(int(list.kind()), int(TValue::Kind::Record));
    QVERIFY(list.holdsRecord<QStringList>());
    QVERIFY(!list.holdsRecord<QString>());
    QCOMPARE(list.asRecord<QStringList>(), QStringList({QStringLiteral("甲"), QStringLiteral("乙")}));
    // Two records built separately are equal when their contents are.
    QVERIFY(list == TValue::fromRecord(QStringList{QStringLiteral("甲"), QStringLiteral("乙")}));
    QCOMPARE(TValue().asRecord<QStringList>(), QStringList()); // empty: the type's empty value
    // A wrong record type throws, unlike a failed plain conversion, which only clears ok. A plain
    // string is not taken for a record either.
    QVERIFY_THROWS_EXCEPTION(TValueCastError, list.asRecord<QString>());
    QVERIFY_THROWS_EXCEPTION(TValueCastError, TValue(QStringLiteral("甲")).asRecord<QStringList>());
    // not readable as a plain value
    bool ok = true;
    QCOMPARE(list.asString(&ok), QString());
    QVERIFY(!ok);
    QCOMPARE(list.asInt64(&ok), qint64(0));
    QVERIFY(!ok);
}

QTEST_GUILESS_MAIN(TestTValue)
#include "tst_TValue.moc"
