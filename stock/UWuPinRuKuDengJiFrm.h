#pragma once
// "品目进货登记": books one receipt document (the goods one supplier delivered on one date), with
// the trace codes of its batches, and prints it. After saving, the document takes no more
// changes; the window is opened again for the next one.

#include "UWuPinRuKuDengJi.h"
#include "core/UGlo_ChuangKouJiLei.h"

class QComboBox;
class QDateTimeEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class TPinMuJianSuo;
class TmyUserSecurityData;

class TWuPinRuKuDengJiFrm : public GLO_ChuangKou_DuoKaiChuangKou {
    Q_OBJECT
public:
    TWuPinRuKuDengJiFrm(QWidget *Owner, const TmyUserSecurityData &usd);
    ~TWuPinRuKuDengJiFrm() override;

    void Button_NaRuClick();      // "纳入登记"
    void Edit_ZhuiSuMaDblClick(); // capture the codes of the line being typed
    void Button_TiChuClick();     // "剔除品目"
    void Button_CunPanClick();    // "本单存盘"
    void DaYinDangQian();         // "打印当前入库单"
    void SheJiMuBan();            // "设计我的入库单打印格式模板"
    void GridDblClick();          // the line-editing panel
    void Button_QueRenXiuGaiClick(); // "确认修改"
    void Button_XiuGaiCaiJiClick();  // "采集追溯码" of the panel: every line
    void Button_JiWangRuKuClick();   // "既往入库"
    void XuanGongHuoShang();         // "检索供货商"
    void SheGongHuoShang(qint64 sn, const QString &mc);

    TWuPinRuKuDan m_doc;
    // Opens the capture dialog; tests replace it.
    std::function<bool(TZhuiSuMaCaiJiList &lst, const QString &initKey)> CaiJi;

    QComboBox *ComboBox_RuKuDanLeiXing = nullptr;
    QLineEdit *Edit_GongHuoShang = nullptr;
    QDateTimeEdit *DateEdit_JinHuoRiQi = nullptr;
    TPinMuJianSuo *JianSuo = nullptr;
    QLineEdit *Edit_MC = nullptr, *Edit_GG = nullptr, *Edit_DW = nullptr, *Edit_SCDWDZ = nullptr;
    QLineEdit *Edit_DJ_JJ = nullptr, *Edit_DJ_SJ = nullptr, *Edit_SL = nullptr, *Edit_ChanPinPiHao = nullptr,
              *Edit_SCRQ = nullptr, *Edit_YXRQ = nullptr, *Edit_ZhuiSuMa = nullptr;
    QPushButton *Button_NaRu = nullptr, *Button_TiChu = nullptr, *Button_CunPan = nullptr, *Button_DaYin = nullptr,
                *Button_MuLu = nullptr, *Button_JiWang = nullptr, *Button_KuaiXuan = nullptr;
    QTableWidget *Grid = nullptr;
    QLabel *Label_HeJi = nullptr;
    // the line-editing panel
    QGroupBox *Panel_XiuGai = nullptr;
    QLineEdit *XG_MC = nullptr, *XG_JJ = nullptr, *XG_SJ = nullptr, *XG_SL = nullptr, *XG_SCRQ = nullptr,
              *XG_YXRQ = nullptr, *XG_PiHao = nullptr;
    QPushButton *Button_QueRenXiuGai = nullptr, *Button_XiuGaiCaiJi = nullptr;
    // the receipt history panel
    QGroupBox *Panel_JiWang = nullptr;
    QTableWidget *Grid_JiWang = nullptr;

protected:
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildUi();
    void showCurrentItem();
    void showLines();
    void refused(QWidget *at, const QString &text);
    bool checkLine(const TWuPinRuKuDan::ShuRu &in, TWuPinRuKuDan::ZhiBiao &v,
                   const QMap<QString, QLineEdit *> &at);
    void fillSupplierMenu();
    const TmyUserSecurityData &m_pUSD;
    QString m_codes; // the codes captured for the line being typed
    qint64 m_gongHuoShang = -1;
};
