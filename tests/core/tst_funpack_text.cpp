// The helper pack's value helpers: dates, ages, ID numbers, capital amounts, pinyin codes,
// search text, trace-code lists, compression and the calling notice.
#include "core/UzqkFunPack_Text.h"

#include <QBuffer>
#include <QRandomGenerator>
#include <QtTest>

#include <malloc.h>

using F = TzqkFunPack_Text;

// QtTest runs each private slot as a test, and a slot whose name ends in _data fills the table for
// the test of the same name. The names and types given to addColumn must match the QFETCH lines,
// which look columns up by name at run time. The functions under test are static, so a lookup or
// sender set by one test stays set until it is cleared.
class TestFunPackText : public QObject {
    Q_OBJECT
private slots:
    void dayBounds()
    {
        // A time with milliseconds on the last day of a month: a bound that slipped over midnight
        // would show up as 1 February.
        const QDateTime dt(QDate(2025, 1, 31), QTime(10, 11, 12, 13));
        QCOMPARE(F::SkipDateTimeToBeginOfDay(dt), QDateTime(QDate(2025, 1, 31), QTime(0, 0, 0, 0)));
        // The day ends at its last millisecond, not at the next midnight, so a range built from
        // both bounds stays within one calendar date.
        QCOMPARE(F::SkipDateTimeToEndOfDay(dt), QDateTime(QDate(2025, 1, 31), QTime(23, 59, 59, 999)));
        // The date comes from the first argument and the time from the second, so 1 January 2000
        // must not appear in the result.
        QCOMPARE(F::MixDateWithTimeToNewDateTime(dt, QDateTime(QDate(2000, 1, 1), QTime(8, 9, 10, 11))),
                 QDateTime(QDate(2025, 1, 31), QTime(8, 9, 10, 11)));
    }

