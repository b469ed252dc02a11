#pragma once
// The frame the four insured-person enquiries share: "1.医保刷卡鉴权" reads the card through
// the card dialog and asks the platform for the person number (1101), which is the only link
// to the window's own enquiry. Nothing is stored; the call log keeps the only trace.

#include "insurance/gateway/UYBJK_HuNan.h"
#include "UYiBaoRenYuanChaXun.h"
#include "core/UGlo_ChuangKouJiLei.h"

class QGroupBox;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class TmyUserSecurityData;

class TYiBaoRenYuanChaXunJiLei : public GLO_ChuangKou_DuoKaiChuangKou {
    Q_OBJECT
public:
    // `right` guards the enquiry: the card read and the enquiry sign in under it.
    TYiBaoRenYuanChaXunJiLei(QWidget *Owner, TmyUserSecurityData &usd, const QString &caption, int right);
    ~TYiBaoRenYuanChaXunJiLei() override;

    void Button_DuKaClick();

    QLineEdit *Edit_XingMing = nullptr;
    QLineEdit *Edit_ZhengJianHaoMa = nullptr;
    QLineEdit *Edit_FenZhongXin = nullptr;
    QLineEdit *Edit_RenYuanBianHao = nullptr;
    QPushButton *Button_DuKa = nullptr;
    QPushButton *Button_Close = nullptr;

protected:
    // What a new card read clears before anything else (the result memo).
    virtual void QingKongJieGuo() {}
    // What it clears once the interface is ready (the result table).
    virtual void QingKongBiao() {}
    // False ends the card read right after the clearing (choices the enquiry needs are missing).
    virtual bool KeYiDuKa() const { return true; }

    // The trimmed person number; when there is none, shows `prompt` and gives an empty text.
    QString RenYuanBianHao(const QString &prompt) const;
    // Runs one enquiry at the server's time; false after showing why.
    bool ZhiXing(const TYiBaoChaXunJiaoYi::Builder &build, const TYiBaoChaXunJiaoYi::Parser &parse,
                 const QString &refusal)
    {
        return TYiBaoChaXunJiaoYi::ZhiXing(m_YiBaoJieKou, build, parse, refusal);
    }

    // The window's body: the card group is in place; subclasses add their conditions and
    // results to `m_root` and their query button to the card group's row.
    QVBoxLayout *m_root = nullptr;
    QHBoxLayout *m_anNiu = nullptr;
    QGroupBox *GroupBox_RenYuan = nullptr;
    // Puts the close button last; subclasses call it at the end of their layout.
    void JieShuBuJu();

    TmyUserSecurityData &m_pUSD;
    THuNanYB m_YiBaoJieKou;
    // its gateway calls sign in by themselves for the window's operator under its right
    const THuNanYB::OperatorScope m_flow;
};
