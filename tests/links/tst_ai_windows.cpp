// The AI chat window, the question builders and the settings dialog, against a fresh clinic
// database and the fake AI service.
#include "app/UModuleWindows.h"
#include "clinic/UFrame_MenZhenRiZhi.h"
#include "clinic/UFrame_YiZhu.h"
#include "clinic/UFrame_MenZhenRiZhi_ShuXie.h"
#include "clinic/UMenZhenRiZhiShuXieGuiZe.h"
#include "core/UMessageBoxRecorder.h"
#include "core/UmyUserSecurityData.h"
#include "data/UMainDataModule.h"
#include "links/URenGongZhiNengDefine.h"
#include "links/URenGongZhiNengHuiHuaFrm.h"
#include "links/URenGongZhiNengJieKouSheZhi.h"
#include "tests/support/AppFixture.h"
#include "tests/support/FakeAIService.h"
#include "data/UMainDataModule_Records_Clinical.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QMenu>
#include <QtTest>

#include <mutex>

using testsupport::FakeAIService;

namespace {

// Each call builds a fresh record with the same identifying values. The privacy tests look for
// these exact literals in outgoing requests, so a value changed here must also change in their
// lists and texts. The id 7 matches the patient rows that the list tests insert themselves.
TPatientData patient()
{
    TPatientData pd;
    pd.aac001 = TValue(qint64(7));
    pd.aac003 = TValue(QStringLiteral("王小明"));
    pd.aac002 = TValue(QStringLiteral("430105198001011234"));
    pd.lxdh = TValue(QStringLiteral("13800138000"));
    pd.card_sbk = TValue(QStringLiteral("SB778899"));
    pd.xb = TValue(QStringLiteral("男"));
    // Three days past the fortieth birthday, whatever day the tests run, so the age in years
    // cannot tip over on the birthday itself.
    pd.csrq = TValue(QDateTime(QDate::currentDate().addYears(-40).addDays(-3), QTime(0, 0)));
    return pd;
}

// Copies the shared list under its lock, because worker threads use it too. The caller may read
// the copy after the lock is released. Do not call this on a thread that already holds the lock:
// the mutex is not recursive and the call would hang, which is why refusals() reads the list
// directly while it holds it.
QList<_AI_Chat_Item> items()
{
    QMutexLocker l(&g_AI_Chat_List.Lock);
    return g_AI_Chat_List.Items;
}

} // namespace

// The user and the fake service are rebuilt around every test, but the chat window and the chat
// list are reached through static functions and a global. They would outlive a test, so cleanup()
// has to empty both or the next test would see old records.
class TestAIWindows : public QObject, testsupport::AppFixture {
    Q_OBJECT
    TmyUserSecurityData m_usd;
    // Workers talk to this service, so it may be destroyed only after they have finished;
    // cleanup() waits for them first.
    std::unique_ptr<FakeAIService> m_ai;

    // QVERIFY2 returns from this helper only. If switching fails, the failure is recorded, but the
    // calling test runs on with the assistant still off. It also needs right 13010 in m_usd, which
    // init() grants.
    void switchOn(bool on) { QVERIFY2(dm->RenGongZhiNeng_SheZhiQiYong(m_usd, on), qPrintable(dm->LastErrorText())); }
    // Stores address, key and model for the general provider and makes it the default through key
    // 600. Call it before openChat(), because a new window takes its selected provider from that
    // key.
    void useGeneralProvider(const QString &path)
    {
        ini->WriteParamEntryString(670, m_ai->url(path));
        ini->WriteParamEntryString(671, QStringLiteral("sk-窗口-密钥"));
        ini->WriteParamEntryString(672, QStringLiteral("m-win"));
        ini->WriteParamEntryString(600, QStringLiteral("TongYong"));
    }
    // An empty question opens the window without sending anything, so the result of the send is
    // ignored here. The returned pointer is not owned by the test; cleanup() deletes the window.
    // It would be null if m_usd lacked right 13020.
    TRenGongZhiNengHuiHuaFrm *openChat()
    {
        TRenGongZhiNengHuiHuaFrm::FaSongXiaoXi(m_usd, QString(), QString());
        return TRenGongZhiNengHuiHuaFrm::Current();
    }

private slots:
    // QtTest runs this before each test function and again before each data row, so no test can
    // rely on settings or rights left by another.
    void init()
    {
        openApp();
        m_usd = TmyUserSecurityData();
        m_usd.UserSN = 1;
        // Set together with the two rights below, so that a test can copy m_usd, remove one right
        // and expect a refusal.
        m_usd.XiTongGuiZeCanShuRec.GLO_QIYONGQUANXIANKONGZHI = true;
        m_usd.AppendRightItem(13010, {13010, QStringLiteral("人工智能服务接口设置"), true});
        m_usd.AppendRightItem(13020, {13020, QStringLiteral("调用人工智能(AI)助手会话"), true});
        m_ai = std::make_unique<FakeAIService>();
        m_ai->trust(*ini);
        // The echo answers with the question it received, marked by a prefix. A test can therefore
        // tell from the shown answer which text reached the service.
        m_ai->setHandler(QStringLiteral("/chat"), FakeAIService::echo());
    }
    // The order matters: wait for the workers, then drop the window, the list, the service and at
    // last the application. A worker still running would otherwise use a list or service that is
    // being torn down. If the wait times out, QVERIFY leaves this function and the remaining steps
    // are skipped.
    void cleanup()
    {
        QVERIFY(TRenGongZhiNeng_FuZhuQi::DengDaiXianChengJieShu(10000));
        // Not every test opens a window, so null is normal here. After the delete Current() has to
        // be null again; rightAndEmptyText() depends on that at its start.
        if (TRenGongZhiNengHuiHuaFrm *w = TRenGongZhiNengHuiHuaFrm::Current())
            delete w;
        {
            QMutexLocker l(&g_AI_Chat_List.Lock);
            g_AI_Chat_List.Items.clear();
        }
        m_ai.reset();
        closeApp();
    }

