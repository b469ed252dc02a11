// The business rules dialog used as the clinic administrator would, on a fresh database:
// every field reaches the rules row or the workstation's settings and comes back, pictures are
// judged by their content, membership ratios stay within bounds, the stock clearing needs the
// right, the typed code and no open document, and switching rights control on really locks
// operators out of what they were not granted.
#include "app/ULoginFrm.h"
#include "app/UMainFrm.h"
#include "app/UModuleWindows.h"
#include "app/UUserManageFrm.h"
#include "core/UIniCfgDataModule.h"
#include "core/UMessageBoxRecorder.h"
#include "core/UmyUserSecurityData.h"
#include "data/UMainDataModule.h"
#include "tests/support/AppFixture.h"
#include "tools/UXiTongGuiZeCanShuFrm.h"
#include "tests/support/SignedIn.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {
// The texts below are expected results, compared character by character in places
// (backgroundPicture and membershipRatio use QCOMPARE), so punctuation and spacing have to match
// what the program shows.
const QString kMismatch = QStringLiteral("输入的随机确认码不一致,停止清空操作");
const QString kNotJpgPng = QStringLiteral("软件支持JPG(JPEG)),PNG两种格式图片,不提供其他格式图片导入!");
const QString kBadRatio = QStringLiteral("输入收费比例错误,应该介于0.01-500之间");

// Encodes a 16 by 16 picture in memory. The format argument decides the content, while the file
// name is chosen separately in writeFile, so a test can put PNG bytes under a .jpg name and prove
// that the name does not count.
QByteArray pictureBytes(const char *format)
{
    QImage img(16, 16, QImage::Format_RGB32);
    img.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, format);
    return bytes;
}

// Answers the confirmation-code box as a person reading the code from the prompt would.
class CodeTyper : public TMessageBoxRecorder {
public:
    // Cancel is the starting mode, so a test that sets no mode never confirms a clearing by
    // accident.
    enum Mode { Cancel, Correct, WithBlanks, Wrong };
    Mode mode = Cancel;
    // The request is recorded before the mode is looked at, so a test can count the questions
    // asked even when the answer is a cancel.
    int inputQuery(const TInputQueryRequest &request, QStringList &values) override
    {
        queries << request;
        if (mode == Cancel)
            return TzqkFunPack::mrCancel;
        // Takes the first run of digits in the first prompt. value(0) gives an empty string when
        // there are no prompts, so a missing prompt leads to an empty code and not to an access
        // out of range. From "输入 457 以确认清空操作" the code is "457"; Wrong then answers "458", and 999
        // would turn into 100, so the wrong answer still looks like a three-digit code.
        const QString code = QRegularExpression(QStringLiteral("(\\d+)")).match(request.prompts.value(0)).captured(1);
        if (mode == Correct)
            values = QStringList{code};
        else if (mode == WithBlanks)
            values = QStringList{QStringLiteral("  ") + code + QStringLiteral(" ")};
        else
            values = QStringList{QString::number(code.toInt() == 999 ? 100 : code.toInt() + 1)};
        return TzqkFunPack::mrOk;
    }
};
} // namespace

// Qt Test runs init and cleanup around each data row, not just around each test function, so every
// row gets its own openApp, its own sign-in and its own closeApp. State that a test changes in usd
// does not reach the next row, because signIn starts from an empty record. Tests pass usd to the
// dialog by reference and then look into it to see what the dialog changed.
class TestRulesDialog : public QObject, protected testsupport::AppFixture {
    Q_OBJECT
    TmyUserSecurityData usd;
    // Lives as long as the test object, across all rows, and removes its content when destroyed.
    // writeFile truncates on opening, so a row may reuse a name.
    QTemporaryDir files;

    // The administrator as the sign-in leaves him: identity, every right, the stored rules.
    void signIn(TmyUserSecurityData &u, qint64 usersn)
    {
        // Starting from an empty record drops the rights appended by an earlier sign-in, and any
        // rule a test has altered in it.
        u = TmyUserSecurityData();
        // A failing QVERIFY returns from this helper alone: the test is marked as failed, but its
        // caller carries on with the next statement.
        QVERIFY(dm->CaoZuoYuan_TiQuXinXi(usersn, u));
        // The LEFT JOIN keeps a granted right even when G_AC03_A1 has no row for it; its name is
        // then empty, but the number and the flag still count.
        const fb::DataSet rights = dm->Query(
            "SELECT A.QUANXIANSN, A.SHIFOUSHOUQUAN, B.QUANXIANMINGCHENG FROM G_AC03_A2 A "
            "LEFT JOIN G_AC03_A1 B ON A.QUANXIANSN = B.QUANXIANSN WHERE A.USERSN = :U",
            {{"U", usersn}});
        // The query delivers number, flag, name, whereas a right item is built from number, name,
        // flag, hence the column order 0, 2, 1.
        for (int r = 0; r < rights.rowCount(); ++r)
            u.AppendRightItem(rights.value(r, 0).toInt(), {rights.value(r, 0).toInt(), rights.value(r, 2).toString(),
                                                           rights.value(r, 1).toBool()});
        // With true the call fills the record from what is stored, as
        // freshWorkstationHasPrintDialogsAnd3DOn shows: fields set to false beforehand come back
        // as true.
        dm->DuXieGuiZeCanShuPeiZhi(testsupport::signedIn(1), true, u.XiTongGuiZeCanShuRec);
    }
    // Reads one column of the rules row straight from the database, past the dialog and the record
    // in memory. A column name cannot be a bound parameter, so it is put into the SQL text and has
    // to be a real column of G_AC01. Ordering by LIUSHUISN makes the choice of row definite. The
    // type argument says how the value is to be read.
    TValue rulesColumn(const QString &col, const QString &type)
    {
        return dm->DBExecProc_LookupSingleton(
            QStringLiteral("SELECT FIRST 1 %1 FROM G_AC01 ORDER BY LIUSHUISN").arg(col), type);
    }
    // Returns the full path, or an empty string when the file cannot be opened or is written
    // short. The QFile is closed by its destructor on return, so the bytes are flushed before a
    // dialog opens the path.
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = files.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            return QString();
        return path;
    }
    // Leaves the dialog the way a user does, through Button_TuiChu, which is also what stores the
    // fields. It is shown first because a window that was never shown is invisible anyway, and the
    // check after the click would then prove nothing.
    static void close(TXiTongGuiZeCanShuFrm &frm)
    {
        frm.show();
        frm.Button_TuiChu->click();
        QVERIFY(!frm.isVisible());
    }
    qint64 rows(const QString &table)
    {
        return dm->DBExecProc_LookupSingleton(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table), "INTEGER").asInt64();
    }
    // One drug in stock with its receipt.
    void stockedDrug()
    {
        // The stock figure KCSL of 10 agrees with the remaining quantity of 10 in the receipt line
        // below, so a clearing has to bring both places down and a refused one has to leave both
        // as they were.
        dm->Execute("INSERT INTO G_3MMX (MLSN, LB_3MDLB, MC, GG, DW, KCSL, DJ_JJ, DJ_SJ) "
                    "VALUES (900, '西药', '阿莫西林胶囊', '0.25g*24', '盒', 10, 1.5, 2.5)");
        // Receipt 800 is the header and 801 its one line; the clearing tests therefore expect
        // exactly one row in each of G_KC_R1 and G_KC_R2 before the clearing, and none after it.
        dm->Execute("INSERT INTO G_KC_R1 (RUKUDANJUHAO, CAOZUOYUANSN, RUKUSHIJIAN) VALUES (800, 1, CURRENT_TIMESTAMP)");
        dm->Execute("INSERT INTO G_KC_R2 (MINGXIJILUSN, RUKUDANJUHAO, MLSN, MC, RUKUSHULIANG, SHENGYUSHULIANG) "
                    "VALUES (801, 800, 900, '阿莫西林胶囊', 10, 10)");
    }
    // A bill charged without issuing its drug: the patient is still owed the goods.
    void openBill(const QString &mode = QStringLiteral("仅收费不出库"))
    {
        // The mode in the header is what makes the bill open: with 仅收费不出库 it blocks the clearing,
        // with 同步出库 it does not. Its line refers to drug 900, so the tests call stockedDrug first.
        dm->Execute("INSERT INTO G_AE23_A1 (SHOUFEIDANJUHAO, SHOUFEIYUANSN, YAOPINCAILIAOCHUKU) VALUES (700, 1, :M)",
                    {{"M", mode}});
        dm->Execute("INSERT INTO G_AE23_A2 (MINGXIJILUSN, SHOUFEIDANJUHAO, MLSN, MC, SL) "
                    "VALUES (701, 700, 900, '阿莫西林胶囊', 2)");
    }
    // Adds an unlocked operator with an empty password and returns the new number. The empty
    // password matters: the login in rightsControlLocksOutTheStaffWindow picks the operator and
    // presses the button without typing anything. The number comes from the sequence, so it does
    // not have to be kept apart from existing ones by hand.
    qint64 addOperator(const QString &name)
    {
        const qint64 sn = dm->DBExecProc_GetSequenceValue("SEQ_G_AE01_A1_USERSN");
        dm->Execute("INSERT INTO G_AE01_A1 (USERSN, USERNAME, USERSEX, USERPASSWORD, DEPTSN, ISLOCKED, ISOPERATORROLE) "
                    "VALUES (:SN, :N, '女', '', 1, FALSE, TRUE)",
                    {{"SN", sn}, {"N", name}});
        dm->Execute("EXECUTE PROCEDURE PROCE04");
        return sn;
    }

