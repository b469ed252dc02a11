/*
 * Fills the catalogue first, then loops over the bills, writing each bill's lines and order lines
 * before the bill and the order themselves, since the total is known only once the lines are
 * drawn. Bill, order and both kinds of line are tied together by numbers computed from the loop
 * counters, not read back from the database. The function starts and commits its own transaction,
 * and its numbers begin at the same values on every call, so a second call would insert the same
 * ones again.
 */
#pragma once
// The year of a busy clinic the benchmarks share: 500 catalogue items, and per charge bill its
// lines and one order of as many lines (the last one self-supplied), the bills spread evenly
// over the year from kYearStart. Written in one transaction, with the index statistics set.

#include "data/fb/FbConnection.h"

#include <QDate>
#include <QRandomGenerator>

namespace benchyear {

inline const QDate kYearStart(2025, 1, 1);
constexpr int kLines = 8;

// A year of bills, their lines, and an order of as many lines per bill, in one transaction.
inline void generateYear(fb::Connection &c, int bills)
{
    // The fixed seed makes every run with the same bill count draw the same figures. An extra draw
    // anywhere shifts all the later ones.
    QRandomGenerator rng(20261217);
    c.startTransaction();
    auto item = c.prepare("INSERT INTO G_3MMX (MLSN, LB_3MDLB, MC, GG, DW, DJ_JJ, DJ_SJ) VALUES (?, ?, ?, ?, ?, ?, ?)");
    for (int i = 1; i <= 500; ++i) {
        item->setParam(0, i);
        item->setParam(1, i % 3 ? QStringLiteral("西药") : QStringLiteral("中药"));
        item->setParam(2, QStringLiteral("药品%1").arg(i));
        item->setParam(3, QStringLiteral("%1g*24").arg(i % 10 + 1));
        item->setParam(4, QStringLiteral("盒"));
        item->setParam(5, QStringLiteral("%1.%2").arg(rng.bounded(1, 50)).arg(rng.bounded(100), 2, 10, QLatin1Char('0')));
        // The upper bound of bounded() is exclusive: this gives 50.00 to 89.99 and the line above
        // 1.00 to 49.99, so DJ_SJ is above DJ_JJ in every row. Cents are padded to two digits, 7
        // becoming "07".
        item->setParam(6, QStringLiteral("%1.%2").arg(rng.bounded(50, 90)).arg(rng.bounded(100), 2, 10, QLatin1Char('0')));
        item->execute();
    }
    auto bill = c.prepare("INSERT INTO G_AE23_A1 (SHOUFEIDANJUHAO, SHOUFEISHIJIAN, BINGRENSN, XM, XB, YISHENGSN, "
                          "SHOUFEIYUANSN, XJ_A1K1, XJ_A1K2, XJ_A2K1, XJ_A2K2, XJ_A2K3, SHOUFEIFANGSHI) "
                          "VALUES (?, ?, ?, ?, ?, 1, 1, ?, ?, ?, ?, ?, '现金')");
    auto line = c.prepare("INSERT INTO G_AE23_A2 (MINGXIJILUSN, SHOUFEIDANJUHAO, MLSN, MC, GG, DW, SL, DJ_K1, DJ_K2) "
                          "VALUES (?, ?, ?, ?, '1g*24', '盒', ?, ?, ?)");
    auto order = c.prepare("INSERT INTO G_YIZHU_A1 (YIZHUJILUSN, BINGRENSN, YIZHUSHIJIAN, YIZHUZHESN, SHOUFEIBIAOZHI, "
                           "YONGYAOLEIXING) VALUES (?, ?, ?, 1, TRUE, '西药')");
    auto oline = c.prepare("INSERT INTO G_YIZHU_A2 (YIZHUJILUSN, MINGXIJILUSN, MLSN, MC, YONGLIANG, PINDU, TIANSHU, "
                           "DANJIA_K1, DANJIA_K2, SHIFOUZIBEI) VALUES (?, ?, ?, ?, 1, 3, ?, ?, ?, ?)");
    // 64-bit because the product below passes the int range from the 70th bill on.
    const qint64 yearSecs = qint64(365) * 24 * 3600;
    for (int b = 1; b <= bills; ++b) {
        // Multiplying before dividing keeps the spacing even: with 365 bills, the second falls
        // 86400 seconds after the first. With no bills the loop is skipped, so nothing is divided
        // by zero.
        const QDateTime at = kYearStart.startOfDay().addSecs(yearSecs * (b - 1) / bills);
        const int patient = rng.bounded(1, 20000);
        qint64 total = 0; // cents
        for (int l = 0; l < kLines; ++l) {
            // 1 to 500, so each line names an item inserted above; its price is drawn afresh, not
            // taken from the catalogue.
            const int mlsn = rng.bounded(1, 501);
            const int sl = rng.bounded(1, 6);
            const int price = rng.bounded(100, 9000); // cents
            total += qint64(sl) * price;
            const QString p = QStringLiteral("%1.%2").arg(price / 100).arg(price % 100, 2, 10, QLatin1Char('0'));
            int k = 0;
            // Unique across bills because l stays below kLines: bill 1 has 8 to 15, bill 2 has 16
            // to 23. The order line reuses the number.
            line->setParam(k++, qlonglong(b) * kLines + l);
            line->setParam(k++, b);
            line->setParam(k++, mlsn);
            line->setParam(k++, QStringLiteral("药品%1").arg(mlsn));
            line->setParam(k++, sl);
            line->setParam(k++, p);
            line->setParam(k++, p);
            line->execute();
            k = 0;
            oline->setParam(k++, b);
            oline->setParam(k++, qlonglong(b) * kLines + l);
            oline->setParam(k++, mlsn);
            oline->setParam(k++, QStringLiteral("药品%1").arg(mlsn));
            oline->setParam(k++, rng.bounded(1, 8));
            oline->setParam(k++, p);
            oline->setParam(k++, p);
            // Index 7 is the last line only while kLines is 8.
            oline->setParam(k++, l == 7);
            oline->execute();
        }
        // Whole cents until here, so no rounding creeps in: 12305 becomes "123.05".
        const QString money = QStringLiteral("%1.%2").arg(total / 100).arg(total % 100, 2, 10, QLatin1Char('0'));
        int k = 0;
        bill->setParam(k++, b);
        bill->setParam(k++, at);
        bill->setParam(k++, patient);
        // Name and sex follow from the number, so a patient drawn again keeps both.
        bill->setParam(k++, QStringLiteral("病人%1").arg(patient));
        bill->setParam(k++, patient % 2 ? QStringLiteral("男") : QStringLiteral("女"));
        bill->setParam(k++, QStringLiteral("0"));
        bill->setParam(k++, QStringLiteral("0"));
        bill->setParam(k++, money);
        bill->setParam(k++, money);
        bill->setParam(k++, money);
        bill->execute();
        k = 0;
        order->setParam(k++, b);
        order->setParam(k++, patient);
        // Ten minutes before the bill, which puts the first order on the last evening of 2024.
        order->setParam(k++, at.addSecs(-600));
        order->execute();
    }
    item.reset();
    bill.reset();
    line.reset();
    order.reset();
    oline.reset();
    c.commit();
    // Firebird does not refresh index selectivity as rows are inserted; without this the optimizer
    // would plan with figures from before the load.
    c.executeImmediate("SET STATISTICS INDEX IX_G_AE23_A1_SHOUFEISHIJIAN");
    c.executeImmediate("SET STATISTICS INDEX IX_G_AE23_A2_SHOUFEIDANJUHAO");
    c.executeImmediate("SET STATISTICS INDEX IX_G_YIZHU_A2_YZ");
}

} // namespace benchyear