    void combineDateText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::newRow("valid") << "20250131" << true;
        // Eight digits in the right form, but April has 30 days: the date itself is checked, not
        // just the length and the digits.
        QTest::newRow("31 April") << "20250431" << false;
        QTest::newRow("29 Feb of a leap year") << "20240229" << true;
        QTest::newRow("seven characters") << "2025013" << false;
        QTest::newRow("letters") << "2025ab01" << false;
        // 31 December 1899 exists in the calendar, so this row is refused for its year alone.
        QTest::newRow("year before 1900") << "18991231" << false;
        QTest::newRow("month 13") << "20251301" << false;
        QTest::newRow("day 0") << "20250100" << false;
    }
    void combineDateText()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        // The milliseconds are not zero, so the comparison below also shows that they are carried
        // over. The date of this value must not reach the result.
        const QDateTime time(QDate(2000, 1, 1), QTime(8, 9, 10, 123));
        QDateTime result;
        QCOMPARE(F::CombineDateStrAndTTimeToTDateTime(text, time, result), ok);
        // An accepted text gives its own date with the time of the second argument. After a
        // refusal the result must be null, so a caller cannot mistake it for a date.
        if (ok)
            QCOMPARE(result, QDateTime(QDate::fromString(text, QStringLiteral("yyyyMMdd")), QTime(8, 9, 10, 123)));
        else
            QVERIFY(result.isNull());
    }

    // The count covers the calendar days touched, both ends included, and ignores the time of day.
    // From 1 January 23:00 to 31 January 01:00 only 29 days and 2 hours pass, yet 31 days are
    // expected.
    void containDays_data()
    {
        QTest::addColumn<QDateTime>("a");
        QTest::addColumn<QDateTime>("b");
        QTest::addColumn<int>("days");
        const QDateTime jan1(QDate(2025, 1, 1), QTime(23, 0)), jan31(QDate(2025, 1, 31), QTime(1, 0));
        QTest::newRow("same day, other times") << jan1 << QDateTime(QDate(2025, 1, 1), QTime(0, 0)) << 1;
        QTest::newRow("1 to 31 January") << jan1 << jan31 << 31;
        // The two dates may come in either order: the swapped pair gives 31 as well, not a
        // negative number.
        QTest::newRow("31 to 1 January") << jan31 << jan1 << 31;
        // Less than 24 hours lie between these two times, but they fall on two dates, so the
        // answer is 2.
        QTest::newRow("over the new year") << QDateTime(QDate(2024, 12, 31), QTime(23, 59)) << jan1 << 2;
    }
    void containDays()
    {
        QFETCH(QDateTime, a);
        QFETCH(QDateTime, b);
        QFETCH(int, days);
        QCOMPARE(F::MyContainDays(a, b), days);
    }

    // The expected text depends on the age. Below twelve months it gives months and days and
    // leaves out a part that is zero, from one year it gives years and months, and from 18 years
    // it gives years alone. From one year on, months are counted by month number, without looking
    // at the day.
    void ageText_data()
    {
        QTest::addColumn<QDate>("birth");
        QTest::addColumn<QDate>("end");
        QTest::addColumn<QString>("age");
        const QDate e(2025, 6, 15);
        QTest::newRow("one day") << QDate(2025, 6, 14) << e << "1天";
        QTest::newRow("two months") << QDate(2025, 4, 15) << e << "2月";
        // Two full months run from 10 April to 10 June, and 5 days remain until 15 June.
        QTest::newRow("months and days") << QDate(2025, 4, 10) << e << "2月5天";
        QTest::newRow("one year three months") << QDate(2024, 3, 15) << e << "1岁3月";
        // August 2019 to June 2025 is 70 months by month number, so 5 years and 10 months,
        // although the 20th has not been reached in June.
        QTest::newRow("five years ten months") << QDate(2019, 8, 20) << e << "5岁10月";
        QTest::newRow("adult") << QDate(2000, 1, 1) << e << "25岁";
        // A birth date after the end date gives an empty text, while the same day gives 0岁. The
        // two cases must stay distinct.
        QTest::newRow("born later") << QDate(2025, 6, 16) << e << "";
        QTest::newRow("same day") << e << e << "0岁";
        QTest::newRow("first birthday") << QDate(2024, 6, 15) << e << "1岁";
        // One day is missing to the birthday, but June to June counts as 12 months, and 12 months
        // already switch the text to years.
        QTest::newRow("day before first birthday counts by month") << QDate(2024, 6, 16) << e << "1岁";
        // February has no 31st, so its last day completes the month. The day before, in the row
        // for 27 February, the text still counts 27 days.
        QTest::newRow("born 31st, end of February") << QDate(2025, 1, 31) << QDate(2025, 2, 28) << "1月";
        QTest::newRow("born 31st, 29 February") << QDate(2024, 1, 31) << QDate(2024, 2, 29) << "1月";
        QTest::newRow("born 31st, before February ends") << QDate(2025, 1, 31) << QDate(2025, 2, 27) << "27天";
        // The first month ends on 28 February, and 30 more days lead to 30 March. One day later
        // the 31st exists again and completes the second month.
        QTest::newRow("born 31st, 30 March") << QDate(2025, 1, 31) << QDate(2025, 3, 30) << "1月30天";
        QTest::newRow("born 31st, 31 March") << QDate(2025, 1, 31) << QDate(2025, 3, 31) << "2月";
        // By month number this would be 11 months, but below a year full months count: 20 July to
        // 20 May is 10 months, then 26 days to 15 June.
        QTest::newRow("over new year, months before birth month")
            << QDate(2024, 7, 20) << e << "10月26天";
        QTest::newRow("new year's eve baby") << QDate(2024, 12, 31) << QDate(2025, 1, 1) << "1天";
        QTest::newRow("two years, month not reached") << QDate(2023, 8, 10) << e << "1岁10月";
        // July 2007 to June 2025 is 215 months by month number, 17 years and 11 months, so the
        // months are still shown.
        QTest::newRow("seventeen and months") << QDate(2007, 7, 1) << e << "17岁11月";
        // This is 227 months, 18 years and 11 months, but from 18 on the months are dropped.
        QTest::newRow("eighteen, month not reached") << QDate(2006, 7, 1) << e << "18岁";
        // The birthday is 15 days away, yet June to June makes 216 months, which is 18 years.
        QTest::newRow("eighteen on the birth month") << QDate(2007, 6, 30) << e << "18岁";
    }
    void ageText()
    {
        QFETCH(QDate, birth);
        QFETCH(QDate, end);
        QFETCH(QString, age);
        QCOMPARE(F::zqkConvertBirthdayToAgeByDate(birth, end), age);
    }

    // 1900 divides by 100 but not by 400 and has a February of 28 days, while 2000 divides by 400
    // and has 29. A month outside 1 to 12 gives 0 instead of failing, so callers have to expect
    // that value.
    void monthDays()
    {
        QCOMPARE(F::YueTianShu(2024, 2), 29);
        QCOMPARE(F::YueTianShu(1900, 2), 28);
        QCOMPARE(F::YueTianShu(2000, 2), 29);
        QCOMPARE(F::YueTianShu(2025, 4), 30);
        QCOMPARE(F::YueTianShu(2025, 12), 31);
        QCOMPARE(F::YueTianShu(2025, 0), 0);
        QCOMPARE(F::YueTianShu(2025, 13), 0);
    }

    // Each refusal has its own text, and the rows are built so that a number breaks the rule it is
    // named for. The texts are compared exactly, so a change of wording in the helper has to be
    // made here too.
    void idVerify_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("result");
        QTest::newRow("born 2005, valid") << "110105200503151230" << "OK";
        // The last place may hold X, which stands for a check value of ten. The weighted sum of
        // the first 17 digits is 178, which leaves 2 when divided by 11, and that remainder maps
        // to X.
        QTest::newRow("check X") << "44030420051231002X" << "OK";
        QTest::newRow("lower-case x, blanks") << " 44030420051231002x " << "OK";
        // The short form has no check character and a two-digit year: 800315 is read as 15 March
        // 1980.
        QTest::newRow("15 digits") << "110105800315123" << "OK";
        QTest::newRow("length") << "12345" << "身份证号不是15或者18位";
        QTest::newRow("17 characters") << "11010520050315123" << "身份证号不是15或者18位";
        QTest::newRow("letter inside") << "1101052005A3151230" << "身份证号包含无效字符";
        QTest::newRow("letter at the end") << "11010520050315123A" << "身份证号包含无效字符";
        // X is a check character, and the 15-digit form has none, so here it counts as an invalid
        // letter.
        QTest::newRow("X at the end of 15") << "11010580031512X" << "身份证号包含无效字符";
        // The weighted sum of the first 17 digits is 144, which leaves 1 when divided by 11. That
        // maps to the check character 0, as in the first row, so an ending of 1 is refused.
        QTest::newRow("wrong check character") << "110105200503151231" << "身份证号不符合逻辑校验规则";
        // The check character fits these digits: their sum is 130, the remainder is 9, and that
        // maps to 3. What is left to refuse is the date.
        QTest::newRow("30 February") << "110105200502301233" << "身份证号出生日期错误";
        QTest::newRow("month 13 in 15") << "110105801315123" << "身份证号出生日期错误";
    }
    void idVerify()
    {
        QFETCH(QString, id);
        QFETCH(QString, result);
        QCOMPARE(F::IDVerifyOK(id), result);
    }

    // The long form gets the century 19 after the first six digits and a check character at the
    // end: 110105 and 800315123 become 110105 19 800315123 4. The weighted sum is 184, which
    // leaves 8 when divided by 11, and that maps to 4.
    void idConvert_data()
    {
        QTest::addColumn<QString>("id15");
        QTest::addColumn<QString>("id18");
        QTest::newRow("converted") << "110105800315123" << "110105198003151234";
        QTest::newRow("blanks trimmed") << " 110105800315123 " << "110105198003151234";
        // Text that is not exactly 15 digits after trimming gives an empty result rather than a
        // half-built number.
        QTest::newRow("17 characters") << "11010519800315123" << "";
        QTest::newRow("non-digit") << "11010580031512A" << "";
    }
    void idConvert()
    {
        QFETCH(QString, id15);
        QFETCH(QString, id18);
        QCOMPARE(F::IDConvert15To18(id15), id18);
        // A converted number must also pass the full check, so the two functions have to agree on
        // the check character. Rows that expect a refusal have nothing to verify.
        if (!id18.isEmpty())
            QCOMPARE(F::IDVerifyOK(id18), QStringLiteral("OK"));
    }

    // The rows fix the reading rules for amounts in words: where a zero is spoken, when 整 closes
    // the text, how the amount is rounded and which sizes are refused. The amounts are text, so no
    // binary floating-point error gets in before the decimal is parsed.
    void capitalAmount_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("text");
        // With no whole part, neither 圆 nor a leading zero is written. In 12.05 below, the empty
        // jiao place is spoken as 零, because fen follow after a whole part.
        QTest::newRow("fen only") << "0.05" << "伍分";
        QTest::newRow("jiao only") << "0.5" << "伍角";
        QTest::newRow("zero jiao") << "12.05" << "壹拾贰圆零伍分";
        QTest::newRow("hundred") << "100" << "壹佰圆整";
        QTest::newRow("million") << "1000000" << "壹佰万圆整";
        QTest::newRow("hundred million") << "100000000" << "壹亿圆整";
        // A run of several zeros is spoken as a single 零, here for the seven places between the
        // first and the last digit.
        QTest::newRow("hundred million and one") << "100000001" << "壹亿零壹圆整";
        QTest::newRow("ten million ten thousand") << "10010000" << "壹仟零壹万圆整";
        QTest::newRow("digits") << "123.45" << "壹佰贰拾叁圆肆角伍分";
        // The sign is dropped, so -8 and 8 read alike. A caller that needs the minus must show it
        // itself.
        QTest::newRow("negative") << "-8" << "捌圆整";
        QTest::newRow("negative with cents") << "-1.01" << "壹圆零壹分";
        // Rounding to whole fen comes first: 0.004 becomes zero and reads as zero, while 0.005
        // becomes one fen.
        QTest::newRow("below half a cent") << "0.004" << "零圆整";
        QTest::newRow("half a cent rounds up") << "0.005" << "壹分";
        QTest::newRow("sub-cent rounds") << "12.344" << "壹拾贰圆叁角肆分";
        QTest::newRow("one jiao") << "0.1" << "壹角";
        QTest::newRow("zero") << "0" << "零圆整";
        QTest::newRow("ten") << "10" << "壹拾圆整";
        QTest::newRow("zeros inside") << "1001" << "壹仟零壹圆整";
        QTest::newRow("ten thousand") << "10000" << "壹万圆整";
        QTest::newRow("zero before ten") << "100010" << "壹拾万零壹拾圆整";
        // Read in groups of four as 1, 0100 and 0000. The empty thousands place of the middle
        // group is spoken, and the last group is silent.
        QTest::newRow("zero in ten thousands") << "101000000" << "壹亿零壹佰万圆整";
        QTest::newRow("billion") << "1000000000" << "壹拾亿圆整";
        QTest::newRow("twelve digits") << "100000000000" << "壹仟亿圆整";
        QTest::newRow("largest") << "999999999999.99" << "玖仟玖佰玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖圆玖角玖分";
        // 整 closes amounts that end at 圆. Once jiao are written it is left out, even without fen.
        QTest::newRow("jiao without fen") << "10.50" << "壹拾圆伍角";
        QTest::newRow("thirteen digits") << "1000000000000" << "";
        // The whole part has twelve digits, but rounding to fen makes it 1000000000000. The size
        // limit must therefore apply to the rounded amount.
        QTest::newRow("rounds up to thirteen digits") << "999999999999.995" << "";
        QTest::newRow("ten to the seventeenth") << "100000000000000000" << "";
        QTest::newRow("largest decimal") << "9223372036854775807" << "";
        // The digits are two to the power of 63, one more than a signed 64-bit integer can hold as
        // a positive number. Dropping the sign must not overflow on the way to the refusal.
        QTest::newRow("smallest decimal") << "-9223372036854775808" << "";
        QTest::newRow("largest with cents") << "92233720368547758.07" << "";
        // The same digits with 18 decimals: the amount is small, so it is written, and 9.2233
        // rounds to 9.22.
        QTest::newRow("smallest at the finest scale") << "-9.223372036854775808" << "玖圆贰角贰分";
    }
    void capitalAmount()
    {
        QFETCH(QString, amount);
        QFETCH(QString, text);
        // The parse result is dereferenced at once, so an amount added to the table must be one
        // that Decimal can parse.
        QCOMPARE(F::MoneySmallToBig(*Decimal::parse(amount)), text);
    }

    // Latin letters and digits stay as typed, blanks and punctuation go, and a Chinese character
    // gives the capital first letter of its pinyin. A character that the table hands back
    // unchanged stays in the code as it is, as 丌 does.
    void pinyinCodes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("code");
        QTest::newRow("name, Latin and digit") << "张三 Li2" << "ZSLi2";
        QTest::newRow("punctuation dropped") << "王-五!(7)" << "WW7";
        QTest::newRow("level-2 character through the table") << "亍x9" << "Cx9";
        QTest::newRow("character the table lacks") << "丌王" << "丌W";
        QTest::newRow("character outside GBK") << "😀张" << "Z";
        // The euro sign takes one byte in GBK where a Chinese character takes two. Treating it as
        // the first half of a pair would swallow a byte of 中 and garble the rest.
        QTest::newRow("euro sign, one byte in GBK") << "€中国人" << "ZGR";
        QTest::newRow("euro sign between letters") << "A€B€" << "AB";
        QTest::newRow("empty") << "" << "";
    }
    void pinyinCodes()
    {
        QFETCH(QString, text);
        QFETCH(QString, code);
        // the table's lookup: pinyin for what it knows, the character itself otherwise
        const F::HanZiPinYinLookup table = [](const QString &hz) {
            // Only 亍 is known to this table. Other characters come back unchanged, which is the
            // sign for no entry.
            return hz == QStringLiteral("亍") ? QStringLiteral("chu") : hz;
        };
        // The lookup can be handed in with the call or stored once for calls without one. Both
        // ways must give the same code.
        QCOMPARE(F::zqkGetHZPinYin(text, table), code);
        F::SetHanZiPinYinLookup(table);
        QCOMPARE(F::zqkGetHZPinYin(text), code);
        // The stored lookup is static and would otherwise serve later tests as well.
        F::SetHanZiPinYinLookup({});
    }

    void searchText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("cleaned");
        // The words are removed wherever they stand, even inside longer ones: Selection loses its
        // first six letters and leaves ion.
        QTest::newRow("inside a word") << " Selection " << "ion";
        // Trimming comes before the removal, so the blank that followed drop stays at the front.
        // CleanSearchText below differs in exactly this.
        QTest::newRow("any case, not trimmed again") << "drop table 张三" << " table 张三";
        QTest::newRow("several words") << "xUpDaTeyCOMMITz" << "xyz";
        QTest::newRow("plain") << " 李四 " << "李四";
    }
    void searchText()
    {
        QFETCH(QString, text);
        QFETCH(QString, cleaned);
        QCOMPARE(F::DeleteSQLKeyWords(text), cleaned);
    }

    // what the lists search for: command words gone and the rest trimmed
    void cleanSearchText_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("cleaned");
        QTest::newRow("plain") << " 李四 " << "李四";
        // Input made up of command words ends up empty, so callers must expect an empty search
        // text even when something was typed.
        QTest::newRow("command words only") << " select  DROP " << "";
        QTest::newRow("word before the name") << "drop 张三 " << "张三";
        QTest::newRow("quote and wildcards kept") << " O'B%_ " << "O'B%_";
    }
    void cleanSearchText()
    {
        QFETCH(QString, typed);
        QFETCH(QString, cleaned);
        QCOMPARE(F::CleanSearchText(typed), cleaned);
    }

    // Each code is turned into UTF-8, then into base64, and the parts are joined with a bar. The
    // bar is no base64 character, so it cannot occur inside a part.
    void traceCodes_data()
    {
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<QString>("text");
        QTest::newRow("empty list") << QStringList() << "";
        QTest::newRow("one code") << QStringList{"123"} << "MTIz";
        QTest::newRow("two codes") << QStringList{"123", "84"} << "MTIz|ODQ=";
        QTest::newRow("Chinese code") << QStringList{"追溯码甲1", "8"} << "6L+95rqv56CB55SyMQ==|OA==";
    }
    void traceCodes()
    {
        QFETCH(QStringList, codes);
        QFETCH(QString, text);
        QCOMPARE(F::_StrArrToBase64Str(codes), text);
        // The list starts with an old entry to show that decoding replaces its content. Blanks
        // around the text are ignored, and blank text alone gives a count of 0, not one empty
        // code.
        QStringList back{"stale"};
        QCOMPARE(F::_Base64StrToStrArr(QStringLiteral("  ") + text + QStringLiteral(" "), back), codes.size());
        QCOMPARE(back, codes);
    }

    // A list cut off or garbled inside a code yields nothing, never a shorter code.
    void damagedTraceCodeListYieldsNothing_data()
    {
        QTest::addColumn<QString>("text");
        // The first code has 20 bytes and makes 28 characters with one padding sign, the second
        // has 7 bytes and makes 12 characters with two. With the bar that is 41 characters, and
        // the cuts below are measured from there.
        const QString full = F::_StrArrToBase64Str({"81234567890123456789", "甲1追"});
        const QString second = full.section(QLatin1Char('|'), 1);
        QTest::newRow("not base64") << "MTIz|*not base64*";
        QTest::newRow("cut one character into the padding") << full.left(full.size() - 1);
        QTest::newRow("cut inside the last code") << full.left(full.size() - 3);
        QTest::newRow("cut inside the first code") << full.left(10);
        // Eight characters are complete base64 and decode without complaint, so this cut shows up
        // only because the bytes are no valid UTF-8.
        QTest::newRow("cut inside a Chinese character") << QString(second.left(8)); // 6 of its 7 bytes
        // ODQ= is the code 84. R differs from Q in the last bit, which lies beyond the two bytes
        // and has to be zero, so a lenient decoder would return 84 here too.
        QTest::newRow("stray low bits") << "MTIz|ODR=";
        QTest::newRow("padding missing") << "MTIz|ODQ";
    }
    void damagedTraceCodeListYieldsNothing()
    {
        QFETCH(QString, text);
        QStringList back{"stale"};
        // Damage gives -1, while an empty list gives 0, so a caller can tell the two apart.
        QCOMPARE(F::_Base64StrToStrArr(text, back), -1);
        QVERIFY(back.isEmpty());
    }

    void zlibRoundTrip()
    {
        QByteArray data;
        // The seven letters repeat throughout, so the data packs to far less than the tenth
        // demanded below.
        for (int i = 0; i < 300000; ++i)
            data += char('a' + i % 7);
        QBuffer in(&data), packed, unpacked;
        in.open(QIODevice::ReadOnly);
        packed.open(QIODevice::ReadWrite);
        // Compression replaces what the target held: the first byte must be the zlib header, not
        // the o of the old text. Decompression, in contrast, writes on from the current position
        // and keeps the X.
        packed.write("old content");
        QVERIFY(F::CompressionStream_ZLib(&in, &packed));
        QVERIFY(packed.size() < data.size() / 10);
        QCOMPARE(quint8(packed.data().at(0)), quint8(0x78)); // zlib header
        unpacked.open(QIODevice::ReadWrite);
        unpacked.write("X");
        QVERIFY(F::DecompressionStream_ZLib(&packed, &unpacked));
        QCOMPARE(unpacked.data(), QByteArray("X") + data); // appended at the position

        QBuffer limited;
        limited.open(QIODevice::ReadWrite);
        // The last argument limits the unpacked size. The data unpacks to 300000 bytes, so a limit
        // of 1000 makes the call fail.
        QVERIFY(!F::DecompressionStream_ZLib(&packed, &limited, 1000));
    }

    void zlibRefusals()
    {
        QBuffer empty, out;
        empty.open(QIODevice::ReadOnly);
        out.open(QIODevice::ReadWrite);
        out.write("keep");
        // Empty input is refused before the target is touched, so the earlier content survives.
        QVERIFY(!F::CompressionStream_ZLib(&empty, &out));
        QCOMPARE(out.data(), QByteArray("keep"));
        QVERIFY(!F::CompressionStream_ZLib(nullptr, &out));
        QByteArray junk("not zlib data");
        QBuffer junkIn(&junk);
        junkIn.open(QIODevice::ReadOnly);
        QVERIFY(!F::DecompressionStream_ZLib(&junkIn, &out));
    }

    void zipEntries()
    {
        QBuffer zip, file1, file2, out;
        zip.open(QIODevice::ReadWrite);
        file1.open(QIODevice::ReadWrite);
        file1.write(QStringLiteral("第一个文件").toUtf8());
        file2.open(QIODevice::ReadWrite);
        file2.write(QByteArray(5000, 'z'));
        // The old text shows that a successful call clears the error, so callers may reuse one
        // string for several calls.
        QString err{"stale"};
        QVERIFY(F::ZipSingleIntoStream(&zip, &file1, QStringLiteral("明细.txt"), err));
        QVERIFY(err.isEmpty());
        QVERIFY(zip.data().startsWith("PK"));
        QVERIFY(F::ZipSingleIntoStream(&zip, &file2, QStringLiteral("b.txt"), err));

        out.open(QIODevice::ReadWrite);
        out.write("old");
        // An empty name picks the first entry. The output is replaced, not appended to, and is
        // left at position 0, ready for reading.
        QVERIFY(F::UnzipSingleFromStream(&zip, &out, QString(), err));
        QCOMPARE(QString::fromUtf8(out.data()), QStringLiteral("第一个文件"));
        QCOMPARE(out.pos(), 0);
        // Blanks around the name are trimmed before the search.
        QVERIFY(F::UnzipSingleFromStream(&zip, &out, QStringLiteral(" b.txt "), err));
        QCOMPARE(out.data(), QByteArray(5000, 'z'));

        QVERIFY(!F::UnzipSingleFromStream(&zip, &out, QStringLiteral("c.txt"), err));
        QCOMPARE(err, QStringLiteral("Zip压缩包内找不到需要解压缩的文件,文件名: c.txt"));
        // The entry unpacks to 5000 bytes, over the limit of 100, and the caller gets a reason as
        // well as the refusal.
        QVERIFY(!F::UnzipSingleFromStream(&zip, &out, QStringLiteral("b.txt"), err, 100));
        QVERIFY(!err.isEmpty());
    }

    void zipRefusals()
    {
        QByteArray junk("this is no zip archive");
        QBuffer notZip(&junk), file, out;
        notZip.open(QIODevice::ReadWrite);
        file.open(QIODevice::ReadWrite);
        file.write("x");
        out.open(QIODevice::ReadWrite);
        QString err;
        QVERIFY(!F::UnzipSingleFromStream(&notZip, &out, QString(), err));
        QCOMPARE(err, QStringLiteral("数据不是有效的Zip数据格式，无法解压缩"));
        QVERIFY(!F::ZipSingleIntoStream(&notZip, &file, QStringLiteral("a"), err));
        QCOMPARE(err, QStringLiteral("传入数据不是有效的Zip数据格式，无法添加到压缩文件"));
        // The buffer works directly on junk, so a write by the refused calls would show here.
        QCOMPARE(junk, QByteArray("this is no zip archive"));
        QBuffer emptyZip;
        emptyZip.open(QIODevice::ReadWrite);
        // An empty buffer is accepted as a new archive in zipEntries, so here it is the missing
        // entry name that is refused.
        QVERIFY(!F::ZipSingleIntoStream(&emptyZip, &file, QString(), err));
        QCOMPARE(err, QStringLiteral("必须指定添加到Zip压缩内的文件名"));
    }

    // Damaged archives (as a broken download or import brings them) are refused with the usual
    // text, and opening them again and again does not grow the heap: each refused open of this
    // 64 KiB archive used to keep its copy.
    void damagedZipsAreRefusedWithoutGrowing_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("no zip at all") << QStringLiteral("junk");
        QTest::newRow("cut in half") << QStringLiteral("half");
        QTest::newRow("end record unreadable") << QStringLiteral("end");
        QTest::newRow("central directory unreadable") << QStringLiteral("central");
    }
    void damagedZipsAreRefusedWithoutGrowing()
    {
        QFETCH(QString, damage);
        // A fixed seed gives the same bytes on each run. Random bytes hardly pack, so the archive
        // stays above 64 KiB and a copy kept by mistake is large enough to measure.
        QRandomGenerator random(56);
        QByteArray content(64 * 1024, Qt::Uninitialized);
        random.fillRange(reinterpret_cast<quint32 *>(content.data()), content.size() / 4);
        QBuffer zip, file;
        zip.open(QIODevice::ReadWrite);
        file.setData(content);
        file.open(QIODevice::ReadOnly);
        QString err;
        QVERIFY(F::ZipSingleIntoStream(&zip, &file, QStringLiteral("目录.txt"), err));
        // One byte or a cut is enough for the damage. A zip keeps its central directory and the
        // end record at the tail, so half an archive has lost both, while the other two cases
        // spoil a single signature each.
        QByteArray bytes = zip.data();
        QVERIFY(bytes.size() > 64 * 1024);
        if (damage == QLatin1String("junk"))
            bytes = content;
        else if (damage == QLatin1String("half"))
            bytes.truncate(bytes.size() / 2);
        else if (damage == QLatin1String("end"))
            bytes[bytes.lastIndexOf(QByteArray("PK\x05\x06"))] = 'Q';
        else
            bytes[bytes.lastIndexOf(QByteArray("PK\x01\x02"))] = 'Q';

        const auto tryOnce = [&bytes]() -> QString {
            // Each round works on its own copy, because the buffer is open for writing. Comparing
            // the copy with bytes at the end shows whether a refused call changed the archive.
            QByteArray copy = bytes;
            QBuffer in(&copy), out, add;
            in.open(QIODevice::ReadWrite);
            out.open(QIODevice::ReadWrite);
            add.open(QIODevice::ReadWrite);
            add.write("x");
            QString unzipErr, zipErr;
            // An empty string means that both calls refused with the expected texts. Any other
            // return value names what went wrong and appears in the failure message.
            if (F::UnzipSingleFromStream(&in, &out, QString(), unzipErr))
                return QStringLiteral("opened for reading");
            if (F::ZipSingleIntoStream(&in, &add, QStringLiteral("a"), zipErr))
                return QStringLiteral("opened for adding");
            if (unzipErr != QStringLiteral("数据不是有效的Zip数据格式，无法解压缩"))
                return unzipErr;
            if (zipErr != QStringLiteral("传入数据不是有效的Zip数据格式，无法添加到压缩文件"))
                return zipErr;
            return copy == bytes ? QString() : QStringLiteral("input changed");
        };
        const auto heapInUse = [] {
            // Large blocks are mapped separately by the allocator and counted apart from the
            // ordinary ones, so both figures are needed.
            const struct mallinfo2 m = mallinfo2();
            return qint64(m.uordblks + m.hblkhd);
        };
        // One round before measuring lets allocations that are made once happen outside the
        // measured stretch.
        QCOMPARE(tryOnce(), QString());
        const qint64 before = heapInUse();
        for (int i = 0; i < 100; ++i)
            QCOMPARE(tryOnce(), QString());
        // Keeping a copy per open would add up to 200 times 64 KiB, about 12.5 MiB, well above the
        // limit of 1 MiB.
        const qint64 grown = heapInUse() - before;
        // 100 rounds of two opens leaked more than 12 MiB; what stays is the allocator's noise
        QVERIFY2(grown < 1024 * 1024, qPrintable(QStringLiteral("the heap grew by %1 bytes").arg(grown)));
    }

    void callingNoticeText()
    {
        // The first flag stands before the message, the other five follow it, and the room comes
        // last. The message is trimmed at both ends and keeps its inner blank.
        QCOMPARE(F::JiaoHaoTongZhiText(QStringLiteral("第一诊室"), QStringLiteral(" A012号 张三 "), true, true, false,
                                       false, false, false),
                 QStringLiteral("jiaohao_tvapp_4devaze|1|A012号 张三|1|0|0|0|0|第一诊室"));
    }

    void callingNoticeGoesToTheSender_data()
    {
        QTest::addColumn<QString>("room");
        QTest::addColumn<QString>("msg");
        QTest::addColumn<QString>("roomField");
        QTest::addColumn<QString>("msgField");
        QTest::newRow("plain") << "第二诊室" << "B3号 李四" << "第二诊室" << "B3号 李四";
        // A bar inside a field would shift the fields after it, so it becomes the full-width bar.
        // The line break turns into a blank, and the tab at the end is trimmed away.
        QTest::newRow("bars and control characters")
            << "诊|室" << "C1|号\n王五\t" << "诊｜室" << "C1｜号 王五";
    }
    void callingNoticeGoesToTheSender()
    {
        QFETCH(QString, room);
        QFETCH(QString, msg);
        QFETCH(QString, roomField);
        QFETCH(QString, msgField);
        QList<QPair<QByteArray, quint16>> sent;
        // The sender writes into a local list through a reference, so it must not stay registered
        // after this function.
        F::SetJiaoHaoSender([&sent](const QByteArray &bytes, quint16 port) { sent.append({bytes, port}); });
        QString err;
        const bool ok = F::TongZhiJiaoHao_TVAPP(room, msg, false, false, true, false, true, false, &err);
        // The sender is removed before the first check, because a failed check returns from the
        // function at once.
        F::SetJiaoHaoSender(nullptr);
        QVERIFY2(ok, qPrintable(err));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.at(0).second, quint16(50885));
        const QStringList fields = QString::fromUtf8(sent.at(0).first).split(QLatin1Char('|'));
        // The split gives nine fields only if no bar is left inside the message or the room.
        QCOMPARE(fields, (QStringList{"jiaohao_tvapp_4devaze", "0", msgField, "0", "1", "0", "1", "0", roomField}));
    }

    // Without a sender the call must not look like a success: it returns false and fills the error
    // text.
    void callingNoticeWithoutSenderIsReported()
    {
        F::SetJiaoHaoSender(nullptr);
        QString err;
        QVERIFY(!F::TongZhiJiaoHao_TVAPP(QStringLiteral("室"), QStringLiteral("1号"), true, true, false, false, false,
                                         false, &err));
        QVERIFY(err.startsWith(QStringLiteral("叫号通知发送失败")));
    }

    void gbkRoundTrip()
    {
        const QString s = QStringLiteral("门诊 ABC 亍€");
        const QByteArray gbk = F::_StrToAnsiBytes(s);
        // Each Chinese character becomes two bytes and an ASCII character one, so the first two
        // bytes belong to 门.
        QCOMPARE(gbk.left(2), QByteArray("\xC3\xC5"));
        QCOMPARE(gbk.right(1), QByteArray("\x80")); // the euro sign is one byte
        QCOMPARE(F::_AnsiBytesToStr(gbk), s);
    }

    void gbkReplacements_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("gbk");
        // The emoji is a surrogate pair, two units in a QString, but gives one question mark. A
        // lone surrogate gives one too.
        QTest::newRow("outside GBK") << "a😀한b" << QByteArray("a??b");
        QTest::newRow("lone surrogate") << QString(QChar(0xD800)) + "x" << QByteArray("?x");
        QTest::newRow("empty") << "" << QByteArray();
    }
    void gbkReplacements()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, gbk);
        QCOMPARE(F::_StrToAnsiBytes(text), gbk);
    }

    void gbkUndecodableBytes()
    {
        // FF starts no character, and the last C3 is a first byte without its second. Each gives
        // one replacement character, and the valid pair between them still decodes.
        QCOMPARE(F::_AnsiBytesToStr(QByteArray("A\xFF\xC3\xC5\xC3")), QStringLiteral("A\uFFFD门\uFFFD"));
    }

    // Long texts of characters GBK cannot hold convert completely, one "?" each, in both
    // halves of a mixed text (this once took seconds for a few thousand characters).
    void gbkLongUnconvertibleText()
    {
        // The size is large enough for a conversion with quadratic cost to become noticeable.
        const int n = 65000;
        const QString emoji = QStringLiteral("😀").repeated(n);
        const QString hangul = QStringLiteral("한").repeated(n);
        const QByteArray gbk = F::_StrToAnsiBytes(emoji + QStringLiteral("门") + hangul);
        // Each half gives 65000 question marks and 门 two bytes, 130002 in all. Finding 门 at offset
        // 65000 shows that the first half lost nothing.
        QCOMPARE(gbk.size(), 2 * n + 2);
        QCOMPARE(gbk.count('?'), 2 * n);
        QCOMPARE(gbk.mid(n, 2), QByteArray("\xC3\xC5"));
        const QString back = F::_AnsiBytesToStr(QByteArray(n, '\xFF'));
        QCOMPARE(back, QString(n, QChar::ReplacementCharacter));
    }
};

// This main function creates a QCoreApplication, so the tests run without a display and must not
// create widgets.
QTEST_GUILESS_MAIN(TestFunPackText)
#include "tst_funpack_text.moc"
