// What the enquiry windows show for the platform's answers, without a screen: the texts of the
// entitlement check, the registrations and the three institution lookups (dictionary labels,
// codes the dictionary lacks, missing end dates, empty answers), and the two in-memory tables
// (order, labels, the memo cut).
#include "insurance/UYiBaoRenYuanChaXun.h"

#include <QComboBox>
#include <QtTest>

namespace {

// Forty-six equals signs. The expected texts put this line at the head of each record's block, so
// a change of its width breaks the text comparisons in all three text tests.
const QString kRule = QString(46, QChar(u'='));

// Writes an entry straight into the shared dictionary cache. The key is the upper-cased type, a
// bar and the value as given: "hosp_lv" with "11" is stored under "HOSP_LV|11". The value's case
// is not changed.
void ziDian(const QString &type, const QString &value, const QString &label, int sort, const QString &valid = "1")
{
    _Rec_ZiDianBiao e;
    e.f_type = type.toUpper();
    e.f_value = value;
    e.f_lable = label;
    e.f_sort = sort;
    e.f_vali_flag = valid;
    TYiBaoJiXianBan::ZiDianHuanCun().insert(e.f_type + u'|' + value, e);
}

} // namespace

class TestYbjkChaXun : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this before each test function. The cache is static, so it is emptied and
    // refilled here to give every test the same entries, whatever ran before.
    void init()
    {
        TYiBaoJiXianBan::ZiDianHuanCun().clear();
        ziDian("trt_chk_type", "01", QStringLiteral("门诊待遇"), 1);
        ziDian("fund_pay_type", "310100", QStringLiteral("统筹基金"), 1);
        ziDian("trt_enjymnt_flag", "1", QStringLiteral("享受"), 1);
        ziDian("trt_chk_rslt", "1", QStringLiteral("通过"), 1);
        ziDian("fixmedins_type", "1", QStringLiteral("定点医疗机构"), 1);
        ziDian("hosp_lv", "11", QStringLiteral("一级甲等"), 1);
        ziDian("caty", "A50", QStringLiteral("中医科"), 1);
        ziDian("psn_cert_type", "01", QStringLiteral("居民身份证"), 1);
        ziDian("prac_psn_type", "1", QStringLiteral("医师"), 1);
        ziDian("hi_dr_flag", "1", QStringLiteral("是"), 1);
        // 390 goes in before 310 but has the higher sort number; comboBoxes() expects 310 first,
        // so insertion order must not decide.
        ziDian("insutype", "390", QStringLiteral("城乡居民基本医疗保险"), 2);
        ziDian("insutype", "310", QStringLiteral("职工基本医疗保险"), 1);
        // The only entry with valid flag "0". comboBoxes() counts on it being left out: three
        // insutype entries, two items.
        ziDian("insutype", "320", QStringLiteral("公务员医疗补助"), 3, "0");
        ziDian("med_type", "14", QStringLiteral("门诊慢特病"), 1);
        ziDian("list_type", "101", QStringLiteral("西药中成药"), 1);
    }
    // Qt Test calls this even when a comparison has failed and left the test function early.
    void cleanup() { TYiBaoJiXianBan::QingKongYiBaoZiDian(); }

    void entitlementText()
    {
        _Rec_2001_Out_item a;
        a.trt_chk_type = "01";
        a.fund_pay_type = "310100";
        a.trt_enjymnt_flag = "1";
        a.begndate = QDateTime(QDate(2026, 1, 1), QTime(0, 0));
        a.enddate = QDateTime(QDate(2026, 12, 31), QTime(0, 0));
        a.trt_chk_rslt = "1";
        // The copy differs from a in two fields only, so the second block shows just the unknown
        // code and the missing end date.
        _Rec_2001_Out_item b = a;
        b.trt_chk_type = "02"; // not in the dictionary
        b.enddate = QDateTime();
        // An unknown code comes out as type|code with the type in lower case, not in the cache
        // key's upper case. A null date leaves its label with nothing after the colon.
        const QString s = TYiBaoChaXunWenBen::DaiYuJianCha({a, b});
        QCOMPARE(s, QStringLiteral("\r\n\r\n") + kRule
                        + QStringLiteral("\r\n待遇检查类型:门诊待遇\r\n基金支付类型:统筹基金\r\n基金款项待遇享受标志:享受"
                                         "\r\n开始日期:2026-01-01    截止日期:2026-12-31\r\n待遇检查结果:通过")
                        + QStringLiteral("\r\n\r\n") + kRule
                        + QStringLiteral("\r\n待遇检查类型:trt_chk_type|02\r\n基金支付类型:统筹基金\r\n基金款项待遇享受标志:享受"
                                         "\r\n开始日期:2026-01-01    截止日期:\r\n待遇检查结果:通过"));
        // No records give no text at all, whereas the institution lookups still print their count
        // line.
        QVERIFY(TYiBaoChaXunWenBen::DaiYuJianCha({}).isEmpty());
        // The texts are built with \r\n; XianShi reduces each pair to a single \n.
        QCOMPARE(TYiBaoChaXunWenBen::XianShi("a\r\nb"), QStringLiteral("a\nb"));
    }

    void registrationText()
    {
        _Rec_5301_Out_item a{"M03900", QStringLiteral("高血压"), QDate(2025, 1, 1), QDate(2027, 12, 31)};
        _Rec_5301_Out_item b{"M07800", QStringLiteral("糖尿病"), QDate(2025, 6, 1), QDate()};
        // Disease names come from the answer itself: init() seeds no entry for M03900 or M07800,
        // yet both names appear.
        QCOMPARE(TYiBaoChaXunWenBen::ManBingBeiAn({a, b}),
                 QStringLiteral("\r\n\r\n") + kRule
                     + QStringLiteral("\r\n门慢门特病种目录代码:M03900\r\n门慢门特病种名称:高血压\r\n开始日期:2025-01-01    结束日期:2027-12-31")
                     + QStringLiteral("\r\n\r\n") + kRule
                     + QStringLiteral("\r\n门慢门特病种目录代码:M07800\r\n门慢门特病种名称:糖尿病\r\n开始日期:2025-06-01    结束日期:"));
        QVERIFY(TYiBaoChaXunWenBen::ManBingBeiAn({}).isEmpty());
    }

    void institutionTexts()
    {
        // Filled by position, so the order of the struct's fields matters. The last two are codes:
        // "1" has a label, "99" has none and prints as hosp_lv|99.
        _Rec_1201_Out_item i{"H43010500001", QStringLiteral("青禾中医门诊部"), "52430105MJ0000001X", "1", "99"};
        QCOMPARE(TYiBaoChaXunWenBen::JiGouXinXi({i}),
                 QStringLiteral("\r\n======本次共获取到 1 条机构信息======\r\n") + kRule
                     + QStringLiteral("\r\n定点机构类型:定点医疗机构\r\n定点医药机构编号:H43010500001\r\n定点医药机构名称:青禾中医门诊部"
                                      "\r\n统一社会信用代码:52430105MJ0000001X\r\n医院等级:hosp_lv|99"));
        // The count line ends without a line break; the \r\n before the rule appears only when a
        // record follows.
        QCOMPARE(TYiBaoChaXunWenBen::JiGouXinXi({}), QStringLiteral("\r\n======本次共获取到 0 条机构信息======"));

        _Rec_5101_Out_item d;
        d.hosp_dept_codg = "1";
        d.hosp_dept_name = QStringLiteral("中医科");
        // The time of day is set to show that only the date is printed.
        d.begntime = QDateTime(QDate(2025, 3, 1), QTime(8, 30));
        d.dept_resper_name = QStringLiteral("李医生");
        d.dept_resper_tel = "0731-8888001";
        d.caty = "A50";
        // One rule per record. The six equals signs around the count line are too short to match
        // the 46 of kRule.
        QCOMPARE(TYiBaoChaXunWenBen::KeShiXinXi({d, d}).count(kRule), 2);
        QCOMPARE(TYiBaoChaXunWenBen::KeShiXinXi({d}),
                 QStringLiteral("\r\n======本次共获取到 1 条科室信息======\r\n") + kRule
                     + QStringLiteral("\r\n医院科室编号:1\r\n医院科室名称:中医科\r\n开始时间:2025-03-01\r\n科室负责人姓名:李医生"
                                      "\r\n科室负责人电话:0731-8888001\r\n科别:中医科"));

        _Rec_5102_Out_item p;
        p.psn_cert_type = "01";
        p.certno = "430105198001010011";
        p.prac_psn_code = "D430105001";
        p.prac_psn_type = "1";
        p.prac_psn_cert = "ZG001";
        p.prac_cert_no = "ZY001";
        p.hi_dr_flag = "1";
        // No end time is set, so the expected text keeps an empty end line.
        p.begntime = QDateTime(QDate(2020, 1, 1), QTime(0, 0));
        p.chg_rea = QStringLiteral("新注册");
        QCOMPARE(TYiBaoChaXunWenBen::YiZhiRenYuan({p}),
                 QStringLiteral("\r\n======本次共获取到 1 名医执人员信息======\r\n") + kRule
                     + QStringLiteral("\r\n人员证件类型:居民身份证\r\n证件号码:430105198001010011\r\n执业人员代码:D430105001"
                                      "\r\n执业人员分类:医师\r\n执业人员资格证书编码:ZG001\r\n执业证书编号:ZY001\r\n医保医师标志:是"
                                      "\r\n开始时间:2020-01-01\r\n结束时间:\r\n变更原因:新注册"));
    }

    void comboBoxes()
    {
        QComboBox box;
        // With true as the last argument the label is followed by two spaces and the code; with
        // false the label stands alone.
        QVERIFY(TYiBaoChaXunWenBen::TianChongXiaLa(&box, "insutype", true));
        // valid entries only, in dictionary order, the value carried
        QCOMPARE(box.count(), 2);
        QCOMPARE(box.itemText(0), QStringLiteral("职工基本医疗保险  310"));
        // The code travels as item data, so it can be read back whichever way the text is shown.
        QCOMPARE(box.itemData(1).toString(), QStringLiteral("390"));
        QCOMPARE(box.currentIndex(), 0);
        // Refilling replaces the old items: had they stayed, item 1 would still end in "390".
        QVERIFY(TYiBaoChaXunWenBen::TianChongXiaLa(&box, "insutype", false));
        QCOMPARE(box.itemText(1), QStringLiteral("城乡居民基本医疗保险"));
        // A type without entries returns false and also empties the box, so no choices of the
        // previous type remain.
        QVERIFY(!TYiBaoChaXunWenBen::TianChongXiaLa(&box, "biz_appy_type", false));
        QCOMPARE(box.count(), 0);
    }

    void medicationTable()
    {
        // Only the serial number, time and medical type vary; the list type and count are the same
        // for each record.
        auto record = [](const char *sn, const QDateTime &t, const char *medType) {
            _Rec_5205_Out_item i;
            i.feedetl_sn = sn;
            i.fee_ocur_time = t;
            i.med_type = medType;
            i.list_type = "101";
            i.cnt = Decimal::of("1.5");
            return i;
        };
        fb::DataSet ds = TYiBaoChaXunBiao::ManBingYongYao();
        // Given latest first, 2 November before 15 October, so keeping the order of arrival would
        // fail the check below.
        TYiBaoChaXunBiao::TianJiaManBingYongYao(
            ds, {record("F1", QDateTime(QDate(2026, 11, 2), QTime(10, 20)), "14"),
                 record("F2", QDateTime(QDate(2026, 10, 15), QTime(9, 5)), "99")});
        // a second answer adds to the rows and the whole list stays in time order
        TYiBaoChaXunBiao::TianJiaManBingYongYao(ds, {record("F3", QDateTime(QDate(2026, 10, 20), QTime(8, 0)), "14")});
        QCOMPARE(ds.rowCount(), 3);
        QStringList order;
        for (int r = 0; r < ds.rowCount(); ++r)
            order << ds.value(r, "FEEDETL_SN").toString();
        // F3 of 20 October arrives last but lands between F2 (15 October) and F1 (2 November), so
        // adding must reorder the existing rows too.
        QCOMPARE(order, QStringList({"F2", "F3", "F1"}));
        QCOMPARE(ds.value(2, "MED_TYPE").toString(), QStringLiteral("门诊慢特病"));
        // Row 0 is F2 after sorting, the record with the unknown code "99".
        QCOMPARE(ds.value(0, "MED_TYPE").toString(), QStringLiteral("med_type|99"));
        QCOMPARE(ds.value(0, "LIST_TYPE").toString(), QStringLiteral("西药中成药"));
        // The count is read back as a Decimal, and toString(2) pads 1.5 to two places.
        QCOMPARE(ds.value(0, "CNT").value<Decimal>().toString(2), QStringLiteral("1.50"));
    }

    void institutionTable()
    {
        auto record = [](const char *rank, int memoLength) {
            _Rec5302_Out_item i;
            i.insutype = "310";
            i.fix_srt_no = rank;
            i.memo = QString(memoLength, QChar(u'备'));
            i.begndate = QDate(2026, 1, 1);
            return i;
        };
        fb::DataSet ds = TYiBaoChaXunBiao::DingDianXinXi();
        // Passed in reverse rank order. After sorting, row 0 is rank 1 with the short memo and row
        // 1 is rank 2 with the 300-character one.
        TYiBaoChaXunBiao::TianJiaDingDianXinXi(ds, {record("2", 300), record("1", 10)});
        QCOMPARE(ds.value(0, "FIX_SRT_NO").toString(), QStringLiteral("1"));
        // The limit counts characters, not encoded bytes: 300 Chinese characters are cut to 200.
        QCOMPARE(ds.value(1, "MEMO").toString().size(), 200);
        QCOMPARE(ds.value(0, "INSUTYPE").toString(), QStringLiteral("310")); // the code is kept
        // A missing end date is stored as null, not as empty text.
        QVERIFY(ds.isNull(0, ds.fieldIndex("ENDDATE")));
        TYiBaoZiDianLieModel model;
        // Names the column whose codes the model turns into labels. The table still holds "310";
        // only the displayed text changes.
        model.setZiDianLie("INSUTYPE");
        model.setDataSet(ds);
        QCOMPARE(model.index(0, ds.fieldIndex("INSUTYPE")).data().toString(), QStringLiteral("职工基本医疗保险"));
        QCOMPARE(model.index(0, ds.fieldIndex("BEGNDATE")).data().toString(), QStringLiteral("2026-01-01"));
    }
};

// QTEST_MAIN creates the application object the combo box needs. The moc include follows because
// the Q_OBJECT class is defined in this source file, not in a header.
QTEST_MAIN(TestYbjkChaXun)
#include "tst_ybjk_chaxun.moc"
