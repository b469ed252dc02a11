// The encoding between report-form controls and columns, as tables of cases: radio groups,
// check boxes, dates (mandatory and optional), the weight, picture names, and the column
// tables against the schema of a fresh database.
#include "registers/UBaoGaoBiaoDanBianMa.h"
#include "registers/UBaoGaoBiaoDanLie.h"
#include "tests/support/TestDatabase.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QtTest>

namespace {
using K = TBaoGaoLieZhongLei;

// A small report area: one radio group of three, a check box, a text edit, a memo, a mandatory
// and an optional date and a weight.
struct Area {
    // Owns every control as its child. bm is built from lie and w, so both must stay declared
    // before it.
    QWidget w;
    QButtonGroup group;
    // The position of a radio button's name gives its code: R_1 is 1, R_3 is 3. LIUSHUISN, USERSN
    // and BINGRENSN name no control; the key is left out of the bound values and the other two
    // come from arguments of BangDingZhi(). The last number is the width, the input limit for WB
    // and the dates.
    TBaoGaoLieBiao lie{
        {QStringLiteral("LIUSHUISN"), K::GuanJian, {}, {}, 0},
        {QStringLiteral("USERSN"), K::ZuoZhe, {}, {}, 0},
        {QStringLiteral("ZU"), K::DanXuan, {}, {QStringLiteral("R_1"), QStringLiteral("R_2"), QStringLiteral("R_3")}, 0},
        {QStringLiteral("FU"), K::FuXuan, QStringLiteral("C"), {}, 0},
        {QStringLiteral("WB"), K::WenBen, QStringLiteral("E"), {}, 5},
        {QStringLiteral("MEMO"), K::WenBen, QStringLiteral("M"), {}, 0},
        {QStringLiteral("BT"), K::RiQiBiTian, QStringLiteral("D1"), {}, 8},
        {QStringLiteral("KX"), K::RiQiKeXuan, QStringLiteral("D2"), {}, 8},
        {QStringLiteral("TZ"), K::TiZhong, QStringLiteral("W"), {}, 10},
        {QStringLiteral("BINGRENSN"), K::BingRen, {}, {}, 0},
    };
    QRadioButton *r[3];
    QCheckBox *c;
    QLineEdit *e, *d1, *d2, *weight;
    QPlainTextEdit *m;
    TBaoGaoBianMa bm{lie, &w};

    Area()
    {
        for (int i = 0; i < 3; ++i) {
            r[i] = new QRadioButton(&w);
            // bm finds controls by object name, so these names must match the ones in lie.
            r[i]->setObjectName(QStringLiteral("R_%1").arg(i + 1));
            group.addButton(r[i]);
        }
        c = new QCheckBox(&w);
        c->setObjectName("C");
        e = edit("E");
        d1 = edit("D1");
        d2 = edit("D2");
        weight = edit("W");
        m = new QPlainTextEdit(&w);
        m->setObjectName("M");
        // Input limits are put on the controls themselves, so this has to follow their creation.
        bm.SheZhiShuRuGuiZe();
    }
    QLineEdit *edit(const char *name)
    {
        auto *x = new QLineEdit(&w);
        x->setObjectName(name);
        return x;
    }
    QVariant value(const char *column) const
    {
        for (const TBaoGaoLie &l : lie)
            if (l.column == QLatin1String(column))
                return bm.Zhi(l, now());
        // A mistyped column then shows up as this text instead of passing for NULL.
        return QVariant(QStringLiteral("<no column>"));
    }
    void fill(const char *column, const QVariant &stored)
    {
        for (const TBaoGaoLie &l : lie)
            if (l.column == QLatin1String(column))
                bm.TianChong(l, stored);
    }
    // Fixed down to the millisecond, so that the time of day added to typed dates can be compared
    // exactly.
    static QDateTime now() { return QDateTime(QDate(2026, 5, 6), QTime(14, 25, 36, 789)); }
};
} // namespace