    // Registration has to come first, since the factories are then looked up by action name. The
    // two factories differ in ownership: the settings one hands its dialog to the caller, while
    // the chat one returns null and shows a window that it keeps track of itself.
    void openedFromTheirActions()
    {
        RegisterAllModuleWindows();
        const TWindowFactory settings = ModuleWindowFactory(QStringLiteral("Action_RenGongZhiNengSheZhi"));
        QVERIFY(settings);
        std::unique_ptr<QWidget> dlg(settings(nullptr, m_usd));
        QVERIFY(qobject_cast<TRenGongZhiNengJieKouSheZhi *>(dlg.get()));
        const TWindowFactory chat = ModuleWindowFactory(QStringLiteral("Action_DiaoYongRenGongZhiNengHuiHua"));
        QVERIFY(chat);
        QCOMPARE(chat(nullptr, m_usd), nullptr); // the chat window keeps its one instance itself
        TRenGongZhiNengHuiHuaFrm *w = TRenGongZhiNengHuiHuaFrm::Current();
        QVERIFY(w && w->isVisible());
        QCOMPARE(w->windowTitle(), QStringLiteral("人工智能(AI)助手对话"));
        // A second call must bring back the same window, not build another one, so the pointer is
        // compared with the first.
        chat(nullptr, m_usd);
        QCOMPARE(TRenGongZhiNengHuiHuaFrm::Current(), w);
    }

    // The provider is fully configured before asking, so the switch being off is the one reason
    // left for the refusal.
    void offInANewClinic()
    {
        QVERIFY(!TRenGongZhiNengHuiHuaFrm::ShiFouQiYong());
        useGeneralProvider(QStringLiteral("/chat"));
        QVERIFY(!TRenGongZhiNengHuiHuaFrm::TiWen_MenZhenRiZhi(m_usd, patient(), false, QStringLiteral("请问这个病情如何?"),
                                                               QStringLiteral("头痛"), QString(), QString(), QString(),
                                                               QString(), QStringLiteral("感冒")));
        TRenGongZhiNengHuiHuaFrm *w = TRenGongZhiNengHuiHuaFrm::Current();
        QVERIFY(w); // the window opens and says why nothing was sent
        QCOMPARE(w->Label_ZhuangTai->text(), TRenGongZhiNengHuiHuaFrm::WeiQiYongShuoMing());
        // The same refusal by hand: the typed text stays in the box, so the user can send it again
        // once the assistant is switched on.
        w->Memo_FaSong->setPlainText(QStringLiteral("手工提问"));
        QTest::mouseClick(w->Button_FaSong, Qt::LeftButton);
        QCOMPARE(w->Memo_FaSong->toPlainText(), QStringLiteral("手工提问"));
        QCOMPARE(w->Label_ZhuangTai->text(), TRenGongZhiNengHuiHuaFrm::WeiQiYongShuoMing());
        // Waiting first makes the two checks below meaningful: a worker started by mistake would
        // have had time to add a record or open a connection.
        QVERIFY(TRenGongZhiNeng_FuZhuQi::DengDaiXianChengJieShu(5000));
        QVERIFY(items().isEmpty());
        QCOMPARE(m_ai->connectionCount(), 0);

        // switching needs right 13010
        TmyUserSecurityData other = m_usd;
        // The right is taken from a copy, so m_usd keeps it. The call must fail and also leave the
        // switch as it was.
        other.RightsList.remove(13010);
        QVERIFY(!dm->RenGongZhiNeng_SheZhiQiYong(other, true));
        QVERIFY(!TRenGongZhiNengHuiHuaFrm::ShiFouQiYong());
    }

    // Follows one question through all stages: the click starts a worker, the worker puts the
    // answer in the shared list, and a timer tick moves it from the list into the view. The test
    // calls the tick itself instead of waiting the two seconds.
    void sendAndSeeTheAnswerAtTheNextTick()
    {
        switchOn(true);
        useGeneralProvider(QStringLiteral("/chat"));
        TRenGongZhiNengHuiHuaFrm *w = openChat();
        QVERIFY(w);
        QCOMPARE(w->HuoQuDangQianAIGongYingShangBiaoShi(), QStringLiteral("TongYong"));
        QVERIFY(w->Timer1->isActive());
        QCOMPARE(w->Timer1->interval(), 2000);
        // The blanks around the question are there to be trimmed: neither the shown text nor the
        // request at the end contains them.
        w->Memo_FaSong->setPlainText(QStringLiteral("  孩子发烧38度怎么办  "));
        QTest::mouseClick(w->Button_FaSong, Qt::LeftButton);
        // An accepted question empties the box, unlike a refused one, which leaves its text there.
        QCOMPARE(w->Memo_FaSong->toPlainText(), QString());
        QVERIFY(TRenGongZhiNeng_FuZhuQi::DengDaiXianChengJieShu(10000));
        // The worker is done but the view is still empty. This holds as long as no timer event is
        // processed between the click and this check.
        QCOMPARE(w->Memo_NeiRong->toPlainText(), QString()); // shown only at the tick
        w->Timer1Timer();
        const QString shown = w->Memo_NeiRong->toPlainText();
        QVERIFY2(shown.startsWith(QStringLiteral("^^^^[用户]^^^^\n发送:")), qPrintable(shown));
        // Pins the layout of one exchange: user heading, question, blank line, then the provider's
        // display name as heading of the answer.
        QVERIFY(shown.contains(QStringLiteral("\n孩子发烧38度怎么办\n\n====[通用-AI兼容大模型]====\n接收:")));
        QVERIFY(shown.contains(QStringLiteral("答:孩子发烧38度怎么办")));
        // The tick marks a record once it is shown. That mark is what keeps the next tick from
        // adding the same exchange again.
        QVERIFY(items().first().IsDisplayed);
        w->Timer1Timer(); // nothing new: nothing added
        QCOMPARE(w->Memo_NeiRong->toPlainText(), shown);
        const FakeAIService::Request &r = m_ai->journal().last();
        QCOMPARE(r.header("Authorization"), QStringLiteral("Bearer sk-窗口-密钥").toUtf8());
        QCOMPARE(r.question(), QStringLiteral("孩子发烧38度怎么办"));
    }

