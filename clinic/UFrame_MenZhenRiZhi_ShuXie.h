#pragma once
// The outpatient log writer: one frame for both forms. The Western form (门诊日志) and the
// Chinese-medicine form (中医门诊日志) have the same title band and vital signs and differ in
// the captions and order of some text fields; the rules live in TMenZhenRiZhiShuXieGuiZe.

#include "UMenZhenRiZhiShuXieGuiZe.h"

#include <QWidget>
#include <functional>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTimeEdit;
class QToolButton;
class QVBoxLayout;

class TFrame_MenZhenRiZhi_ShuXie : public QWidget {
    Q_OBJECT
public:
    TFrame_MenZhenRiZhi_ShuXie(bool zhongYi, QWidget *parent = nullptr);

    // Binds the frame to the user and a copy of the patient and loads log `menzhenjilusn`
    // (<= 0: a new log; a number without a row keeps the defaults and is written as new).
    void AttachToData(const TmyUserSecurityData &usd, const TPatientData &pd, qint64 menzhenjilusn);
    // Checks and writes the log: its number, or -1 with the reason in errormsg (the refused
    // field glows). Nothing typed is lost either way.
    qint64 SaveToDB(bool bPushToBacklog, QString &errormsg);

    bool ShiFouZhongYi() const { return m_zhongYi; }
    qint64 MenZhenJiLuSN() const { return m_menzhenjilusn; }
    TMenZhenRiZhiBiaoDan BiaoDan() const;
    void SetBiaoDan(const TMenZhenRiZhiBiaoDan &f);
    // The control of a field (for glowing a refused one and for tests).
    QWidget *KongJian(TRiZhiZiDuan ziduan) const;

    // Applies template n to the texts (a chosen item of the template menu).
    void ApplyMenZhenRiZhiMuBan(qint64 n);
    // Asks the AI assistant `question` about the texts typed so far (the items of the "AI" menu).
    void AIWenTi(const QString &question);

private:
    struct WenBenHang;
    void buildTitleBand(QVBoxLayout *col);
    void buildTextRows(QVBoxLayout *col);
    QLineEdit *vitalEdit(const QString &name, int maxLength, bool decimals);
    void OnTiWen_XueYa_XueTang_BianHuaTiXing();
    void growMemo(QPlainTextEdit *memo);
    void growAllMemos();
    void openQuickPick(QToolButton *button, const QString &kemu, QWidget *field, bool replaces, bool clearsCode);
    void Button_MuBanClick();
    void MenuItem_ShouCangMoBanClick();
    void MenuItem_JianSuoMuBanClick();
    void CornerButton_ICDClick();
    bool eventFilter(QObject *watched, QEvent *event) override;
    TMenZhenRiZhiShuXieGuiZe rules() const;

    const bool m_zhongYi;
    const TmyUserSecurityData *m_pUSD = nullptr;
    TPatientData m_CurrentPatientData;
    qint64 m_menzhenjilusn = -1;
    QString m_icdBianMa;

    QComboBox *ComboBox_MenZhenLeiXing = nullptr;
    QComboBox *ComboBox_ChuZhenFuZhen = nullptr;
    QComboBox *ComboEdit_ZhiLiaoXiaoGuo = nullptr;
    QDateEdit *DateEdit_FABINGSHIJIAN = nullptr;
    QDateEdit *DateEdit_JiuZhenShiJian_RiQi = nullptr;
    QTimeEdit *TimeEdit_JiuZhenShiJian_ShiJian = nullptr;
    QPushButton *Button_MuBan = nullptr;
    QLineEdit *Edit_TiWen = nullptr;
    QLineEdit *Edit_XueYa1 = nullptr;
    QLineEdit *Edit_XueYa2 = nullptr;
    QLineEdit *Edit_XueTang = nullptr;
    QLineEdit *Edit_TiZhong = nullptr;
    QToolButton *CornerButton_AI = nullptr;
    QLineEdit *Edit_ZhuSu = nullptr;
    QPlainTextEdit *Memo_XianBingShi = nullptr;
    QPlainTextEdit *Memo_TiGeJianCha = nullptr;   // 望闻诊切 in the Chinese form
    QPlainTextEdit *Memo_FuZhuJianCha = nullptr;
    QPlainTextEdit *Memo_BianZhengFenXi = nullptr; // Chinese form only
    QPlainTextEdit *Memo_MenZhenZhenDuan = nullptr;
    QPlainTextEdit *Memo_MenZhenChuLi = nullptr;  // 中医治法 in the Chinese form
    QLineEdit *Edit_MenZhenYiZhu = nullptr;
    QLabel *Label_TiYiZhuChuFang = nullptr;
    QMenu *PopupMenu_KuaiXuan = nullptr;
    QMenu *PopupMenu_MuBan = nullptr;
    QList<QPlainTextEdit *> m_memos;
};
