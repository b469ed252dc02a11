#pragma once
// A year of a busy clinic for the benchmarks of the list windows, ending today: patients and
// catalogue items, then per day registration tickets, outpatient logs (with their long texts),
// charge bills with lines (some owing, some paid from the prepayment account), issue documents
// with lines (from the day's receipt batches), and orders with lines. Every table is filled by
// one EXECUTE BLOCK on the server, so a year takes minutes, not hours; values come from the row
// numbers, so two runs make the same year. Keys start above what the seed rows use.

#include "BenchSupport.h"
#include "data/fb/FbConnection.h"

#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QString>

#include <cstdio>
#include <stdexcept>
#include <string>

namespace busyyear {

struct Sizes {
    int days = 365;
    int patients = 50000;
    int items = 5000;
    int tickets = 150; // a day
    int logs = 140;    // a day
    int bills = 150;   // a day, each with `lines` lines
    int issues = 150;  // a day, each with `lines` lines
    int orders = 150;  // a day, each with `lines` lines
    int lines = 7;
    int batches = 55;  // a day, one receipt document
    // Refresh the index statistics after filling, as a backup and restore would; without, the
    // optimiser sees the selectivities of the empty tables the indexes were made on, as on a
    // database that grew in use and was never restored.
    bool statistics = true;
};

constexpr qint64 kUser = 100;  // the year's 30 operators are kUser .. kUser + 29
constexpr qint64 kKey = 1000000; // the year's keys start here, clear of seed and test rows

// The first day of the year that ends today.
inline QDate firstDay(const Sizes &s)
{
    return QDate::currentDate().addDays(1 - s.days);
}

namespace detail {
// "<name> = <value>;" declarations of the sizes for the blocks.
inline QString header(const Sizes &s)
{
    return QStringLiteral("EXECUTE BLOCK AS DECLARE DAYS INTEGER = %1; DECLARE PATIENTS INTEGER = %2; "
                          "DECLARE ITEMS INTEGER = %3; DECLARE LINES INTEGER = %4; DECLARE K0 BIGINT = %5; "
                          "DECLARE D0 TIMESTAMP = '%6'; DECLARE D INTEGER; DECLARE K INTEGER; DECLARE L INTEGER; "
                          "DECLARE ID BIGINT; DECLARE P BIGINT; DECLARE M BIGINT; DECLARE T TIMESTAMP; ")
        .arg(s.days)
        .arg(s.patients)
        .arg(s.items)
        .arg(s.lines)
        .arg(kKey)
        .arg(firstDay(s).toString(QStringLiteral("yyyy-MM-dd")));
}

// A loop over the days and `perDay` rows of each: D the day, K the row, ID its key, T its time
// (spread over the working day from 08:00), P a patient, M an item.
inline QString dayLoop(int perDay, const QString &body)
{
    return QStringLiteral("BEGIN D = 0; WHILE (D < DAYS) DO BEGIN K = 0; WHILE (K < %1) DO BEGIN "
                          "ID = K0 + D * %1 + K; T = DATEADD(28800 + K * 36000 / %1 + MOD(ID, 60) SECOND TO "
                          "DATEADD(D DAY TO D0)); P = MOD(ID * 7919, PATIENTS) + 1; M = MOD(ID * 104729, ITEMS) + 1; "
                          "%2 K = K + 1; END D = D + 1; END END")
        .arg(qMax(1, perDay))
        .arg(body);
}

// Inside a block's INSERT statements the block's variables are written with a colon; the
// statements below name them plainly, and this adds the colons (outside quoted text).
inline QString bindVariables(const QString &block)
{
    static const QStringList vars{"DAYS", "PATIENTS", "ITEMS", "LINES", "K0", "D0", "D", "K", "L", "ID", "P", "M",
                                  "T", "S", "Q", "PR", "U"};
    QString out;
    bool inInsert = false, quoted = false;
    for (int i = 0; i < block.size();) {
        const QChar c = block.at(i);
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
        } else if (!quoted && c == QLatin1Char(';')) {
            inInsert = false;
        } else if (!quoted && block.mid(i, 12) == QLatin1String("INSERT INTO ")) {
            inInsert = true;
        } else if (!quoted && inInsert && (c.isLetterOrNumber() || c == QLatin1Char('_'))) {
            int j = i;
            while (j < block.size() && (block.at(j).isLetterOrNumber() || block.at(j) == QLatin1Char('_')))
                ++j;
            const QString word = block.mid(i, j - i);
            const bool bound = i > 0 && (block.at(i - 1) == QLatin1Char(':') || block.at(i - 1) == QLatin1Char('.'));
            out += (!bound && vars.contains(word) ? QStringLiteral(":") : QString()) + word;
            i = j;
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

inline QString longText(const QString &what)
{
    return QStringLiteral("'%1：患者自述' || ID || '，近日咳嗽、咽痛、低热，伴乏力纳差，夜间加重，既往体健，否认药物过敏史，"
                          "饮食睡眠尚可，二便正常。查体配合，神志清楚，精神可，咽部充血，双肺呼吸音粗，未闻及明显干湿啰音，"
                          "心律齐，腹软无压痛。'")
        .arg(what);
}
} // namespace detail

// Fills the year into the clinic database `c` (made from the scripts or the test template).
inline void refreshStatistics(fb::Connection &c);

inline void generate(fb::Connection &c, const Sizes &s)
{
    using namespace detail;
    const QString h = header(s);
    const auto run = [&c](const QString &block) {
        try {
            c.executeImmediate(bindVariables(block));
        } catch (const std::exception &e) {
            throw std::runtime_error(std::string(e.what()) + "\n in: " + bindVariables(block).left(300).toStdString());
        }
    };
    run(QStringLiteral(
        "EXECUTE BLOCK AS DECLARE U INTEGER = 0; BEGIN WHILE (U < 30) DO BEGIN "
        "INSERT INTO G_AE01_A1 (USERSN, USERNAME, DEPTSN) VALUES (%1 + U, '医生' || (%1 + U), 1); U = U + 1; END END")
                           .arg(kUser));
    run(h + QStringLiteral(
        "BEGIN K = 1; WHILE (K <= PATIENTS) DO BEGIN "
        "INSERT INTO G_JCXXB (AAC001, AAC002, AAC003, XB, CSRQ, LXDZ_TXDZ, LXDH, JSM, PROFESSIONAL, WORKPLACE) VALUES "
        "(:K, '4301' || LPAD(K, 14, '0'), '病人' || K, IIF(MOD(K, 2) = 0, '女', '男'), "
        "DATEADD(-MOD(K * 37, 30000) DAY TO DATE '2024-01-01'), '长沙市雨花区' || MOD(K, 300) || '号', "
        "'138' || LPAD(K, 8, '0'), 'BR' || K, '职员', '单位' || MOD(K, 50)); K = K + 1; END END"));
    run(h + QStringLiteral(
        "BEGIN K = 1; WHILE (K <= ITEMS) DO BEGIN "
        "INSERT INTO G_3MMX (MLSN, LB_3MDLB, MC, GG, DW, DJ_JJ, DJ_SJ, SCDWDZ, PZWH, JX, YPSFJY, KCSL, YPSLBJ, YBLB) "
        "VALUES (:K, DECODE(MOD(K, 4), 0, '西药', 1, '成药', 2, '草药', '卫材'), '药品' || K, (MOD(K, 10) + 1) || 'g*24', "
        "'盒', (MOD(K * 13, 4000) + 100) / 100.0, (MOD(K * 13, 4000) + 100) / 100.0 * 1.3, '某某制药厂', "
        "'国药准字H' || K, '片剂', MOD(K, 3) = 0, 1000, IIF(MOD(K, 50) = 0, 2000, 0), '甲'); K = K + 1; END END"));
    // the day's receipt: one document, `batches` lines, some expiring within a month
    run(h + dayLoop(s.batches, QStringLiteral(
        "IF (K = 0) THEN INSERT INTO G_KC_R1 (RUKUDANJUHAO, CAOZUOYUANSN, RUKUSHIJIAN, RUKUDANLEIXING, DENGJISHIJIAN) "
        "VALUES (K0 + D, %1, :T, '普通进货入库', :T); "
        "INSERT INTO G_KC_R2 (MINGXIJILUSN, RUKUDANJUHAO, MLSN, MC, GG, DW, RUKUSHULIANG, SHENGYUSHULIANG, JJ, SJ, "
        "CHANPINPIHAO, SHENGCHANRIQI, YOUXIAORIQI) VALUES (:ID, K0 + D, :M, '药品' || M, '1g*24', '盒', 200, "
        "MOD(ID, 5) * 20, 2.5, 3.25, 'PH' || ID, DATEADD(-200 DAY TO CAST(T AS DATE)), "
        "DATEADD(MOD(ID * 31, 900) DAY TO CAST(T AS DATE)));")
                                                     .arg(kUser)));
    run(h + dayLoop(s.tickets, QStringLiteral(
        "INSERT INTO G_GUAHAO_A2 (DANJUHAO, BINGRENSN, YUYUESHIJIAN, JIUZHENSHIJIANDUAN, JIUZHENYOUXIANJIBIE, "
        "JIUZHENSHUNXUHAO, YINGSHOUJINE, JIEZHENYISHENGSN, JIEZHENSHIJIAN, SHIFOUTUIHAO, CAOZUOYUANSN, CAOZUOSHIJIAN) "
        "VALUES (:ID, :P, CAST(T AS DATE), IIF(K * 2 < %1, '上午', '下午'), 'B', K + 1, 10.5, %2 + MOD(ID, 30), "
        "DATEADD(600 SECOND TO T), MOD(ID, 50) = 0, %2, :T);")
                                                     .arg(s.tickets)
                                                     .arg(kUser)));
    run(h + dayLoop(s.logs, QStringLiteral(
        "INSERT INTO G_MR_A1 (MENZHENJILUSN, BINGRENSN, SHUXIEZHESN, MENZHENSHIJIAN, MENZHENLEIXING, CHUZHENFUZHEN, "
        "FABINGSHIJIAN, ZHUSHU, BINGSHI, TIGEJIANCHA, FUZHUJIANCHA, MENZHENZHENDUAN, MENZHENCHULI, MENZHENYIZHU, "
        "BIANZHENGFENXI, TIWEN, SHIFOUZHONGYI, ICDBIANMA, SHENQIANZHESN, SHUXIESHIJIAN) VALUES (:ID, :P, %1 + MOD(ID, 30), "
        ":T, '普通门诊', IIF(MOD(ID, 3) = 0, '复诊', '初诊'), DATEADD(-2 DAY TO T), '咳嗽三天', %2, %3, %4, %5, %6, %7, "
        "%8, 36.5 + MOD(ID, 20) / 10.0, MOD(ID, 4) = 0, 'J06.9', IIF(MOD(ID, 5) = 0, NULL, %1), :T);")
                                                  .arg(kUser)
                                                  .arg(longText(QStringLiteral("病史")), longText(QStringLiteral("查体")),
                                                       longText(QStringLiteral("辅助检查")),
                                                       longText(QStringLiteral("诊断")), longText(QStringLiteral("处理")),
                                                       longText(QStringLiteral("医嘱")),
                                                       longText(QStringLiteral("辨证")))));
    // bills: the header's sums are those of its lines; one in 20 owes 5.00, one in 10 is paid
    // from the account in part (logged in G_AE22_A3)
    run(h + QStringLiteral("DECLARE S NUMERIC(18,2); DECLARE Q INTEGER; DECLARE PR NUMERIC(18,4); ") +
                       dayLoop(s.bills, QStringLiteral(
        "S = 0; L = 0; WHILE (L < LINES) DO BEGIN Q = MOD(ID + L, 5) + 1; PR = (MOD((ID + L) * 13, 4000) + 100) / 100.0; "
        "INSERT INTO G_AE23_A2 (MINGXIJILUSN, SHOUFEIDANJUHAO, MLSN, MC, GG, DW, SL, DJ_K1, DJ_K2, YPSFJY, YBLB) VALUES "
        "(:ID * 16 + :L, :ID, MOD(M + L, ITEMS) + 1, '药品' || (MOD(M + L, ITEMS) + 1), '1g*24', '盒', :Q, :PR, :PR, "
        "MOD(L, 3) = 0, '甲'); S = S + Q * PR; L = L + 1; END "
        "INSERT INTO G_AE23_A1 (SHOUFEIDANJUHAO, SHOUFEISHIJIAN, BINGRENSN, XM, XB, YISHENGSN, SHOUFEIYUANSN, XJ_A1K1, "
        "XJ_A1K2, XJ_A2K1, XJ_A2K2, XJ_A2K3, XJ_A2K3_INIT, XJ_A2K4, SHOUFEIFANGSHI, FUKUAN_A2, YAOPINCAILIAOCHUKU, "
        "MENZHENZHENDUAN, ICDBIANMA) VALUES (:ID, :T, :P, '病人' || P, IIF(MOD(P, 2) = 0, '女', '男'), %1 + MOD(ID, 30), "
        "%1, 0, 0, :S, :S, IIF(MOD(ID, 20) = 0, S - 5, S), IIF(MOD(ID, 20) = 0, S - 5, S), 0, '现金', "
        "DECODE(MOD(ID, 3), 0, '现金', 1, '微信', '支付宝'), '即时出库', %2, 'J06.9'); "
        "IF (MOD(ID, 10) = 0) THEN INSERT INTO G_AE22_A3 (MINGXIJILUHAO, BINGRENSN, USERSN, KOUFEISHIJIAN, JINE_K2, "
        "KOUFEIFANGSHI, ZUOFEIBIAOZHI, GUANLIANDANJUHAO) VALUES (:ID, :P, %1, :T, 1.00, '前台收费抵扣', FALSE, :ID);")
                                                                  .arg(kUser)
                                                                  .arg(longText(QStringLiteral("诊断")))));
    // issues: each line from a batch of the same day
    run(h + dayLoop(s.issues, QStringLiteral(
        "INSERT INTO G_KC_C1 (CHUKUDANJUHAO, CHUKUPICIHAO, CAOZUOYUANSN, HUAJIASHIJIAN, CHUKUDANLEIXING, BINGRENSN, XM, "
        "XB, SHOUFEIDANJUHAO) VALUES (:ID, :ID, %1 + MOD(ID, 30), :T, IIF(MOD(ID, 4) = 0, '医嘱划价出库', '前台划价销售'), "
        ":P, '病人' || P, IIF(MOD(P, 2) = 0, '女', '男'), :ID); L = 0; WHILE (L < LINES) DO BEGIN "
        "INSERT INTO G_KC_C2 (MINGXIJILUSN, CHUKUDANJUHAO, MLSN, MC, GG, DW, SL, SJ, JJ, RUKU_MINGXIJILUSN, YPSFJY, YBLB) "
        "VALUES (:ID * 16 + :L, :ID, MOD(M + L, ITEMS) + 1, '药品' || (MOD(M + L, ITEMS) + 1), '1g*24', '盒', "
        "MOD(ID + L, 5) + 1, 3.25, 2.5, K0 + D * %2 + MOD(K + L, %2), MOD(L, 3) = 0, '甲'); L = L + 1; END")
                                                    .arg(kUser)
                                                    .arg(qMax(1, s.batches))));
    run(h + dayLoop(s.orders, QStringLiteral(
        "INSERT INTO G_YIZHU_A1 (YIZHUJILUSN, BINGRENSN, YIZHUZHESN, YIZHUSHIJIAN, YONGYAOYIZHU, LINCHUANGZHENDUAN, "
        "ICDBIANMA, YONGYAOLEIXING, SHOUFEIBIAOZHI, SHOUFEIDANJUHAO) VALUES (:ID, :P, %1 + MOD(ID, 30), "
        "DATEADD(-600 SECOND TO T), %2, '上呼吸道感染', 'J06.9', '西药', MOD(ID, 7) <> 0, :ID); "
        "L = 0; WHILE (L < LINES) DO BEGIN "
        "INSERT INTO G_YIZHU_A2 (YIZHUJILUSN, MINGXIJILUSN, MLSN, MC, GG, DW, FENLEI, YONGLIANG, PINDU, TIANSHU, YONGFA, "
        "DANJIA_K1, DANJIA_K2, SHIFOUZIBEI, YPSFJY, YBLB, FENZUDADANHAO, ZUNEIPAIXUHAO) VALUES (:ID, :ID * 16 + :L, "
        "MOD(M + L, ITEMS) + 1, '药品' || (MOD(M + L, ITEMS) + 1), '1g*24', '盒', '西药', 1, 3, MOD(ID + L, 7) + 1, "
        "'口服', (MOD((ID + L) * 13, 4000) + 100) / 100.0, (MOD((ID + L) * 13, 4000) + 100) / 100.0 * 0.95, L = LINES - 1, "
        "MOD(L, 3) = 0, '甲', 1, :L); L = L + 1; END")
                                                    .arg(kUser)
                                                    .arg(longText(QStringLiteral("用药医嘱")))));
    if (s.statistics)
        refreshStatistics(c);
}

// The optimiser's view of the filled tables, as a database restored from a backup has it.
inline void refreshStatistics(fb::Connection &c)
{
    const fb::DataSet ix = c.query(QStringLiteral(
        "SELECT TRIM(RDB$INDEX_NAME) FROM RDB$INDICES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$RELATION_NAME IN "
        "('G_JCXXB', 'G_3MMX', 'G_KC_R1', 'G_KC_R2', 'G_GUAHAO_A2', 'G_MR_A1', 'G_AE23_A1', 'G_AE23_A2', 'G_AE22_A3', "
        "'G_KC_C1', 'G_KC_C2', 'G_YIZHU_A1', 'G_YIZHU_A2')"));
    for (int r = 0; r < ix.rowCount(); ++r)
        c.executeImmediate(QStringLiteral("SET STATISTICS INDEX \"%1\"").arg(ix.value(r, 0).toString()));
}

// The options every benchmark over the year reads: the sizes of patients, items, bills and
// lines and the days, the iterations, and --database=PATH, a year kept between runs; a
// benchmark adds its own to what this gives.
inline benchsupport::Options yearOptions(int argc, char **argv, Sizes &s, int &iterations, QString &database)
{
    benchsupport::Options o(argc, argv);
    o.number("days", s.days, 1)
        .number("patients", s.patients, 1)
        .number("items", s.items, 10)
        .number("bills", s.bills, 0)
        .number("lines", s.lines, 1)
        .number("iterations", iterations, 1)
        .text("database", database);
    return o;
}

// Makes the year at `params.database` unless the file is there (a kept year), saying on
// stderr how long it took; throws when it cannot.
inline void makeUnlessKept(const fb::ConnectParams &params, const Sizes &s)
{
    if (QFile::exists(params.database))
        return;
    QElapsedTimer t;
    t.start();
    benchsupport::makeClinicDatabase(params);
    fb::Connection c;
    c.open(params);
    generate(c, s);
    fprintf(stderr, "the year (%d days) made in %.1f s\n", s.days, t.elapsed() / 1000.0);
}

} // namespace busyyear