    // Each refusal is set up so that just one thing is wrong: no provider, then blank text, then a
    // question still in progress. None of them may open a connection, which the last line checks
    // for all three.
    void refusals()
    {
        switchOn(true);
        useGeneralProvider(QStringLiteral("/chat"));
        TRenGongZhiNengHuiHuaFrm *w = openChat();
        w->ComboBox_MoRenFuWuShang->setCurrentIndex(-1);
        w->Memo_FaSong->setPlainText(QStringLiteral("问题"));
        QTest::mouseClick(w->Button_FaSong, Qt::LeftButton);
        QCOMPARE(w->Label_ZhuangTai->text(), QStringLiteral("需要先选择一个AI服务商..."));
        QCOMPARE(w->Memo_FaSong->toPlainText(), QStringLiteral("问题"));

        w->ComboBox_MoRenFuWuShang->setCurrentIndex(w->ComboBox_MoRenFuWuShang->findData(QStringLiteral("TongYong")));
        // Blanks and a line break count as no text. The provider was selected again just before,
        // so the message can be about the text alone.
        w->Memo_FaSong->setPlainText(QStringLiteral("   \n "));
        QTest::mouseClick(w->Button_FaSong, Qt::LeftButton);
        QCOMPARE(w->Label_ZhuangTai->text(), QStringLiteral("需要先输入发送信息,才能发送..."));

        w->Memo_FaSong->setPlainText(QStringLiteral("等一等"));
        // The lock is held by the very thread that handles the click. The window must therefore
        // only try the lock and give up; a blocking lock would hang the test, and in use it would
        // freeze the window during an exchange.
        std::unique_lock<QMutex> held(g_AI_Chat_List.Lock); // as a worker in its exchange
        QTest::mouseClick(w->Button_FaSong, Qt::LeftButton);
        QCOMPARE(w->Label_ZhuangTai->text(), QStringLiteral("正在等待上一条信息响应,现在不能再次发送..."));
        QCOMPARE(w->Memo_FaSong->toPlainText(), QStringLiteral("等一等"));
        // clearing while busy: the view empties, the list keeps its records
        g_AI_Chat_List.Items.append(_AI_Chat_Item());
        // Gives the view some text, so that its emptying can be seen apart from the list, whose
        // clearing fails.
        w->Memo_NeiRong->setPlainText(QStringLiteral("旧对话"));
        QTest::mouseClick(w->Button_QingKong, Qt::LeftButton);
        QCOMPARE(w->Memo_NeiRong->toPlainText(), QString());
        QCOMPARE(w->Label_ZhuangTai->text(), QStringLiteral("清空失败，当前正在处理会话消息..."));
        w->Timer1Timer(); // skips while the lock is held
        QCOMPARE(g_AI_Chat_List.Items.size(), 1);
        // Must be released before items() below, which takes the same lock. With the lock free,
        // the same button now removes the one record.
        held.unlock();
        QTest::mouseClick(w->Button_QingKong, Qt::LeftButton);
        QVERIFY(items().isEmpty());
        QCOMPARE(m_ai->connectionCount(), 0);
    }

    // The two refusals differ in what they leave behind. Without right 13020 no window is created
    // at all; with the right but blank text the window opens, yet the call still returns false.
    void rightAndEmptyText()
    {
        TmyUserSecurityData none = m_usd;
        none.RightsList.remove(13020);
        QVERIFY(!TRenGongZhiNengHuiHuaFrm::FaSongXiaoXi(none, QStringLiteral("TongYong"), QStringLiteral("问")));
        QVERIFY(!TRenGongZhiNengHuiHuaFrm::Current());
        switchOn(true);
        QVERIFY(!TRenGongZhiNengHuiHuaFrm::FaSongXiaoXi(m_usd, QStringLiteral("TongYong"), QStringLiteral("  ")));
        QVERIFY(TRenGongZhiNengHuiHuaFrm::Current());
        // no provider chosen in the window and none in the settings: nothing sent
        TRenGongZhiNengHuiHuaFrm::Current()->ComboBox_MoRenFuWuShang->setCurrentIndex(-1);
        // A valid question this time, but no provider is selected and key 600 was never written in
        // this test, so there is nobody to send it to.
        QVERIFY(!TRenGongZhiNengHuiHuaFrm::TiWen_YiZhu(m_usd, patient(), QStringLiteral("请问?"), QStringLiteral("感冒"),
                                                        QStringLiteral("板蓝根")));
        QVERIFY(items().isEmpty());
    }