private slots:
    // Runs once, before the first init. What is set here stays in force for all rows, since
    // cleanup does not touch it.
    void initTestCase()
    {
        QVERIFY(files.isValid());
        RegisterAllModuleWindows();
        // Replaced by an action that does nothing, so that a main window asking for the
        // application to end cannot stop the test run.
        TMainFrm::TerminateApplication() = [] {};
    }
    void init()
    {
        // The order matters: signIn queries through dm, so the application's database has to be
        // open first.
        openApp();
        signIn(usd, 1);
    }
    void cleanup()
    {
        // Tests install choosers that capture their local variables by reference. Those variables
        // are gone once the test returns, so the chooser is replaced here, after passing and
        // failing tests alike, by one that answers like a cancelled choice.
        TXiTongGuiZeCanShuFrm::FileChooser() = [](QWidget *, const QString &) { return QString(); };
        closeApp();
    }

    // ---- the rules record ----

    void fieldRoundTrip_data()
    {
        // Each row drives the whole trip: field is the key that set and get understand, input goes
        // into the control, expected is compared with the store, and shown with a dialog opened
        // afterwards. The last two differ where the control and the store use different forms,
        // such as combo index 1 for a stored true.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("stored");   // G_AC01 column, or local:<key>
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected"); // as stored
        QTest::addColumn<QString>("shown");    // as the reopened dialog shows it
        QTest::newRow("rights control on") << "QuanXian" << "QIYONGQUANXIANKONGZHI" << "1" << "true" << "1";
        QTest::newRow("rights control off") << "QuanXian" << "QIYONGQUANXIANKONGZHI" << "0" << "false" << "0";
        QTest::newRow("address trimmed") << "DiZhi" << "JIGOUDIZHI" << "  长沙市岳麓区麓山路1号 " << "长沙市岳麓区麓山路1号"
                                         << "长沙市岳麓区麓山路1号";
        QTest::newRow("phone") << "DianHua" << "JIGOUDIANHUA" << "0731-88886666" << "0731-88886666" << "0731-88886666";
        QTest::newRow("credit code") << "XinYong" << "JIGOUXINYONGDAIMA" << "12430100MB1234567X"
                                     << "12430100MB1234567X" << "12430100MB1234567X";
        QTest::newRow("licence") << "XuKe" << "JIGOUZHIYEXUKEZHENGHAOMA" << "PDY00001-243010" << "PDY00001-243010"
                                 << "PDY00001-243010";
        // The fraction is cut, not rounded: 7.8 has to become 7, where rounding would give 8.
        QTest::newRow("bill days, fraction cut") << "ShouFeiDan" << "TS_CHEXIAOSHOUFEIDAN" << "7.8" << "7" << "7";
        // Values outside the range end at the nearest limit: 400 becomes 365 here and 0 becomes 1
        // in the next row. No message is expected, since fieldRoundTrip demands that no box
        // appeared.
        QTest::newRow("issue days above 365") << "ChuKuDan" << "TS_CHEXIAOCHUKUDAN" << "400" << "365" << "365";
        QTest::newRow("receipt days below 1") << "RuKuDan" << "TS_CHEXIAORUKUDAN" << "0" << "1" << "1";
        QTest::newRow("stock-take days") << "PanDian" << "TS_CHEXIAOPANDIAN" << "30" << "30" << "30";
        // The limit itself is a permitted value and has to pass unchanged.
        QTest::newRow("log days at 365") << "MenZhenRiZhi" << "TS_CHEXIAOMENZHENRIZHISHENQIAN" << "365" << "365"
                                         << "365";
        QTest::newRow("herbs per row above 30") << "HangShu" << "CAOYAOCHUFANG_HANGSHULIANG" << "31" << "30" << "30";
        QTest::newRow("herbs per row") << "HangShu" << "CAOYAOCHUFANG_HANGSHULIANG" << "5" << "5" << "5";
        // This box has its own lower limit: 2 is raised to 3, and the next row shows that 12.9 is
        // cut to 12.
        QTest::newRow("alignment below 3") << "DuiQi" << "CAOYAOCHUFANG_DUIQIHANZISHU" << "2" << "3" << "3";
        QTest::newRow("alignment 12.9 cut") << "DuiQi" << "CAOYAOCHUFANG_DUIQIHANZISHU" << "12.9" << "12" << "12";
        QTest::newRow("herb position") << "CaoYaoBaiFang" << "CAOYAOCHUFANG_BAIFANGWEIZHI" << "1" << "true" << "1";
        QTest::newRow("drug position") << "DanYaoBaiFang" << "DANYAOCHUFANG_BAIFANGWEIZHI" << "1" << "true" << "1";
        QTest::newRow("blank ending off") << "JieWei" << "CHUFANGJIEWEITISHIKONGBAI" << "0" << "false" << "0";
        QTest::newRow("alias") << "BieMing" << "CHUFANGSHIYONGBIEMING" << "1" << "true" << "1";
        QTest::newRow("new layout") << "XinPaiBan" << "ZUYAOCHUFANG_XINPAIBAN" << "1" << "true" << "1";
        QTest::newRow("brackets []") << "KuoHao" << "DAYIN_DANWEI_KUOHAO" << "[]" << "[]" << "[]";
        // The empty text is an entry of its own in the combo box, at index 0 according to
        // brackets_data, so findText finds it and an empty string is stored.
        QTest::newRow("no brackets") << "KuoHao" << "DAYIN_DANWEI_KUOHAO" << "" << "" << "";
        // Keys 30, 31 and 33 are stored the other way round from the switch: 1 means off and 0
        // means on. This is why expected and shown differ in these rows; keep the two apart when
        // adding another such key.
        QTest::newRow("preview off") << "YuLan" << "local:30" << "0" << "1" << "0";
        QTest::newRow("preview on") << "YuLan" << "local:30" << "1" << "0" << "1";
        QTest::newRow("printer dialog off") << "DaYinJi" << "local:31" << "0" << "1" << "0";
        QTest::newRow("3D off") << "3D" << "local:33" << "0" << "1" << "0";
        // Key 32 holds the text of the chosen entry and not a number, so fieldRoundTrip reads it
        // with a different call from the other local keys.
        QTest::newRow("charge only") << "ChuKu" << "local:32" << "仅收费不出库" << "仅收费不出库" << "仅收费不出库";
        QTest::newRow("issue with charge") << "ChuKu" << "local:32" << "同步出库" << "同步出库" << "同步出库";
    }
    void fieldRoundTrip()
    {
        QFETCH(QString, field);
        QFETCH(QString, stored);
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QFETCH(QString, shown);
        // Declared before the dialog, so it is in place for any message the dialog raises; the
        // count of 0 below proves that storing ran without one.
        TMessageBoxRecorder boxes;
        {
            // The inner block destroys the dialog before anything is checked, so the results
            // cannot come from a control that is still alive.
            TXiTongGuiZeCanShuFrm frm(nullptr, usd);
            set(frm, field, input);
            close(frm);
        }
        QCOMPARE(boxes.count(), 0);
        if (stored.startsWith("local:")) {
            // Skips the six characters of "local:", so "local:32" gives key 32.
            const int key = stored.mid(6).toInt();
            const QString v = key == 32 ? ini->ReadParamEntryString(key).asString()
                                        : QString::number(ini->ReadParamEntryInteger(key).asInteger());
            QCOMPARE(v, expected);
        } else {
            // Reading each column as text lets one comparison serve flags, numbers and strings.
            // Lower case is used on both sides so that a flag spelled TRUE matches "true", and the
            // credit code ending in X still matches itself.
            const TValue v = rulesColumn(stored, "VARCHAR");
            QCOMPARE(v.asString().trimmed().toLower(), expected.toLower());
        }
        // the operator's rules count at once, and a fresh read shows the same
        TmyUserSecurityData again;
        // A second record is filled from the store so that usd stays exactly as the dialog left
        // it. The reopened dialog then proves the stored value, and sameRun proves that the dialog
        // also updated the record it was given.
        signIn(again, 1);
        TXiTongGuiZeCanShuFrm reopened(nullptr, again);
        QCOMPARE(get(reopened, field), shown);
        TXiTongGuiZeCanShuFrm sameRun(nullptr, usd);
        QCOMPARE(get(sameRun, field), shown);
    }

    void brackets_data()
    {
        // Each row tests two separate directions: zuo and you are looked up to give index, and
        // item is split into newZuo and newYou. The two halves need not belong together: in "one
        // side only", "(" without a partner gives index 0, while "<>" is split into "<" and ">".
        QTest::addColumn<QString>("zuo");
        QTest::addColumn<QString>("you");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("newZuo");
        QTest::addColumn<QString>("newYou");
        QTest::newRow("round") << "(" << ")" << 1 << "()" << "(" << ")";
        QTest::newRow("none") << "" << "" << 0 << "" << "" << "";
        QTest::newRow("dollars") << "$" << "$" << 9 << "$$" << "$" << "$";
        // A pair that is not on the list falls back to index 0, the entry without brackets, and an
        // item that is not a pair splits into two empty strings.
        QTest::newRow("not offered") << "«" << "»" << 0 << "x" << "" << "";
        QTest::newRow("one side only") << "(" << "" << 0 << "<>" << "<" << ">";
    }
    void brackets()
    {
        QFETCH(QString, zuo);
        QFETCH(QString, you);
        QFETCH(int, index);
        QFETCH(QString, item);
        QFETCH(QString, newZuo);
        QFETCH(QString, newYou);
        // Ten entries, so the valid indexes run from 0 to 9; the dollars row covers the last one.
        QCOMPARE(TXiTongGuiZeCanShu::KuoHaoXiang().size(), 10);
        QCOMPARE(TXiTongGuiZeCanShu::KuoHaoSuoYin(zuo, you), index);
        // Filled with a value no row expects, so that a split which leaves its outputs untouched
        // is caught even where empty strings are the right answer.
        QString l = "?", r = "?";
        TXiTongGuiZeCanShu::KuoHaoFenJie(item, l, r);
        QCOMPARE(l, newZuo);
        QCOMPARE(r, newYou);
        // The same pair goes through the dialog as well, to show that the combo box opens on the
        // index the lookup gives.
        usd.XiTongGuiZeCanShuRec.GLO_DAYIN_DANWEI_KUOHAO_ZUO = zuo;
        usd.XiTongGuiZeCanShuRec.GLO_DAYIN_DANWEI_KUOHAO_YOU = you;
        TXiTongGuiZeCanShuFrm frm(nullptr, usd);
        QCOMPARE(frm.ComboBox_KuoHao->currentIndex(), index);
    }

    void freshWorkstationHasPrintDialogsAnd3DOn()
    {
        // nothing of keys 30, 31, 33 in this workstation's settings
        usd.XiTongGuiZeCanShuRec.LOCAL_DAYIN_SHIFOUXIANSHIDAYINYULAN = false;
        usd.XiTongGuiZeCanShuRec.LOCAL_DAYIN_SHIFOUXIANSHIDAYINJIXUANZE = false;
        usd.XiTongGuiZeCanShuRec.LOCAL_ZHUJIEMIAN3DDAOHANG = false;
        // The three fields were just set to the opposite of what is expected, so the switches can
        // be on only if this read overwrote them.
        dm->DuXieGuiZeCanShuPeiZhi(testsupport::signedIn(1), true, usd.XiTongGuiZeCanShuRec);
        TXiTongGuiZeCanShuFrm frm(nullptr, usd);
        QVERIFY(frm.Switch_YuLan->isChecked());
        QVERIFY(frm.Switch_DaYinJi->isChecked());
        QVERIFY(frm.Switch_3D->isChecked());
        QCOMPARE(frm.ComboBox_ChuKuFangShi->currentText(), QStringLiteral("同步出库"));
    }

    void closingUntouchedStoresTheRulesAndKeepsTheInstitutionName()
    {
        dm->Execute("UPDATE G_AC01 SET JIGOUMINGCHENG = '东山社区卫生服务站'");
        // another workstation changed a limit after this operator signed in: closing stores
        // what this dialog showed
        dm->Execute("UPDATE G_AC01 SET TS_CHEXIAOPANDIAN = 9");
        TMessageBoxRecorder boxes;
        TXiTongGuiZeCanShuFrm frm(nullptr, usd);
        // usd was filled in init, before the name was changed in the table, so the new name can
        // appear here only if the dialog reads it when it opens.
        QCOMPARE(frm.Edit_JiGouMingCheng->text(), QStringLiteral("东山社区卫生服务站"));
        QVERIFY(frm.Edit_JiGouMingCheng->isReadOnly());
        QCOMPARE(frm.windowTitle(), QStringLiteral("业务规则及参数配置"));
        frm.show();
        QTest::keyClick(&frm, Qt::Key_Escape); // Esc leaves like 退出: no cancel
        QVERIFY(!frm.isVisible());
        QCOMPARE(boxes.count(), 0);
        // The 9 written above has to be gone, replaced by the limit from this operator's record.
        // This also proves that leaving with Esc stores the rules and does not merely hide the
        // window.
        QCOMPARE(rulesColumn("TS_CHEXIAOPANDIAN", "INTEGER").asInteger(), usd.XiTongGuiZeCanShuRec.GLO_TS_CHEXIAOPANDIAN);
        QCOMPARE(rulesColumn("JIGOUMINGCHENG", "VARCHAR").asString(), QStringLiteral("东山社区卫生服务站"));
    }

    void aFailedStoreKeepsTheDialogAndTheRulesInUse()
    {
        TMessageBoxRecorder boxes;
        // The dialog is built while the connection still works; the connection is cut afterwards,
        // so that the store on leaving is the step that fails.
        TXiTongGuiZeCanShuFrm frm(nullptr, usd);
        frm.ComboBox_QuanXianKongZhi->setCurrentIndex(1);
        frm.show();
        dm->Disconnect(); // the database is gone
        frm.Button_TuiChu->click();
        // No answer has been queued, so the recorder gives its default, No, and the dialog has to
        // stay open with the new choice still in its combo box.
        QVERIFY(frm.isVisible()); // No: back to the dialog, nothing lost
        QVERIFY(boxes.lastText().startsWith(QStringLiteral("业务规则存盘失败!")));
        QCOMPARE(frm.ComboBox_QuanXianKongZhi->currentIndex(), 1);
        // The record in use may change only after a successful store; otherwise the running
        // program would follow a rule the database does not hold.
        QVERIFY(!usd.XiTongGuiZeCanShuRec.GLO_QIYONGQUANXIANKONGZHI);
        boxes.queueConfirm(TzqkFunPack::mrYes); // Yes: give the changes up and close
        frm.Button_TuiChu->click();
        QVERIFY(!frm.isVisible());
        QVERIFY(!usd.XiTongGuiZeCanShuRec.GLO_QIYONGQUANXIANKONGZHI);
    }

    // ---- pictures ----

    void qrPictureByContent_data()
    {
        // The index, 0 to 3, picks the database column, the import button, the clear button and
        // the image label alike, so these four lists have to keep the same order.
        QTest::addColumn<int>("which");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message"); // empty: accepted
        QTest::newRow("png named .jpg") << 0 << "fuwu.jpg" << pictureBytes("PNG") << QString();
        QTest::newRow("jpg") << 1 << "weixin.jpg" << pictureBytes("JPG") << QString();
        QTest::newRow("jpg named .png") << 2 << "zhifubao.png" << pictureBytes("JPG") << QString();
        QTest::newRow("bmp named .jpg") << 3 << "qita.jpg" << pictureBytes("BMP") << kNotJpgPng;
        QTest::newRow("text named .png") << 0 << "note.png" << QByteArray("not a picture") << kNotJpgPng;
        // The length is given explicitly because the zero bytes in the middle would otherwise end
        // the string. The 20 bytes are 8 of PNG signature, 4 zeros, the 7 letters of "garbage" and
        // the closing zero. The start looks like a PNG, so the format check lets it through and
        // the later failure to load it gives a different message from kNotJpgPng.
        QTest::newRow("damaged png") << 1 << "broken.png" << QByteArray("\x89PNG\r\n\x1A\n\0\0\0\0garbage", 20)
                                     << QStringLiteral("保存选择的图片文件错误，可能是不支持的图片格式.\r\n");
    }
    void qrPictureByContent()
    {
        QFETCH(int, which);
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        const char *const column = TXiTongGuiZeCanShu::ErWeiMaZiDuan()[which];
        const QString path = writeFile(name, bytes);
        QVERIFY(!path.isEmpty());
        QString title;
        // Stands in for the file dialog: it notes the title it was called with and answers with
        // the prepared path at once.
        TXiTongGuiZeCanShuFrm::FileChooser() = [&](QWidget *, const QString &t) {
            title = t;
            return path;
        };
        TMessageBoxRecorder boxes;
        TXiTongGuiZeCanShuFrm frm(nullptr, usd);
        frm.Button_DaoRu[which]->click();
        QCOMPARE(title, QStringLiteral("选择一张图片(Jpg,PNG格式)"));
        QByteArray stored;
        // The column is read while the dialog is still open, which shows that a picture is stored
        // at the moment of import and does not wait for the dialog to be left. The call returns
        // false when the column is NULL.
        const bool has = dm->BLOB_DuShuJu(QStringLiteral("SELECT %1 FROM G_AC01_A1").arg(QLatin1String(column)), stored);
        if (message.isEmpty()) {
            QCOMPARE(boxes.count(), 0);
            QVERIFY(has);
            QCOMPARE(stored, bytes); // the file's bytes, unchanged
            // Both the picture held by the dialog and the label that shows it have to be filled.
            QVERIFY(!frm.ErWeiMaTuPian(which).isNull());
            QVERIFY(!frm.Image_ErWeiMa[which]->pixmap().isNull());
            // shown again on the next opening
            TXiTongGuiZeCanShuFrm again(nullptr, usd);
            QVERIFY(!again.ErWeiMaTuPian(which).isNull());
            // clearing stores NULL
            again.Button_QingChu[which]->click();
            QVERIFY(again.ErWeiMaTuPian(which).isNull());
            QVERIFY(!dm->BLOB_DuShuJu(QStringLiteral("SELECT %1 FROM G_AC01_A1").arg(QLatin1String(column)), stored));
            // Counting the row where the column is NULL shows that the row itself survived: a
            // deleted row would give 0, and an empty but non-NULL value would too.
            QCOMPARE(dm->DBExecProc_LookupSingleton(
                         QStringLiteral("SELECT COUNT(*) FROM G_AC01_A1 WHERE %1 IS NULL").arg(QLatin1String(column)),
                         "INTEGER")
                         .asInteger(),
                     1);
        } else {
            QCOMPARE(boxes.count(), 1);
            QCOMPARE(boxes.lastKind(), TMessageBoxKind::Error);
            // Only the beginning is compared, since the message for a damaged file ends in a line
            // break after which details may follow.
            QVERIFY2(boxes.lastText().startsWith(message), qPrintable(boxes.lastText()));
            QVERIFY(!has);
            QVERIFY(frm.ErWeiMaTuPian(which).isNull());
        }
    }

    void cancelledPictureChoiceChangesNothing()
    {
        const QString png = writeFile("a.png", pictureBytes("PNG"));
        TXiTongGuiZeCanShuFrm::FileChooser() = [&](QWidget *, const QString &) { return png; };
        TMessageBoxRecorder boxes;
        TXiTongGuiZeCanShuFrm frm(nullptr, usd);
        frm.Button_FuWuErWeiMaClick();
        // An empty path is how the chooser reports a cancel. Here it keeps the picture imported
        // just before, unlike the background picture, where a cancel removes the choice.
        TXiTongGuiZeCanShuFrm::FileChooser() = [](QWidget *, const QString &) { return QString(); };
        frm.Button_FuWuErWeiMaClick();
        QVERIFY(!frm.ErWeiMaTuPian(0).isNull());
        QByteArray stored;
        QVERIFY(dm->BLOB_DuShuJu("SELECT FUWUERWEIMA FROM G_AC01_A1", stored));
        QCOMPARE(boxes.count(), 0);
    }

    void backgroundPicture()
    {
        const QString png = writeFile("bg.jpg", pictureBytes("PNG"));
        const QString bmp = writeFile("bg2.jpg", pictureBytes("BMP"));
        // Captured by reference, so assigning a new path changes what the next click on the button
        // receives.
        QString answer = png;
        TXiTongGuiZeCanShuFrm::FileChooser() = [&](QWidget *, const QString &) { return answer; };
        TMessageBoxRecorder boxes;
        TXiTongGuiZeCanShuFrm frm(nullptr, usd);
        frm.CornerButton11->click();
        QCOMPARE(frm.Edit_BeiJingTuPian->text(), png);
        answer = bmp; // refused: the chosen picture stays
        frm.CornerButton11->click();
        QCOMPARE(boxes.lastText(), kNotJpgPng);
        QCOMPARE(frm.Edit_BeiJingTuPian->text(), png);
        // The path sits in the edit field until the dialog is left; closing writes it both to
        // local key 10 and to the record in use.
        close(frm);
        QCOMPARE(ini->ReadParamEntryString(10).asString(), png);
        QCOMPARE(usd.XiTongGuiZeCanShuRec.LOCAL_BEIJINGTUPIANLUJING, png);
        // cancelling the choice means no background picture
        TXiTongGuiZeCanShuFrm again(nullptr, usd);
        QCOMPARE(again.Edit_BeiJingTuPian->text(), png);
        answer.clear();
        again.CornerButton11Click();
        QVERIFY(again.Edit_BeiJingTuPian->text().isEmpty());
        close(again);
        QVERIFY(ini->ReadParamEntryString(10).asString().isEmpty());
    }

    // ---- membership types ----

    void membershipList()
    {
        // a member of 金卡 whose record is sealed is not counted
        dm->Execute("INSERT INTO G_JCXXB (AAC001, AAC003, ISLOCKED) VALUES (501, '张三', FALSE)");
        // Both people hold type 03, but this record is locked, so the member count expected
        // further down is 1 and not 2.
        dm->Execute("INSERT INTO G_JCXXB (AAC001, AAC003, ISLOCKED) VALUES (502, '李四', TRUE)");
        dm->Execute("INSERT INTO G_JCXXB_A3 (AAC001, HUIYUANLEIXINGHAO) VALUES (501, '03')");
        dm->Execute("INSERT INTO G_JCXXB_A3 (AAC001, HUIYUANLEIXINGHAO) VALUES (502, '03')");
        TXiTongGuiZeCanShuFrm frm(nullptr, usd);
        QTableWidget *g = frm.StringGrid_HuiYuan;
        QCOMPARE(g->rowCount(), 10);
        QCOMPARE(g->horizontalHeaderItem(3)->text(), QStringLiteral("会员价比例"));
        QCOMPARE(g->item(0, 0)->text(), QStringLiteral("01"));
        QCOMPARE(g->item(2, 2)->text(), QStringLiteral("金卡会员"));
        // The leading blanks belong to the expected text: the ratio is padded to a fixed width and
        // compared exactly.
        QCOMPARE(g->item(2, 3)->text(), QStringLiteral("   90.00 %"));
        QCOMPARE(g->item(2, 4)->text(), QStringLiteral("1"));
        QCOMPARE(g->item(2, 1)->checkState(), Qt::Checked);
        QCOMPARE(g->item(3, 1)->checkState(), Qt::Unchecked);
    }

    void membershipChanges()
    {
        TMessageBoxRecorder boxes;
        TXiTongGuiZeCanShuFrm frm(nullptr, usd);
        // Asks the database afresh on each call, so it reports the stored flag and not the state
        // of the grid.
        auto flag = [&] {
            return dm->DBExecProc_LookupSingleton("SELECT SHIYONGBIAOZHI FROM G_JCXXB_A3C1 WHERE HUIYUANLEIXINGHAO = '04'",
                                                  "BOOLEAN")
                .asBoolean();
        };
        // The buttons act on the current row of the grid, so the type has to be located before any
        // of them is clicked.
        QVERIFY(frm.LocateHuiYuanLeiXing("04"));
        // Yes and No are both real answers to this question: Yes puts the type into use and No
        // takes it out of use. The answer is queued before the click because the box is answered
        // while the click is being handled.
        boxes.queueConfirm(TzqkFunPack::mrYes);
        frm.Button8->click();
        QVERIFY(boxes.lastText().contains(QStringLiteral("<会员类型04>")));
        QVERIFY(flag());
        QCOMPARE(frm.StringGrid_HuiYuan->currentRow(), 3); // back on the same type
        frm.Button8->click();                               // No (the default) closes it
        QVERIFY(!flag());

        // The blanks around the name have to be removed before it is stored; the grid is expected
        // to show it without them.
        boxes.queueInput(TzqkFunPack::mrOk, TValue(QStringLiteral("  钻石会员 ")));
        frm.Button9->click();
        QCOMPARE(boxes.inputs.last().prompt, QStringLiteral("输入这个类型的会员显示名称，各类会员名不能重复"));
        QCOMPARE(boxes.inputs.last().inivalue.asString(), QStringLiteral("会员类型04"));
        QCOMPARE(frm.StringGrid_HuiYuan->item(3, 2)->text(), QStringLiteral("钻石会员"));
        boxes.queueInput(TzqkFunPack::mrOk, TValue(QStringLiteral("   "))); // blank keeps the name
        frm.Button9->click();
        // With no input left in the queue the box counts as cancelled, and the name stays as it
        // was.
        frm.Button9->click(); // cancelled
        QCOMPARE(frm.StringGrid_HuiYuan->item(3, 2)->text(), QStringLiteral("钻石会员"));
        // The two boxes are the two confirmations from Button8; the three name prompts are kept
        // separately in inputs and do not add to this count.
        QCOMPARE(boxes.count(), 2);
    }

    void membershipRatio_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        // Both limits belong to the permitted range: 0.01 and 500 are accepted, while 0 and 500.01
        // lie just outside it and are refused.
        QTest::newRow("0.01") << "0.01" << true;
        QTest::newRow("500") << "500" << true;
        QTest::newRow("85.5") << "85.5" << true;
        QTest::newRow("0") << "0" << false;
        QTest::newRow("500.01") << "500.01" << false;
        QTest::newRow("negative") << "-5" << false;
    }
    void membershipRatio()
    {
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        TMessageBoxRecorder boxes;
        TXiTongGuiZeCanShuFrm frm(nullptr, usd);
        QVERIFY(frm.LocateHuiYuanLeiXing("02"));
        // Parsed from text into a Decimal, so 500.01 and 0.01 are exact; a binary fraction could
        // land on the wrong side of a limit or fail the equality check below.
        boxes.queueInput(TzqkFunPack::mrOk, TValue(*Decimal::parse(typed)));
        frm.Button10->click();
        QCOMPARE(boxes.inputs.last().prompt, QStringLiteral("输入<银卡会员>类型的会员收费执行原价比例(0.01-500)之间"));
        const Decimal stored =
            dm->DBExecProc_LookupSingleton("SELECT SHOUFEIBILI FROM G_JCXXB_A3C1 WHERE HUIYUANLEIXINGHAO = '02'", "DECIMAL")
                .asDecimal();
        if (accepted) {
            QCOMPARE(boxes.count(), 0);
            QCOMPARE(stored, *Decimal::parse(typed));
        } else {
            // A refused ratio has to leave the previous one, 95, in the table.
            QCOMPARE(boxes.lastText(), kBadRatio);
            QCOMPARE(stored, Decimal::fromInt(95));
        }
        // the operation keeps the same bounds for any caller
        QCOMPARE(dm->HuiYuanGuiZe_XiuGai(testsupport::signedIn(1), "05", TValue(), TValue(), TValue(*Decimal::parse(typed))), accepted);
        if (!accepted)
            QCOMPARE(dm->LastErrorText(), kBadRatio);
        // A name of blanks is refused here, whereas the dialog quietly keeps the old name when
        // such a text is typed.
        QVERIFY(!dm->HuiYuanGuiZe_XiuGai(testsupport::signedIn(1), "05", TValue(), TValue(QStringLiteral("  ")), TValue()));
    }

    // ---- stock clearing ----

    void stockClearing_data()
    {
        // asked says whether the code box may appear at all, and cleared whether the stock is gone
        // afterwards. Together they fix the order of the checks: a missing right or an open bill
        // has to stop the clearing before any code is requested.
        QTest::addColumn<bool>("right");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("billOpen");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("cleared");
        const QString noRight = QStringLiteral("你没有执行 < 库存数据清空 > 的授权,请联系管理员获取该操作权限");
        QTest::newRow("code typed") << true << int(CodeTyper::Correct) << false << "操作成功!" << true << true;
        QTest::newRow("code with blanks") << true << int(CodeTyper::WithBlanks) << false << "操作成功!" << true << true;
        QTest::newRow("another number") << true << int(CodeTyper::Wrong) << false << kMismatch << true << false;
        QTest::newRow("cancelled") << true << int(CodeTyper::Cancel) << false << QString() << true << false;
        QTest::newRow("no right") << false << int(CodeTyper::Correct) << false << noRight << false << false;
        QTest::newRow("bill not yet issued") << true << int(CodeTyper::Correct) << true
                                             << "尚有 1 张\"仅收费不出库\"的收费单未发药出库,不能清空库存数据." << false
                                             << false;
    }
    void stockClearing()
    {
        QFETCH(bool, right);
        QFETCH(int, mode);
        QFETCH(bool, billOpen);
        QFETCH(QString, message);
        QFETCH(bool, asked);
        QFETCH(bool, cleared);
        stockedDrug();
        if (billOpen)
            openBill();
        // Rights control is switched on in the record so that the flag given for right 10061 in
        // the next line decides the outcome. That entry has to win over the one signIn loaded for
        // the administrator.
        usd.XiTongGuiZeCanShuRec.GLO_QIYONGQUANXIANKONGZHI = true;
        usd.AppendRightItem(10061, {10061, QStringLiteral("库存数据清空"), right});
        CodeTyper boxes;
        boxes.mode = CodeTyper::Mode(mode);
        TXiTongGuiZeCanShuFrm frm(nullptr, usd);
        frm.Button12->click();
        QCOMPARE(boxes.queries.size(), asked ? 1 : 0);
        if (asked) {
            QCOMPARE(boxes.queries[0].caption, QStringLiteral("为避免误操作，请输入随机确认码以确认清空操作"));
            const QRegularExpressionMatch m =
                QRegularExpression(QStringLiteral("^输入 (\\d+) 以确认清空操作$")).match(boxes.queries[0].prompts.value(0));
            QVERIFY(m.hasMatch());
            // The code has three digits and does not exceed 998, so adding 1 in CodeTyper still
            // gives a different three-digit number.
            QVERIFY(m.captured(1).toInt() >= 100 && m.captured(1).toInt() <= 998);
            // One field, and it is empty: the code must not be filled in beforehand, or confirming
            // would need no typing.
            QCOMPARE(boxes.queries[0].values, QStringList{QString()});
        }
        if (message.isEmpty())
            QCOMPARE(boxes.count(), 0);
        else
            QVERIFY2(boxes.lastText().startsWith(message), qPrintable(boxes.lastText()));
        // Receipt lines, receipt headers and the stock figure have to change together or not at
        // all; a partial clearing would fail one of these three checks.
        QCOMPARE(rows("G_KC_R2"), cleared ? 0 : 1);
        QCOMPARE(rows("G_KC_R1"), cleared ? 0 : 1);
        QCOMPARE(dm->DBExecProc_LookupSingleton("SELECT KCSL FROM G_3MMX WHERE MLSN = 900", "INTEGER").asInteger(),
                 cleared ? 0 : 10);
        QCOMPARE(rows("G_3MMX"), 1); // the catalogue stays
    }

    void clearingOperationGuardsItself()
    {
        stockedDrug();
        // A copy, so that the withdrawn right does not affect usd, which is needed below as the
        // caller who holds it.
        TmyUserSecurityData clerk = usd;
        clerk.XiTongGuiZeCanShuRec.GLO_QIYONGQUANXIANKONGZHI = true;
        clerk.AppendRightItem(10061, {10061, QStringLiteral("库存数据清空"), false});
        QVERIFY(!dm->YaoCaiKuCun_QingKong(clerk));
        QCOMPARE(dm->LastErrorText(), QStringLiteral("你没有执行 < 库存数据清空 > 的授权,请联系管理员获取该操作权限"));
        openBill();
        // usd has the right, so this refusal comes from the open bill alone.
        QVERIFY(!dm->YaoCaiKuCun_QingKong(usd));
        QVERIFY(dm->LastErrorText().startsWith(QStringLiteral("尚有 1 张")));
        QCOMPARE(rows("G_KC_R2"), 1);
        // a bill whose goods were issued is finished, and a charged-only bill of services owes no stock
        dm->Execute("UPDATE G_AE23_A1 SET YAOPINCAILIAOCHUKU = '同步出库'");
        dm->Execute("INSERT INTO G_3MMX (MLSN, LB_3MDLB, MC, GG, DW, KCSL, DJ_JJ, DJ_SJ) "
                    "VALUES (901, '诊疗', '针灸', '', '次', 0, 0, 10)");
        dm->Execute("INSERT INTO G_AE23_A1 (SHOUFEIDANJUHAO, SHOUFEIYUANSN, YAOPINCAILIAOCHUKU) VALUES (710, 1, '仅收费不出库')");
        dm->Execute("INSERT INTO G_AE23_A2 (MINGXIJILUSN, SHOUFEIDANJUHAO, MLSN, MC, SL) VALUES (711, 710, 901, '针灸', 1)");
        // Bill 710 is charged without issue, but its one line is item 901 of the kind 诊疗, not a
        // drug, so it must not appear among the unfinished bills.
        QVERIFY(dm->YaoCaiKuCun_WeiWanChengDanJu().isEmpty());
        QVERIFY(dm->YaoCaiKuCun_QingKong(usd));
        QCOMPARE(rows("G_KC_R2"), 0);
    }

    // ---- rights control ----

    void rightsControlLocksOutTheStaffWindow()
    {
        const qint64 nurse = addOperator(QStringLiteral("王护士"));
        TMessageBoxRecorder boxes;
        // the administrator switches rights control on in the dialog opened from its action
        qint64 signInAs = 1;
        // Replaces the modal login. signInAs is captured by reference, so the same runner signs in
        // the administrator for the first main window and the nurse for the second.
        TMainFrm::LoginRunner() = [&signInAs](TLoginFrm &dlg) {
            dlg.ChooseOperator(signInAs);
            dlg.Button_LoginClick();
            return dlg.result();
        };
        UserSecurityData() = TmyUserSecurityData();
        bool rulesOpened = false;
        int staffOpened = 0;
        QTimer closer; // the windows are modal: they are handled from the event loop they run
        // Triggering an action does not return until its modal window closes, so the test cannot
        // operate that window from the lines that follow. The timer fires inside the window's own
        // event loop and does it there. When no modal window is open, both casts give null and
        // nothing happens.
        connect(&closer, &QTimer::timeout, this, [&] {
            QWidget *w = QApplication::activeModalWidget();
            if (auto *rules = qobject_cast<TXiTongGuiZeCanShuFrm *>(w)) {
                rulesOpened = true;
                rules->ComboBox_QuanXianKongZhi->setCurrentIndex(1);
                rules->Button_TuiChu->click();
            } else if (auto *staff = qobject_cast<TUserManageFrm *>(w)) {
                ++staffOpened;
                staff->close();
            }
        });
        // Has to run before the first action is triggered; started later, nothing would close the
        // modal window and the test would hang.
        closer.start(20);
        {
            TMainFrm main(UserSecurityData());
            QVERIFY(main.IsSignedIn());
            main.Action("Action_XiTongGuiZeCanShu")->trigger();
            QVERIFY(rulesOpened);
            // Checked while the same main window is still open: the new rule applies to the
            // current session without another sign-in, and it is in the database too.
            QVERIFY(UserSecurityData().XiTongGuiZeCanShuRec.GLO_QIYONGQUANXIANKONGZHI);
            QVERIFY(rulesColumn("QIYONGQUANXIANKONGZHI", "BOOLEAN").asBoolean());
            // the administrator holds the right and still gets in
            main.Action("Action_YuanGongJiShouQuanGuanHu")->trigger();
            QCOMPARE(staffOpened, 1);
        }
        // the nurse, never granted 10020, is refused the staff window
        signInAs = nurse;
        // Empties the shared record, so that the second main window has to sign the nurse in and
        // cannot go on with the administrator's identity.
        UserSecurityData() = TmyUserSecurityData();
        dm->Connect(db->params()); // the main window lets the connection go when it ends
        {
            TMainFrm main(UserSecurityData());
            QVERIFY(main.IsSignedIn());
            QCOMPARE(UserSecurityData().UserSN, nurse);
            // Drops earlier messages, so that lastText below can come only from the actions
            // triggered next.
            boxes.clear();
            main.Action("Action_YuanGongJiShouQuanGuanHu")->trigger();
            // Still 1 from the administrator's visit: the window was not opened for the nurse, not
            // even briefly.
            QCOMPARE(staffOpened, 1);
            QCOMPARE(boxes.lastText(), QStringLiteral("你没有执行 < 操作员及授权管护 > 的授权,请联系管理员获取该操作权限"));
            main.Action("Action_XiTongGuiZeCanShu")->trigger();
            QCOMPARE(boxes.lastText(), QStringLiteral("你没有执行 < 业务规则及参数配置 > 的授权,请联系管理员获取该操作权限"));
            // nor can she change rights through the operation itself: not even her own
            QVERIFY(!dm->QuanXian_BianGeng(UserSecurityData(), nurse, 10020, true));
            QVERIFY(!dm->QuanXian_BianGeng(UserSecurityData(), 1, 10060, false));
            QCOMPARE(dm->LastErrorText(), QStringLiteral("你没有执行 < 操作员及授权管护 > 的授权,请联系管理员获取该操作权限"));
            // The refused call has to leave the administrator's right in place, so the table is
            // read as well as the return value.
            QVERIFY(dm->DBExecProc_LookupSingleton(
                          "SELECT SHIFOUSHOUQUAN FROM G_AC03_A2 WHERE USERSN = 1 AND QUANXIANSN = 10060", "BOOLEAN")
                        .asBoolean());
            QVERIFY(!dm->DBExecProc_LookupSingleton(
                           "SELECT SHIFOUSHOUQUAN FROM G_AC03_A2 WHERE USERSN = :U AND QUANXIANSN = 10020", "BOOLEAN",
                           {{"U", nurse}})
                         .asBoolean());
        }
        closer.stop();
        dm->Connect(db->params());
        // the administrator still can
        TmyUserSecurityData admin;
        // A fresh record is needed, because usd was filled before rights control was switched on.
        signIn(admin, 1);
        QVERIFY(dm->QuanXian_BianGeng(admin, nurse, 10020, true));
        // Leaves no signed-in operator behind in the shared record.
        UserSecurityData() = TmyUserSecurityData();
    }

