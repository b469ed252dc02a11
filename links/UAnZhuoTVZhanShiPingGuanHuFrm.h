#pragma once
// "安卓智能电视机顶盒展示屏内容管护": what the clinic's TV display shows — the display settings,
// the scrolling texts and pictures, and the display app's upgrade package. Every change is
// written at once through the data module; the TV app reads it through the device bridge.

#include "UTvZhanShiPingNeiRong.h"
#include "core/UGlo_ChuangKouJiLei.h"
#include "widgets/UCheckColumnModel.h"

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class TmyUserSecurityData;

// A colour box: a button showing its colour, opening the colour chooser when clicked.
class TYanSeKuang : public QWidget {
    Q_OBJECT
public:
    explicit TYanSeKuang(QWidget *parent = nullptr);
    QColor colour() const { return m_colour; }
    // Always opaque: the TV shows no transparency.
    void setColour(const QColor &c);

signals:
    void colourChanged();

private:
    QPushButton *m_button;
    QColor m_colour = Qt::black;
};

class TAnZhuoTVZhanShiPingGuanHuFrm : public GLO_ChuangKou_DuoKaiChuangKou {
    Q_OBJECT
public:
    TAnZhuoTVZhanShiPingGuanHuFrm(QWidget *Owner, TmyUserSecurityData &usd);
    ~TAnZhuoTVZhanShiPingGuanHuFrm() override;

    // The file choosers; tests answer in place of a person (an empty path is a cancel).
    using TFileChooser = std::function<QString(QWidget *parent, const QString &title, const QString &filter)>;
    static TFileChooser &FileChooser();

    void Button_SaveClick();                     // "存盘发送"
    void Button_JiaRuWenZiClick();               // "加入文字"
    void Button_TiChuWenZiClick();               // "剔除文字"
    void Button_ZhanShiPing_JiaRuTuPianClick();  // "加入图片"
    void Button_ZhanShiPing_TiChuTuPianClick();  // "剔除图片"
    void CornerButton11Click();                  // "选取"
    void Button1Click();                         // "上传升级包"
    void Button2Click();                         // "清除已上传"
    void Button_ExitClick();                     // "退出"

    QRadioButton *RadioButton_ZhanShiPing_GuaHaoPaiDui = nullptr;
    QRadioButton *RadioButton_ZhanShiPing_WenZi = nullptr;
    QRadioButton *RadioButton_ZhanShiPing_TuPian = nullptr;
    QTabWidget *TabControl = nullptr;
    QLineEdit *Edit_ZhanShiPing_JIaoHao_1 = nullptr;
    QLineEdit *Edit_ZhanShiPing_JIaoHao_2 = nullptr;
    QRadioButton *RadioButton_XianShi = nullptr;
    QRadioButton *RadioButton_MoHu = nullptr;
    QSpinBox *NumberBox_JiaoHao_ZiHao = nullptr;
    TYanSeKuang *ComboColorBox_JiaoHao_YanSe = nullptr;
    QSpinBox *NumberBox_JiaoHao_ZuiJinHuJiaoTiXingShuLiang = nullptr;
    QCheckBox *CheckBox_XingMing = nullptr;
    QCheckBox *CheckBox_YiShengKeShi = nullptr;
    QCheckBox *CheckBox_ZhenDuanShi = nullptr;
    QCheckBox *CheckBox_TouXiang = nullptr;
    QCheckBox *CheckBox_DiSeJiaoTi = nullptr;
    QSpinBox *NumberBox_ZhanShiPing_WenZi_ZiHao = nullptr;
    TYanSeKuang *ComboColorBox_ZhanShiPing_WenZi_YanSe1 = nullptr;
    TYanSeKuang *ComboColorBox_ZhanShiPing_WenZi_YanSe2 = nullptr;
    QSpinBox *NumberBox_ZuoKongBai = nullptr;
    QSpinBox *NumberBox_YouKongBai = nullptr;
    TFilteredGrid FDQuery_WenZi;
    TFilteredGrid FDQuery_TuPian;
    QPlainTextEdit *Memo_ZhanShiPing_WenZi = nullptr;
    QLabel *Image_TuPian = nullptr;
    QLineEdit *Edit_APPFile = nullptr;
    QPushButton *Button_Save = nullptr;
    QPushButton *Button_JiaRuWenZi = nullptr;
    QPushButton *Button_TiChuWenZi = nullptr;
    QPushButton *Button_ZhanShiPing_JiaRuTuPian = nullptr;
    QPushButton *Button_ZhanShiPing_TiChuTuPian = nullptr;
    QPushButton *CornerButton11 = nullptr;
    QPushButton *Button1 = nullptr;
    QPushButton *Button2 = nullptr;
    QPushButton *Button_Exit = nullptr;

private:
    void buildUi();
    void loadSettings();
    void openWenZi(qint64 select = -1);
    void openTuPian(qint64 select = -1);
    void showSelectedWenZi();
    void showSelectedTuPian();
    void preview();
    void reportWrite();
    qint64 selectedKey(const TFilteredGrid &grid) const;
    TmyUserSecurityData &m_pUSD;
    TTvZhanShiPingNeiRong m_neiRong;
};