    // The size starts at 15 and moves by one point per wheel step with Ctrl held.
    void fontSizeByCtrlWheel()
    {
        TRenGongZhiNengHuiHuaFrm *w = openChat();
        QCOMPARE(w->NeiRongZiHao(), 15);
        auto wheel = [w](int delta, Qt::KeyboardModifiers mods) {
            QWheelEvent e(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, delta), Qt::NoButton, mods,
                          Qt::NoScrollPhase, false);
            // Sent to the viewport, because a scroll area such as QPlainTextEdit receives its
            // wheel events there and not on the outer widget.
            QCoreApplication::sendEvent(w->Memo_NeiRong->viewport(), &e);
        };
        wheel(120, Qt::ControlModifier);
        QCOMPARE(w->NeiRongZiHao(), 16);
        QCOMPARE(w->Memo_NeiRong->font().pointSize(), 16);
        // Six steps down from 16 would give 10; the result of 12 shows the lower limit.
        for (int i = 0; i < 6; ++i)
            wheel(-120, Qt::ControlModifier);
        QCOMPARE(w->NeiRongZiHao(), 12);
        wheel(-120, Qt::NoModifier);
        QCOMPARE(w->NeiRongZiHao(), 12);
    }

    // The window is deleted while the question may still be under way. The answer goes to the
    // shared list and not to the window, so it survives and the next window's first tick shows it.
    void answerAfterCloseShowsInTheNextWindow()
    {
        switchOn(true);
        useGeneralProvider(QStringLiteral("/chat"));
        QVERIFY(TRenGongZhiNengHuiHuaFrm::FaSongXiaoXi(m_usd, QString(), QStringLiteral("关窗后的回答")));
        delete TRenGongZhiNengHuiHuaFrm::Current();
        QVERIFY(TRenGongZhiNeng_FuZhuQi::DengDaiXianChengJieShu(10000));
        TRenGongZhiNengHuiHuaFrm *w = openChat();
        QVERIFY(w);
        w->Timer1Timer();
        QVERIFY(w->Memo_NeiRong->toPlainText().contains(QStringLiteral("答:关窗后的回答")));
    }

    void questionText_data()
    {
        QTest::addColumn<bool>("zhongyi");
        QTest::addColumn<QString>("expected");
        // The doubled line break is the empty fifth text: an empty field still takes its line. The
        // analysis text is passed in both rows, but without the Chinese medicine flag it is left
        // out, so here the diagnosis follows the blank line directly.
        QTest::newRow("western") << false << "男,40岁.\r\n头痛\r\n三天\r\n咽红\r\n\r\n感冒\r\n请问这个病情如何?";
        QTest::newRow("chinese") << true << "男,40岁.\r\n头痛\r\n三天\r\n咽红\r\n\r\n风寒\r\n感冒\r\n请问这个病情如何?";
    }
    void questionText()
    {
        QFETCH(bool, zhongyi);
        QFETCH(QString, expected);
        const TPatientData pd = patient();
        // Some arguments carry blanks or a trailing line break on purpose. The expected texts have
        // none, so each field has to be trimmed before the lines are joined.
        QString text = TRenGongZhiNengHuiHuaFrm::WenTi_MenZhenRiZhi(
            pd, zhongyi, QStringLiteral(" 请问这个病情如何? "), QStringLiteral(" 头痛 "), QStringLiteral("三天"),
            QStringLiteral("咽红\n"), QString(), QStringLiteral("风寒"), QStringLiteral("感冒"));
        // the age text is the helper pack's; the layout around it is what is checked here
        const QString age = TzqkFunPack::zqkConvertBirthdayToAge(pd.csrq.asDateTime().date());
        QCOMPARE(text, QString(expected).replace(QStringLiteral("40岁"), age));
        // The prescription question has a shorter layout: sex and age, diagnosis, prescription,
        // question. Here too the blanks around the diagnosis must go.
        QCOMPARE(TRenGongZhiNengHuiHuaFrm::WenTi_YiZhu(pd, QStringLiteral("请问?"), QStringLiteral(" 感冒 "),
                                                      QStringLiteral("板蓝根 10g")),
                 QStringLiteral("男,") + age + QStringLiteral(".\r\n感冒\r\n板蓝根 10g\r\n请问?"));
    }

    // Numbers shaped like someone's phone, ID or card are masked whoever they belong to;
    // clinical numbers stay as written.
    void numbersShapedLikeIdentifiersAreMasked_data()
    {
        // The second column is the text after masking. Rows whose two columns are equal guard
        // against masking too much; the others guard against masking too little.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("sent");
        QTest::newRow("mobile, whole") << "家属电话13912345678" << "家属电话***";
        QTest::newRow("mobile, hyphens") << "电话138-0013-8000,请回电" << "电话***,请回电";
        // The country prefix belongs to the number: it disappears into the same *** and no stray
        // 86 is left in front.
        QTest::newRow("mobile, blanks and +86") << "联系+86 138 0013 8000" << "联系***";
        QTest::newRow("mobile, 0086 and hyphen") << "0086-13800138000。" << "***。";
        QTest::newRow("mobile, (86)") << "（+86）15900001111" << "***";
        // The wide blank after the first word stays, while those between the digit groups vanish.
        // Only separators inside a number are part of it.
        QTest::newRow("mobile, ideographic blank") << "母亲　138　0013　8000" << "母亲　***";
        QTest::newRow("ID number") << "身份证430105198001011234头痛" << "身份证***头痛";
        QTest::newRow("ID number ending in X") << "其子11010520100315002X" << "其子***";
        QTest::newRow("ID number ending in x, grouped") << "证号 110105 20100315 002x" << "证号 ***";
        QTest::newRow("bank card, whole") << "卡号6222021234567890123" << "卡号***";
        QTest::newRow("bank card, grouped") << "卡号 6222 0212 3456 7890 123 已付" << "卡号 *** 已付";
        // One letter followed by eleven digits is enough to be taken for a card number. Compare
        // the short letter code in the last row, which is kept.
        QTest::newRow("medical card with letters") << "医保卡H43010500123" << "医保卡***";
        QTest::newRow("several in one text") << "父13800138000,母13900139000" << "父***,母***";
        QTest::newRow("dose and frequency") << "阿莫西林0.5g 3次/日,2次/日" << "阿莫西林0.5g 3次/日,2次/日";
        // The two joined dates make sixteen digits with a hyphen between them, as many as a
        // grouped bank card, and must still survive. Length alone therefore cannot decide what is
        // masked.
        QTest::newRow("dates and times") << "2024-01-15至2024-02-15,20240115-20240215 08:30" << "2024-01-15至2024-02-15,20240115-20240215 08:30";
        QTest::newRow("measurements") << "血压135/85mmHg,WBC 12.5×10^9/L,体温38.5℃" << "血压135/85mmHg,WBC 12.5×10^9/L,体温38.5℃";
        // One digit short of a mobile number, so it stays.
        QTest::newRow("ten-digit number") << "批号2024011501" << "批号2024011501";
        // Has the length of a mobile number, but begins with 100, which is no mobile prefix.
        QTest::newRow("eleven digits not a mobile") << "编号10012345678" << "编号10012345678";
        // The first code is the card value of patient(). Its shape is too short to be recognised,
        // so it stays here; it is masked only when the patient's record is passed along, as
        // identifyingDataNeverLeaves() does.
        QTest::newRow("short letter code") << "SB778899,ICD10 J06.900" << "SB778899,ICD10 J06.900";
    }
    void numbersShapedLikeIdentifiersAreMasked()
    {
        QFETCH(QString, text);
        QFETCH(QString, sent);
        QCOMPARE(TRenGongZhiNengHuiHuaFrm::QuChuHaoMa(text), sent);
        // the builders add the patient's own values to what is taken out
        TPatientData nobody;
        // With an empty record there are no values to take out, so the result must equal pure
        // number masking. Empty fields must not be searched for as if they were text.
        QCOMPARE(TRenGongZhiNengHuiHuaFrm::QuChuShenFenXinXi(text, nobody), sent);
    }

    // Every way people type a phone, ID or card number: as a Chinese input method types it,
    // grouped by any separators, in Chinese numerals, and landlines with their area code.
    void everyWayOfTypingANumberIsMasked_data()
    {
        QTest::addColumn<QString>("number");
        // Each pair is a row name and the number as typed. Every one must shrink to a single ***,
        // whatever its grouping; a mobile number split 3-3-5 counts as much as the usual 3-4-4.
        // The literals are UTF-8, hence the conversion when the rows are added.
        const char *shapes[][2] = {
            {"mobile", "13800138000"},
            {"mobile, hyphens", "138-0013-8000"},
            {"mobile, blanks", "138 0013 8000"},
            {"mobile, +86", "+86 138 0013 8000"},
            {"mobile, 0086", "0086-13800138000"},
            {"mobile, (+86)", "（+86）13800138000"},
            {"mobile, ideographic blanks", "138　0013　8000"},
            {"mobile, full-width", "１３８００１３８０００"},
            {"mobile, full-width grouped", "１３８－００１３－８０００"},
            {"mobile, dots", "138.0013.8000"},
            {"mobile, slashes", "138/0013/8000"},
            {"mobile, double blanks", "138  0013  8000"},
            {"mobile, a blank after every digit", "1 3 8 0 0 1 3 8 0 0 0"},
            {"mobile, 3-3-5", "138-001-38000"},
            {"mobile, Chinese numerals", "一三八零零一三八零零零"},
            {"mobile, numerals with 幺 and 〇", "幺三八〇〇幺三八〇〇〇"},
            {"ID", "430102199001011234"},
            {"ID ending in X", "43010219900101123X"},
            {"ID, 6-8-4", "430102 19900101 1234"},
            {"ID, 6-4-4-4", "430102-1990-0101-1234"},
            {"ID, full-width", "４３０１０２１９９００１０１１２３Ｘ"},
            {"ID, Chinese numerals", "四三零一零二一九九零零一零一一二三四"},
            {"card", "6222021234567890123"},
            {"card, grouped", "6222 0212 3456 7890 123"},
            {"card, full-width", "６２２２０２１２３４５６７８９０１２３"},
            {"card, double blanks", "6222  0212  3456  7890"},
            {"card, letters", "H43010500123"},
            {"landline", "0731-88889999"},
            {"landline, parentheses", "(0731)88889999"},
            {"landline, full-width parentheses", "（０７３１）８８８８９９９９"},
            {"landline, three-digit area", "020-87654321"},
            {"landline, blanks", "0731 8888 9999"},
        };
        for (const auto &s : shapes)
            QTest::newRow(s[0]) << QString::fromUtf8(s[1]);
    }
    void everyWayOfTypingANumberIsMasked()
    {
        QFETCH(QString, number);
        // Here the number stands between Chinese characters and a full-width comma, so the masking
        // cannot count on blanks or word boundaries around it.
        const QString text = QStringLiteral("患者家属%1，请回电").arg(number);
        QCOMPARE(TRenGongZhiNengHuiHuaFrm::QuChuHaoMa(text), QStringLiteral("患者家属***，请回电"));
        // Now the number opens the text and is followed by a comma and another digit a little
        // later. The mask must stop at the number and leave the daily dose whole.
        QCOMPARE(TRenGongZhiNengHuiHuaFrm::QuChuHaoMa(number + QStringLiteral(",每日2次")), QStringLiteral("***,每日2次"));
    }

    // Clinical text in numerals and full-width digits stays as written.
    void clinicalNumbersStayAsWritten_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("numerals in words") << QStringLiteral("三天前开始发热，一日三次，每次二片，十一月二十三日复诊");
        QTest::newRow("full-width dose") << QStringLiteral("体温３８．５℃，血压１３５／８５ｍｍＨｇ");
        // Dots and slashes also separate the groups of a phone number in the table above, so dates
        // written with them are the near misses to keep.
        QTest::newRow("date with dots") << QStringLiteral("2024.01.15复诊，2024/02/15再查");
        // Without dots and blanks the first three values would run together as 12513198. They must
        // not be joined and judged as one long number.
        QTest::newRow("lab values") << QStringLiteral("WBC 12.5 13.1 9.8，Hb 135 g/L");
        QTest::newRow("a short code") << QStringLiteral("第3床，0.5g 3次/日");
    }
    void clinicalNumbersStayAsWritten()
    {
        QFETCH(QString, text);
        QCOMPARE(TRenGongZhiNengHuiHuaFrm::QuChuHaoMa(text), text);
    }

    // A relative's numbers typed into the chat window do not reach the service either.
    void typedIdentifiersNeverLeave()
    {
        switchOn(true);
        useGeneralProvider(QStringLiteral("/chat"));
        TRenGongZhiNengHuiHuaFrm *w = openChat();
        QVERIFY(w);
        // Mixes a temperature and a frequency with a phone and an ID number, so one request shows
        // both that identifiers go and that clinical values stay.
        w->Memo_FaSong->setPlainText(QStringLiteral("孩子发烧38.5℃,2次/日,家长电话138-0013-8000,身份证11010520100315002X"));
        QTest::mouseClick(w->Button_FaSong, Qt::LeftButton);
        QVERIFY(TRenGongZhiNeng_FuZhuQi::DengDaiXianChengJieShu(10000));
        QCOMPARE(m_ai->journal().size(), 1);
        const FakeAIService::Request &r = m_ai->journal().last();
        QCOMPARE(r.question(), QStringLiteral("孩子发烧38.5℃,2次/日,家长电话***,身份证***"));
        // Parts of the numbers are searched for as well as the whole, so a mask that left a tail
        // or a birth date behind would fail. The raw body is checked, which covers more than the
        // question field.
        for (const char *secret : {"138-0013-8000", "0013-8000", "11010520100315002X", "20100315"})
            QVERIFY2(!r.body.contains(QByteArray(secret)), secret);
    }

    // The patient's name, ID, phone and card are placed inside free text fields, where they get in
    // practice by typing. Sex and age are meant to be sent, so the question must still begin with
    // them.
    void identifyingDataNeverLeaves()
    {
        switchOn(true);
        useGeneralProvider(QStringLiteral("/chat"));
        openChat();
        QVERIFY(TRenGongZhiNengHuiHuaFrm::TiWen_MenZhenRiZhi(
            m_usd, patient(), false, QStringLiteral("请问这个病情如何?"),
            QStringLiteral("王小明(身份证430105198001011234,电话13800138000)头痛三天"), QStringLiteral("社保卡SB778899"),
            QString(), QString(), QString(), QStringLiteral("王小明 感冒")));
        QVERIFY(TRenGongZhiNeng_FuZhuQi::DengDaiXianChengJieShu(10000));
        QCOMPARE(m_ai->journal().size(), 1);
        const QByteArray body = m_ai->journal().first().body;
        const QString q = m_ai->journal().first().question();
        // Both forms are searched. JSON may write Chinese characters as escapes, so a name could
        // be in the raw body without its UTF-8 bytes appearing there; the decoded question would
        // show it.
        for (const char *secret : {"王小明", "430105198001011234", "13800138000", "SB778899"}) {
            QVERIFY2(!body.contains(QByteArray(secret)), secret);
            QVERIFY2(!q.contains(QString::fromUtf8(secret)), secret);
        }
        QVERIFY(q.startsWith(QStringLiteral("男,")));
        QVERIFY(q.contains(QStringLiteral("头痛三天")));
    }

    void logFrameAsksWithoutIdentifyingData_data()
    {
        QTest::addColumn<bool>("zhongyi");
        QTest::newRow("western") << false;
        QTest::newRow("chinese") << true;
    }
    // Goes through the writing frame and its menu instead of calling the builder, so it also
    // covers which form fields are handed over and in what order.
    void logFrameAsksWithoutIdentifyingData()
    {
        QFETCH(bool, zhongyi);
        switchOn(true);
        useGeneralProvider(QStringLiteral("/chat"));
        TFrame_MenZhenRiZhi_ShuXie frame(zhongyi);
        frame.AttachToData(m_usd, patient(), -1);
        // The form is read, changed and set back, so fields the test does not mention keep the
        // values the frame gave them.
        TMenZhenRiZhiBiaoDan f = frame.BiaoDan();
        f.zhuSu = QStringLiteral("王小明头痛三天");
        f.bingShi = QStringLiteral("电话13800138000联系");
        f.tiGeJianCha = QStringLiteral("咽红");
        f.fuZhuJianCha = QStringLiteral("血常规正常");
        f.bianZhengFenXi = QStringLiteral("风寒束表");
        f.menZhenZhenDuan = QStringLiteral("感冒");
        frame.SetBiaoDan(f);
        auto *ai = frame.findChild<QToolButton *>(QStringLiteral("CornerButton_AI"));
        QVERIFY(ai && ai->isEnabled() && ai->menu());
        const QList<QAction *> actions = ai->menu()->actions();
        QCOMPARE(actions.size(), 5);
        // The first entry cannot be chosen, so the usable questions start at index 1. An entry
        // added or moved in the menu shifts the indexes used here.
        QVERIFY(!actions[0]->isEnabled());
        QCOMPARE(actions[2]->text(), QStringLiteral("征询这个病情考虑什么诊断"));
        actions[2]->trigger();
        QVERIFY(TRenGongZhiNeng_FuZhuQi::DengDaiXianChengJieShu(10000));
        QCOMPARE(m_ai->journal().size(), 1);
        const QString q = m_ai->journal().first().question();
        const QString age = TzqkFunPack::zqkConvertBirthdayToAge(patient().csrq.asDateTime().date());
        // The name is replaced where it stands, with the rest of the complaint right behind it,
        // and the phone number inside its sentence likewise.
        QString expected = QStringLiteral("男,") + age + QStringLiteral(".\r\n***头痛三天\r\n电话***联系\r\n咽红\r\n血常规正常");
        // The analysis is filled in for both rows of data, yet only the Chinese medicine frame
        // sends it.
        if (zhongyi)
            expected += QStringLiteral("\r\n风寒束表");
        expected += QStringLiteral("\r\n感冒\r\n请问这个病情考虑什么诊断?");
        QCOMPARE(q, expected);
    }

    // The question is built from a saved log, so the test first needs a patient row, a right for
    // writing logs and a stored log before the list has anything to show.
    void logListAsksAboutTheSelectedLog()
    {
        switchOn(true);
        useGeneralProvider(QStringLiteral("/chat"));
        dm->Execute("INSERT INTO G_JCXXB (AAC001, AAC003, XB, CSRQ) VALUES (7, '王小明', '男', '1980-05-01')");
        m_usd.AppendRightItem(10870, {10870, QStringLiteral("门诊登记日志书写"), true});
        TMenZhenRiZhiShuXieGuiZe g(*dm, m_usd);
        TMenZhenRiZhiBiaoDan f = g.MoRen(true);
        f.zhuSu = QStringLiteral("王小明咳嗽");
        f.bianZhengFenXi = QStringLiteral("风热犯肺");
        f.menZhenZhenDuan = QStringLiteral("咳嗽");
        qint64 sn = -1;
        QString err;
        TPatientData pd = patient();
        // A result above zero means the log was saved. The record is for the same patient id as
        // the inserted row, which is how the list finds it.
        QVERIFY2(g.CunPan(f, pd, sn, false, err) > 0, qPrintable(err));
        TFrame_MenZhenRiZhi list;
        list.AttachToData(m_usd, pd);
        QCOMPARE(list.RowCount(), 1);
        // The menu asks about the current row, so one must be selected before an entry is
        // triggered.
        list.Grid()->setCurrentIndex(list.Grid()->model()->index(0, 0));
        auto *ai = list.findChild<QMenu *>(QStringLiteral("PopupMenu_AI"));
        QVERIFY(ai && ai->isEnabled());
        QCOMPARE(ai->actions().size(), 4);
        ai->actions().last()->trigger();
        QVERIFY(TRenGongZhiNeng_FuZhuQi::DengDaiXianChengJieShu(10000));
        QCOMPARE(m_ai->journal().size(), 1);
        const QString q = m_ai->journal().first().question();
        // The name was saved as part of the complaint and is masked only on the way out; the line
        // breaks on both sides show that the complaint keeps its own line.
        QVERIFY2(q.contains(QStringLiteral("\r\n***咳嗽\r\n")), qPrintable(q));
        QVERIFY(q.contains(QStringLiteral("\r\n风热犯肺\r\n咳嗽\r\n请问这个疾病养生保健注意什么?")));
        QVERIFY(!q.contains(QStringLiteral("王小明")));
    }

    // Needs more groundwork than the log test: a patient, a catalogue entry and an order with one
    // line. The line refers to the catalogue through MLSN 4, so the two values must stay equal.
    void orderListAsksAboutThePrescription()
    {
        switchOn(true);
        useGeneralProvider(QStringLiteral("/chat"));
        dm->Execute("INSERT INTO G_JCXXB (AAC001, AAC003, XB, CSRQ) VALUES (7, '王小明', '男', '1980-05-01')");
        dm->Execute("INSERT INTO G_3MMX (MLSN, LB_3MDLB, MC, GG, DW, DJ_SJ, ISLOCKED) VALUES"
                    " (4, '西药', '阿莫西林', '0.25g*24', '盒', 15.5, FALSE)");
        m_usd.AppendRightItem(10900, {10900, QStringLiteral("医嘱书写"), true});
        _YiZhuMingXiRec l;
        l.MINGXIJILUSN = 1;
        l.MLSN = 4;
        l.MC = QStringLiteral("阿莫西林");
        l.FENLEI = QStringLiteral("单药");
        l.YONGLIANG = 10;
        l.PINDU = 1;
        l.TIANSHU = 3;
        l.DANJIA_K1 = Decimal::of("15.5");
        l.DANJIA_K2 = l.DANJIA_K1;
        l.ZUNEIPAIXUHAO = 1;
        l.FENZUDADANHAO = 1;
        // Order 50 for patient 7; the same 50 is selected in the list below. The diagnosis is
        // stored with the name and outer blanks, and the question is expected to carry it trimmed
        // and masked.
        QVERIFY2(dm->MenZhenYiZhu_ZengJiaHuoFuGai(m_usd, 50, 1, 7, QDateTime(QDate(2026, 3, 2), QTime(9, 0)), "饭后",
                                                  " 王小明 感冒 ", "J00", "普通处方", false, {l}),
                 qPrintable(dm->LastErrorText()));
        TFrame_YiZhu list;
        list.AttachToData(m_usd, patient());
        QVERIFY(list.SelectOrder(50));
        auto *ai = list.findChild<QMenu *>(QStringLiteral("PopupMenu_AI"));
        QVERIFY(ai && ai->isEnabled());
        QCOMPARE(ai->actions().size(), 3);
        ai->actions().first()->trigger(); // herbs only: this order has none, nothing is asked
        QVERIFY(TRenGongZhiNeng_FuZhuQi::DengDaiXianChengJieShu(10000));
        // Checked after the wait, so a request sent by mistake would already be in the journal. It
        // also makes the later count of one belong to the second menu entry alone.
        QCOMPARE(m_ai->journal().size(), 0);
        ai->actions().last()->trigger();
        QVERIFY(TRenGongZhiNeng_FuZhuQi::DengDaiXianChengJieShu(10000));
        QCOMPARE(m_ai->journal().size(), 1);
        const QString q = m_ai->journal().first().question();
        QVERIFY2(q.contains(QStringLiteral("\r\n*** 感冒\r\n")), qPrintable(q));
        QVERIFY(q.contains(QStringLiteral("阿莫西林")));
        QVERIFY(q.endsWith(QStringLiteral("\r\n请问这副处方用药期间注意什么不良反应?")));
        QVERIFY(!q.contains(QStringLiteral("王小明")));
    }

    // A round trip: the values are stored, loaded into the dialog, overwritten in the store, and
    // must all come back when the dialog closes. The empty value under key 650 is included because
    // an empty field has to be written too; if it were skipped, the placeholder would remain.
    void settingsDialogRewritesEveryKey()
    {
        const QList<QPair<int, QString>> saved{{600, "DeepSeek"},          {610, "https://ds.example/chat"},
                                               {611, "sk-ds-秘密"},        {612, "deepseek-chat"},
                                               {614, "1024"},              {615, "0.8"},
                                               {616, "https://ds.example/b"}, {617, "https://ds.example/m"},
                                               {630, "https://oa.example/c"}, {631, "sk-oa-秘密"},
                                               {632, "gpt"},               {634, "2048"},
                                               {635, "1"},                 {636, "org-1"},
                                               {637, "https://oa.example/m"}, {650, ""},
                                               {651, "sk-db-秘密"},        {652, "doubao"},
                                               {654, "512"},               {655, "0.5"},
                                               {670, "https://ty.example/c"}, {671, "sk-ty-秘密"},
                                               {672, "qwen"},              {674, "100"},
                                               {675, "0.7"}};
        for (const auto &kv : saved)
            ini->WriteParamEntryString(kv.first, kv.second);
        {
            TRenGongZhiNengJieKouSheZhi dlg(nullptr, m_usd);
            QCOMPARE(dlg.ComboBox_MoRenFuWuShang->currentData().toString(), QStringLiteral("DeepSeek"));
            QCOMPARE(dlg.yeMian(QStringLiteral("OpenAI")).OrganID->text(), QStringLiteral("org-1"));
            QCOMPARE(dlg.yeMian(QStringLiteral("TongYong")).APIKey->text(), QStringLiteral("sk-ty-秘密"));
            QCOMPARE(dlg.yeMian(QStringLiteral("TongYong")).APIKey->echoMode(), QLineEdit::Password);
            for (const auto &kv : saved) // wipe the store: closing must write every key again
                ini->WriteParamEntryString(kv.first, QStringLiteral("x"));
            // Leaving through the exit button ends with mrOk, so it counts as saving.
            dlg.show();
            dlg.Button_Exit->click();
            QCOMPARE(dlg.result(), int(TRenGongZhiNengJieKouSheZhi::mrOk));
        }
        for (const auto &kv : saved)
            QCOMPARE(ini->ReadParamEntryString(kv.first).asString(), kv.second);
        // Reads the settings file as raw bytes. The keys come back readable through
        // ReadParamEntryString above, but their plain text must not appear in the file.
        QFile f(ini->filePath());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray file = f.readAll();
        for (const char *key : {"sk-ds-秘密", "sk-oa-秘密", "sk-db-秘密", "sk-ty-秘密"})
            QVERIFY2(!file.contains(QByteArray(key)), key);

        // no default chosen: an empty key 600, and a new chat window starts with none
        {
            // Closed with reject() this time, and the changed default is still saved. Closing the
            // dialog therefore does not discard changes in either case.
            TRenGongZhiNengJieKouSheZhi dlg(nullptr, m_usd);
            dlg.ComboBox_MoRenFuWuShang->setCurrentIndex(-1);
            dlg.reject();
        }
        QCOMPARE(ini->ReadParamEntryString(600).asString(), QString());
        QCOMPARE(openChat()->HuoQuDangQianAIGongYingShangBiaoShi(), QString());
    }

    // The test buttons work with what is in the fields at that moment. Address and key are typed
    // in but not saved, and the request must carry that unsaved key.
    void settingsDialogTestsAndSwitch()
    {
        // Created before the dialog so that it sees every message box. The final check expects
        // none: results and errors of the test buttons belong in the page's memo.
        TMessageBoxRecorder boxes;
        TRenGongZhiNengJieKouSheZhi dlg(nullptr, m_usd);
        const auto &ty = dlg.yeMian(QStringLiteral("TongYong"));
        ty.BaseURL->setText(m_ai->url(QStringLiteral("/chat")));
        ty.APIKey->setText(QStringLiteral("sk-未保存"));
        // off: nothing is sent, the memo says why
        QVERIFY(!dlg.CheckBox_QiYong->isChecked());
        dlg.Button4->click();
        QVERIFY(ty.Memo->toPlainText().startsWith(QStringLiteral("操作失败!\n")));
        QCOMPARE(m_ai->connectionCount(), 0);

        // Ticking the box is enough for the test button to send, before the dialog is accepted.
        dlg.CheckBox_QiYong->setChecked(true);
        dlg.Button4->click();
        QVERIFY2(ty.Memo->toPlainText().startsWith(QStringLiteral("你好,我是")), qPrintable(ty.Memo->toPlainText()));
        QVERIFY(ty.Memo->toPlainText().contains(QStringLiteral("答:你好,我是")));
        QCOMPARE(m_ai->journal().last().header("Authorization"), QStringLiteral("Bearer sk-未保存").toUtf8());

        // An empty address must end in a configuration error shown in the memo, with the question
        // still listed after the failure line.
        ty.BaseURL->clear(); // the general provider has no default address
        dlg.Button4->click();
        QVERIFY(ty.Memo->toPlainText().startsWith(QStringLiteral("操作失败!\n你好,我是")));
        QVERIFY(ty.Memo->toPlainText().contains(QStringLiteral("配置错误,无法连接AI服务")));

        const auto &ds = dlg.yeMian(QStringLiteral("DeepSeek"));
        FakeAIService::Answer broke;
        broke.body = R"({"is_available":false,"balance_infos":[]})";
        // The balance query uses an address field of its own, so it gets a separate path on the
        // fake service. With is_available false and no balance entries, the memo has to end with
        // the answer no.
        m_ai->setAnswer(QStringLiteral("/balance"), broke);
        ds.BalanceQueryURL->setText(m_ai->url(QStringLiteral("/balance")));
        dlg.Button_YuEChaXun_DeepSeek->click();
        QVERIFY(ds.Memo->toPlainText().endsWith(QStringLiteral("当前账户是否有余额可供 API 调用:否")));

        // Accepting stores both kinds of setting: the switch, read back through the chat window's
        // own check, and the typed key under 671.
        dlg.accept();
        QVERIFY(TRenGongZhiNengHuiHuaFrm::ShiFouQiYong()); // the switch is the clinic's now
        QCOMPARE(ini->ReadParamEntryString(671).asString(), QStringLiteral("sk-未保存"));
        QVERIFY(boxes.texts().isEmpty());
    }
};

// Provides the QApplication that the widgets need. The moc include after it is required because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestAIWindows)
#include "tst_ai_windows.moc"