private:
    // Puts a value into the control that belongs to a field key. The keys have to match those in
    // get and in the rows of fieldRoundTrip_data; a new row needs a branch in both functions. An
    // unknown key fails the test here.
    static void set(TXiTongGuiZeCanShuFrm &f, const QString &field, const QString &v)
    {
        auto box = [&](QCheckBox *b) { b->setChecked(v == "1"); };
        // Types the number as a user would. The box is cleared first, since the keys would
        // otherwise be added to the old text, and interpretText commits the text without the focus
        // having to leave.
        auto num = [&](TZhengShuKuang *n) {
            n->clear();
            QTest::keyClicks(n, v);
            n->interpretText();
            // A spin box can refuse keys that lead out of its range, so typing alone may leave a
            // shortened number. Setting the value directly makes the box apply its limit: 400
            // against a maximum of 365 takes this branch and ends at 365, while 7.8 lies inside
            // the range and stays as typed.
            if (v.toDouble() > n->maximum() || v.toDouble() < n->minimum())
                n->setValue(v.toDouble()); // what the box does with a value out of its range
        };
        if (field == "QuanXian")
            f.ComboBox_QuanXianKongZhi->setCurrentIndex(v.toInt());
        else if (field == "DiZhi")
            f.Edit_JiGouDiZhi->setText(v);
        else if (field == "DianHua")
            f.Edit_JiGouDianHua->setText(v);
        else if (field == "XinYong")
            f.Edit_JiGouXinYongDaiMa->setText(v);
        else if (field == "XuKe")
            f.Edit_JiGouZhiYeXuKeZheng->setText(v);
        else if (field == "ShouFeiDan")
            num(f.NumberBox_ShouFeiDan);
        else if (field == "ChuKuDan")
            num(f.NumberBox_ChuKuDan);
        else if (field == "RuKuDan")
            num(f.NumberBox_RuKuDan);
        else if (field == "PanDian")
            num(f.NumberBox_PanDian);
        else if (field == "MenZhenRiZhi")
            num(f.NumberBox_MenZhenRiZhi);
        else if (field == "HangShu")
            num(f.NumberBox_CaoYaoHangShu);
        else if (field == "DuiQi")
            num(f.NumberBox_CaoYaoDuiQi);
        else if (field == "CaoYaoBaiFang")
            box(f.Switch_CaoYaoBaiFang);
        else if (field == "DanYaoBaiFang")
            box(f.Switch_DanYaoBaiFang);
        else if (field == "JieWei")
            box(f.Switch_JieWeiKongBai);
        else if (field == "BieMing")
            box(f.Switch_BieMing);
        else if (field == "XinPaiBan")
            box(f.Switch_XinPaiBan);
        else if (field == "KuoHao")
            f.ComboBox_KuoHao->setCurrentIndex(f.ComboBox_KuoHao->findText(v));
        else if (field == "YuLan")
            box(f.Switch_YuLan);
        else if (field == "DaYinJi")
            box(f.Switch_DaYinJi);
        else if (field == "3D")
            box(f.Switch_3D);
        else if (field == "ChuKu")
            f.ComboBox_ChuKuFangShi->setCurrentText(v);
        else
            QFAIL(qPrintable(field));
    }
    // The counterpart of set: turns the state of a control into the text form used in the shown
    // column, with "1" and "0" for switches and the index for ComboBox_QuanXianKongZhi.
    static QString get(TXiTongGuiZeCanShuFrm &f, const QString &field)
    {
        auto box = [](QCheckBox *b) { return QString(b->isChecked() ? "1" : "0"); };
        auto num = [](TZhengShuKuang *n) { return QString::number(n->ZhengShu()); };
        if (field == "QuanXian")
            return QString::number(f.ComboBox_QuanXianKongZhi->currentIndex());
        if (field == "DiZhi")
            return f.Edit_JiGouDiZhi->text();
        if (field == "DianHua")
            return f.Edit_JiGouDianHua->text();
        if (field == "XinYong")
            return f.Edit_JiGouXinYongDaiMa->text();
        if (field == "XuKe")
            return f.Edit_JiGouZhiYeXuKeZheng->text();
        if (field == "ShouFeiDan")
            return num(f.NumberBox_ShouFeiDan);
        if (field == "ChuKuDan")
            return num(f.NumberBox_ChuKuDan);
        if (field == "RuKuDan")
            return num(f.NumberBox_RuKuDan);
        if (field == "PanDian")
            return num(f.NumberBox_PanDian);
        if (field == "MenZhenRiZhi")
            return num(f.NumberBox_MenZhenRiZhi);
        if (field == "HangShu")
            return num(f.NumberBox_CaoYaoHangShu);
        if (field == "DuiQi")
            return num(f.NumberBox_CaoYaoDuiQi);
        if (field == "CaoYaoBaiFang")
            return box(f.Switch_CaoYaoBaiFang);
        if (field == "DanYaoBaiFang")
            return box(f.Switch_DanYaoBaiFang);
        if (field == "JieWei")
            return box(f.Switch_JieWeiKongBai);
        if (field == "BieMing")
            return box(f.Switch_BieMing);
        if (field == "XinPaiBan")
            return box(f.Switch_XinPaiBan);
        if (field == "KuoHao")
            return f.ComboBox_KuoHao->currentText();
        if (field == "YuLan")
            return box(f.Switch_YuLan);
        if (field == "DaYinJi")
            return box(f.Switch_DaYinJi);
        if (field == "3D")
            return box(f.Switch_3D);
        if (field == "ChuKu")
            return f.ComboBox_ChuKuFangShi->currentText();
        // An unknown key gives a text that no row expects, so the comparison in the caller fails.
        return QStringLiteral("?");
    }
};

// Creates the QApplication that the widgets need and runs the private slots. The moc file has to
// be included below because the class with Q_OBJECT is defined in this .cpp and not in a header.
QTEST_MAIN(TestRulesDialog)
#include "tst_rules_dialog.moc"