// Zhi() turns a control into a column value and TianChong() does the reverse. The tests set one
// side and read the other, with a new Area each time so that no control state carries over. Only
// the schema comparison needs a database.
class TestBaoGaoBianMa : public QObject {
    Q_OBJECT
private slots:
    void radioGroupSaves_data()
    {
        QTest::addColumn<int>("checked"); // -1: none
        QTest::addColumn<QString>("code");
        QTest::newRow("first") << 0 << "1";
        QTest::newRow("last") << 2 << "3";
        // No choice is stored as 0, not NULL, so codes start at 1.
        QTest::newRow("none") << -1 << "0";
    }
    void radioGroupSaves()
    {
        QFETCH(int, checked);
        QFETCH(QString, code);
        Area a;
        if (checked >= 0)
            a.r[checked]->setChecked(true);
        QCOMPARE(a.value("ZU").toString(), code);
    }

    void radioGroupOpens_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("checked"); // -1: none
        QTest::newRow("code 2") << QVariant(QStringLiteral("2")) << 1;
        QTest::newRow("code with blanks") << QVariant(QStringLiteral(" 3 ")) << 2;
        QTest::newRow("zero") << QVariant(QStringLiteral("0")) << -1;
        QTest::newRow("NULL") << QVariant() << -1;
        QTest::newRow("unknown code") << QVariant(QStringLiteral("7")) << -1;
        QTest::newRow("text") << QVariant(QStringLiteral("是")) << -1;
    }
    // A code outside 1 to 3 leaves no button checked, so 7 opens blank and would be saved as 0. An
    // exclusive QButtonGroup ignores setChecked(false) on its checked button, so TianChong() needs
    // more than that call to clear the group.
    void radioGroupOpens()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, checked);
        Area a;
        a.r[0]->setChecked(true); // what the form showed before: the open replaces it
        a.fill("ZU", stored);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(a.r[i]->isChecked(), i == checked);
        QCOMPARE(a.value("ZU").toString(), checked < 0 ? QStringLiteral("0") : QString::number(checked + 1));
    }

    void checkBoxBothWays()
    {
        Area a;
        QCOMPARE(a.value("FU"), QVariant(false));
        a.c->setChecked(true);
        QCOMPARE(a.value("FU"), QVariant(true));
        a.fill("FU", QVariant(false));
        QVERIFY(!a.c->isChecked());
        a.fill("FU", QVariant(true));
        QVERIFY(a.c->isChecked());
        a.fill("FU", QVariant()); // a NULL flag shows unticked
        QVERIFY(!a.c->isChecked());
    }

    // Both ends are trimmed on saving, and for WB on opening too, while the line break between two
    // memo lines stays.
    void textsAreTrimmed()
    {
        Area a;
        a.e->setText("  ab ");
        a.m->setPlainText("\n  第一行\n第二行  \n");
        QCOMPARE(a.value("WB").toString(), QStringLiteral("ab"));
        QCOMPARE(a.value("MEMO").toString(), QStringLiteral("第一行\n第二行"));
        a.fill("WB", QStringLiteral("  cd  "));
        QCOMPARE(a.e->text(), QStringLiteral("cd"));
        a.fill("WB", QVariant());
        QCOMPARE(a.e->text(), QString());
        QCOMPARE(a.e->maxLength(), 5); // the column's width
    }

    // Accepted dates are eight digits that exist in the calendar, from 1900 to 2100 inclusive. The
    // letters row has the letter O in place of a zero, so its length alone would pass.
    void dateTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("date"); // invalid: refused
        QTest::newRow("valid") << "20200721" << QDate(2020, 7, 21);
        QTest::newRow("leap day") << "20240229" << QDate(2024, 2, 29);
        QTest::newRow("first year") << "19000101" << QDate(1900, 1, 1);
        QTest::newRow("last year") << "21001231" << QDate(2100, 12, 31);
        QTest::newRow("30 February") << "20200230" << QDate();
        QTest::newRow("29 February, no leap year") << "20230229" << QDate();
        QTest::newRow("month 13") << "20201301" << QDate();
        QTest::newRow("day 0") << "20200700" << QDate();
        QTest::newRow("1899") << "18991231" << QDate();
        QTest::newRow("2101") << "21010101" << QDate();
        QTest::newRow("seven digits") << "2020072" << QDate();
        QTest::newRow("nine digits") << "202007211" << QDate();
        QTest::newRow("letters") << "2020O721" << QDate();
        QTest::newRow("dashes") << "2020-7-1" << QDate();
        QTest::newRow("empty") << "" << QDate();
    }
    void dateTexts()
    {
        QFETCH(QString, text);
        QFETCH(QDate, date);
        const QDateTime d = TBaoGaoBianMa::RiQi(text, Area::now());
        QCOMPARE(d.date(), date);
        if (date.isValid()) // the workstation's time of day, to the millisecond
            QCOMPARE(d.time(), Area::now().time());

        // a mandatory date binds its timestamp (the window refuses a bad one before saving),
        // an optional one binds NULL when the text is not a date
        Area a;
        a.d1->setValidator(nullptr);
        a.d2->setValidator(nullptr);
        // Without this setText() would cut 202007211 to 20200721 at the limit of eight, and the
        // nine-digit case would bind a valid date. 32767 is QLineEdit's default.
        a.d1->setMaxLength(32767);
        a.d2->setMaxLength(32767);
        a.d1->setText(text);
        a.d2->setText(text);
        const QVariant optional = a.value("KX");
        QCOMPARE(optional.isValid(), date.isValid());
        if (date.isValid())
            QCOMPARE(optional.toDateTime(), d);
    }

    void dateEditsTakeEightDigitsOnly()
    {
        Area a;
        QCOMPARE(a.d1->maxLength(), 8);
        QCOMPARE(a.d2->placeholderText(), QStringLiteral("形如:20200721"));
        // The letters and the dash are refused one key at a time, leaving 2020, 07 and 21; with
        // eight digits reached, both nines are refused as well.
        QTest::keyClicks(a.d1, "2020a07-21x99");
        QCOMPARE(a.d1->text(), QStringLiteral("20200721"));
    }

    void datesOpen()
    {
        Area a;
        // Opening drops the time of day: 08:09:10 does not appear in the edit, and a later save
        // adds the time of that save.
        a.fill("BT", QDateTime(QDate(2021, 3, 4), QTime(8, 9, 10)));
        QCOMPARE(a.d1->text(), QStringLiteral("20210304"));
        a.d2->setText("20200101");
        a.fill("KX", QVariant()); // NULL opens as an empty edit
        QCOMPARE(a.d2->text(), QString());
        QVERIFY(!a.value("KX").isValid());
    }

    // Only a positive number is stored; the other texts become NULL and open as an empty edit.
    // Thus 62.5 comes back as 62.50 with two decimals, but the prefilled 0.00 comes back blank.
    void weight_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("reopened");
        QTest::newRow("sixty-two and a half") << "62.5" << QVariant(62.5) << "62.50";
        QTest::newRow("blanks around") << " 70 " << QVariant(70.0) << "70.00";
        QTest::newRow("zero as prefilled") << "0.00" << QVariant() << "";
        QTest::newRow("negative") << "-3" << QVariant() << "";
        QTest::newRow("not a number") << "六十" << QVariant() << "";
        QTest::newRow("empty") << "" << QVariant() << "";
    }
    void weight()
    {
        QFETCH(QString, text);
        QFETCH(QVariant, stored);
        QFETCH(QString, reopened);
        Area a;
        a.weight->setText(text);
        const QVariant v = a.value("TZ");
        QCOMPARE(v.isValid(), stored.isValid());
        if (stored.isValid())
            QCOMPARE(v.toDouble(), stored.toDouble());
        a.fill("TZ", v);
        QCOMPARE(a.weight->text(), reopened);
    }

    void bindsEveryColumnButTheKeyInOrder()
    {
        Area a;
        a.r[1]->setChecked(true);
        a.d1->setText("20260102");
        // 7 is the operator and 42 the patient. Leaving out the key moves each column up by one,
        // so BT, at index 6 in lie, is v[5] and BINGRENSN, at 9, is v[8].
        const auto v = a.bm.BangDingZhi(Area::now(), 7, 42);
        QStringList names;
        for (const auto &p : v)
            names << p.first;
        QCOMPARE(names, (QStringList{"USERSN", "ZU", "FU", "WB", "MEMO", "BT", "KX", "TZ", "BINGRENSN"}));
        QCOMPARE(v[0].second.toLongLong(), 7);
        QCOMPARE(v[1].second.toString(), QStringLiteral("2"));
        QCOMPARE(v[5].second.toDateTime(), QDateTime(QDate(2026, 1, 2), Area::now().time()));
        QCOMPARE(v[8].second.toLongLong(), 42);
    }

    void clearingEmptiesEveryDataControl()
    {
        Area a;
        a.r[2]->setChecked(true);
        a.c->setChecked(true);
        a.e->setText("x");
        a.m->setPlainText("y");
        a.bm.QingKong();
        for (auto *r : a.r)
            QVERIFY(!r->isChecked());
        QVERIFY(!a.c->isChecked());
        QVERIFY(a.e->text().isEmpty());
        QVERIFY(a.m->toPlainText().isEmpty());
    }

    // Each forbidden or control character becomes one underscore, and so does a pair of dots:
    // ../../etc/passwd turns into two underscores for each ../ and one for the last slash. An
    // empty name falls back to 报告, so there is still a name to save under.
    void pictureNamesAreSafe_data()
    {
        QTest::addColumn<QString>("proposed");
        QTest::addColumn<QString>("safe");
        QTest::newRow("plain") << "2026-01张三" << "2026-01张三";
        QTest::newRow("separators") << "a/b\\c" << "a_b_c";
        QTest::newRow("parent folder") << "../../etc/passwd" << "____etc_passwd";
        QTest::newRow("reserved characters") << "x:y*z?\"<>|" << "x_y_z_____";
        QTest::newRow("control character") << QStringLiteral("a\tb\nc") << "a_b_c";
        QTest::newRow("leading and trailing dots") << ".hidden." << "_hidden_";
        QTest::newRow("empty") << "" << "报告";
    }
    void pictureNamesAreSafe()
    {
        QFETCH(QString, proposed);
        QFETCH(QString, safe);
        QCOMPARE(TBaoGaoBianMa::AnQuanWenJianMing(proposed), safe);
    }

    // The column tables are the tables of the schema: same count, every column readable, and
    // every control column's text fits.
    void columnTablesMatchTheSchema_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("columns");
        // A column added to the schema must be added to the form's table at the same position, and
        // counted here.
        QTest::newRow("card") << "G_CRBBGK" << 89;
        QTest::newRow("reaction report") << "G_YPBLFYBGB" << 98;
    }
    void columnTablesMatchTheSchema()
    {
        QFETCH(QString, table);
        QFETCH(int, columns);
        const TBaoGaoLieBiao &lie = table == QLatin1String("G_CRBBGK") ? ChuanRanBingBaoGaoKaLie() : YaoPinBuLiangFanYingLie();
        QCOMPARE(lie.size(), columns);
        testsupport::TestDatabase db;
        auto conn = db.connect();
        // Firebird pads system names with blanks, hence TRIM. Ordering by field position matters
        // because the loop compares index by index, and the length is in characters, not bytes.
        const fb::DataSet inSchema = conn->query(
            "SELECT TRIM(RF.RDB$FIELD_NAME), F.RDB$CHARACTER_LENGTH FROM RDB$RELATION_FIELDS RF"
            " JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE"
            " WHERE RF.RDB$RELATION_NAME = :T ORDER BY RF.RDB$FIELD_POSITION",
            {{"T", table}});
        // Equal counts, checked before the loop, keep i inside both lists.
        QCOMPARE(inSchema.rowCount(), columns);
        for (int i = 0; i < columns; ++i) {
            QCOMPARE(inSchema.value(i, 0).toString(), lie[i].column);
            // The edit may be narrower than the column but not wider, or a full edit would not fit
            // when saved. Width 0 is skipped.
            if (lie[i].kind == K::WenBen && lie[i].width > 0)
                QVERIFY2(inSchema.value(i, 1).toInt() >= lie[i].width, qPrintable(lie[i].column));
        }
        // Running the full select proves that every listed column can be read. A fresh database
        // has no report stored, so the result has fields but no rows.
        const fb::DataSet row = conn->query(TBaoGaoBianMa::QuanHangSelect(table, lie), {{"LIUSHUISN", 1}});
        QCOMPARE(row.fieldCount(), columns);
        QCOMPARE(row.rowCount(), 0);
    }
};

QTEST_MAIN(TestBaoGaoBianMa)
#include "tst_baogao_bianma.moc"
