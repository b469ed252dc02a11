#pragma once
// The one chat window of the AI assistant, and the entry points the rest of the program uses:
// FaSongXiaoXi (any text, or none to open the window), and the two question builders of the
// outpatient-log and order frames. Answers come from the worker threads through the chat list;
// the window learns of them by a 2-second poll and never waits for the list's lock.
//
// The assistant is off until an operator with right 13010 switches it on for the whole clinic
// (a setting in the clinic database). While it is off nothing is sent and the status line says
// why. The question builders send sex, age and the clinical texts only, with the patient's
// name, ID number, phone and card numbers taken out of those texts; anything shaped like a
// phone, ID or card number is taken out of every text sent.

#include "core/UGlo_ChuangKouJiLei.h"

#include <QString>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class TmyUserSecurityData;
struct TPatientData;

class TRenGongZhiNengHuiHuaFrm : public GLO_ChuangKou_DuoKaiChuangKou {
    Q_OBJECT
public:
    TRenGongZhiNengHuiHuaFrm(QWidget *Owner, const TmyUserSecurityData &usd);
    ~TRenGongZhiNengHuiHuaFrm() override;

    // Opens (or raises) the chat window and queues S; True only when S was queued.
    static bool FaSongXiaoXi(const TmyUserSecurityData &usd, const QString &ai_biaoshi, const QString &S);
    static bool TiWen_MenZhenRiZhi(const TmyUserSecurityData &usd, const TPatientData &patientdata, bool bShiFouZhongYi,
                                   const QString &tiwen_shangxiawen, const QString &zhushu, const QString &xianbingshi,
                                   const QString &tigejiancha_wangwenzhenqie, const QString &fuzhujiancha,
                                   const QString &bianzhengfenxi, const QString &menzhenzhenduan);
    static bool TiWen_YiZhu(const TmyUserSecurityData &usd, const TPatientData &patientdata,
                            const QString &tiwen_shangxiawen, const QString &linchuangzhenduan,
                            const QString &chufangneirong);

    // The question texts the two builders send (identifying data already removed).
    static QString WenTi_MenZhenRiZhi(const TPatientData &patientdata, bool bShiFouZhongYi,
                                      const QString &tiwen_shangxiawen, const QString &zhushu,
                                      const QString &xianbingshi, const QString &tigejiancha_wangwenzhenqie,
                                      const QString &fuzhujiancha, const QString &bianzhengfenxi,
                                      const QString &menzhenzhenduan);
    static QString WenTi_YiZhu(const TPatientData &patientdata, const QString &tiwen_shangxiawen,
                               const QString &linchuangzhenduan, const QString &chufangneirong);
    // `text` with every occurrence of the patient's name, ID number, phone and card numbers
    // replaced by "***", and then QuChuHaoMa.
    static QString QuChuShenFenXinXi(const QString &text, const TPatientData &patientdata);
    // `text` with anything shaped like a mobile number (also grouped or with +86), an
    // 18-character ID number or a bank or medical card number replaced by "***", whoever's it
    // is. Every text sent to a service goes through it.
    static QString QuChuHaoMa(const QString &text);

    // Whether the clinic has switched the assistant on (off when it cannot be read).
    static bool ShiFouQiYong();
    static QString WeiQiYongShuoMing();

    // The open chat window, null when none.
    static TRenGongZhiNengHuiHuaFrm *Current();

    QString HuoQuDangQianAIGongYingShangBiaoShi() const;
    int NeiRongZiHao() const { return m_ZiHao; }

    QComboBox *ComboBox_MoRenFuWuShang = nullptr;
    QPlainTextEdit *Memo_NeiRong = nullptr;
    QPlainTextEdit *Memo_FaSong = nullptr;
    QPushButton *Button_ZhanTie = nullptr;
    QPushButton *Button_QingKong = nullptr;
    QPushButton *Button_FaSong = nullptr;
    QLabel *Label_ZhuangTai = nullptr;
    QTimer *Timer1 = nullptr;

public slots:
    void Button_FaSongClick();
    void Button_QingKongClick();
    void Button_ZhanTieClick();
    void Timer1Timer();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildUi();
    void setZiHao(int size);

    const TmyUserSecurityData *m_pUSD;
    int m_ZiHao = 15;
};
