// Exact decimals: parsing, rounding, arithmetic and their limits.
#include "core/Decimal.h"

#include <QtTest>

// Checks exact decimal values by comparing their printed text, so the number of decimals kept
// counts as well as the value. The two table-driven tests take their rows from the matching _data
// slots, and the others use fixed operands. Results that do not fit, and division by zero, must
// throw.
class TestDecimal : public QObject {
    Q_OBJECT
private slots:
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("exact");
        // Blanks around the number are dropped, but the trailing zero stays: the scale of 3 is
        // part of the result.
        QTest::newRow("plain") << " 12.340 " << true << "12.340";
        QTest::newRow("negative") << "-0.01" << true << "-0.01";
        QTest::newRow("plus sign") << "+3" << true << "3";
        QTest::newRow("leading point") << ".5" << true << "0.5";
        // Its magnitude is one more than the largest positive value, so reading the digits as a
        // positive number first and then negating would overflow.
        QTest::newRow("smallest 64-bit") << "-9223372036854775808" << true << "-9223372036854775808";
        QTest::newRow("one past the largest") << "9223372036854775808" << false << "";
        QTest::newRow("exponent") << "1e3" << false << "";
        QTest::newRow("thousands separator") << "1,000" << false << "";
        QTest::newRow("two points") << "1.2.3" << false << "";
        QTest::newRow("empty") << "  " << false << "";
        QTest::newRow("sign only") << "-" << false << "";
    }
    void parse()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(QString, exact);
        const auto d = Decimal::parse(text);
        QCOMPARE(d.has_value(), ok);
        if (ok)
            QCOMPARE(d->toString(), exact);
    }

    void rounding_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("halfAway");
        QTest::addColumn<QString>("cut");
        QTest::newRow("half up") << "2.675" << 2 << "2.68" << "2.67";
        // Halves move away from zero, so -2.675 becomes -2.68, while cutting drops the last digit
        // and gives -2.67.
        QTest::newRow("half away below zero") << "-2.675" << 2 << "-2.68" << "-2.67";
        QTest::newRow("below half") << "1.0049" << 2 << "1.00" << "1.00";
        QTest::newRow("widen") << "1.5" << 3 << "1.500" << "1.500";
    }
    void rounding()
    {
        QFETCH(QString, value);
        QFETCH(int, decimals);
        QFETCH(QString, halfAway);
        QFETCH(QString, cut);
        // The optional is dereferenced unchecked, so each value in the table must be parsable.
        const Decimal d = *Decimal::parse(value);
        QCOMPARE(d.rounded(decimals).toString(), halfAway);
        QCOMPARE(d.truncated(decimals).toString(), cut);
    }

    void arithmeticIsExact()
    {
        QCOMPARE(Decimal::of("0.10") + Decimal::of("0.20"), Decimal::of("0.30"));
        QCOMPARE((Decimal::of("3") * Decimal::of("0.333")).toString(), QStringLiteral("0.999"));
        QCOMPARE(Decimal::of("10").divided(Decimal::of("3"), 2).toString(), QStringLiteral("3.33"));
        // -0.666... becomes -0.67: the quotient is rounded, not cut.
        QCOMPARE(Decimal::of("-2").divided(Decimal::of("3"), 2).toString(), QStringLiteral("-0.67"));
        QVERIFY_THROWS_EXCEPTION(std::domain_error, Decimal::of("1").divided(Decimal::of("0"), 2));
    }

    void limitsAreReportedNotWrapped()
    {
        const Decimal big = Decimal::of("9223372036854775807");
        QVERIFY_THROWS_EXCEPTION(std::overflow_error, big + Decimal::of("1"));
        QVERIFY_THROWS_EXCEPTION(std::overflow_error, big * Decimal::of("2"));
        // a huge dividend at a fine scale cannot fit: an error, not a wrong quotient
        QVERIFY_THROWS_EXCEPTION(std::overflow_error, big.divided(Decimal::of("0.000000000000000001"), 18));
        // a huge divisor gives zero
        QCOMPARE(Decimal::of("1").divided(big.rescaled(0), 18).toString(), QStringLiteral("0.000000000000000000"));
    }
};

QTEST_GUILESS_MAIN(TestDecimal)
#include "tst_decimal.moc"
