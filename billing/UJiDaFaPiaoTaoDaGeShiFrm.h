#pragma once
// "机打发票套打格式设置": this workstation's invoice style and how the overprint fits its printer
// (paper size, shift, resolution, text, row distance, scales). Reads and writes only the local
// settings 400-410 and 420-422; nothing goes to the clinic database. Opened from the main
// window's action and from the charging window:
//   TJiDaFaPiaoTaoDaGeShiFrm::SheZhi(this);

#include "core/UGlo_ChuangKouJiLei.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QPushButton;
class QSpinBox;
class TIniCfgDataModule;

class TJiDaFaPiaoTaoDaGeShiFrm : public GLO_ChuangKou_DuiHuaKuang {
    Q_OBJECT
public:
    // `ini`: the settings to show and save; the program's own when null.
    explicit TJiDaFaPiaoTaoDaGeShiFrm(QWidget *Owner = nullptr, TIniCfgDataModule *ini = nullptr);

    // Runs the window modally; true when saved.
    static bool SheZhi(QWidget *owner);

    void ComboBox_YangShiJiHeChange();
    void Button1Click(); // "保存"

    QComboBox *ComboBox_YangShiJiHe = nullptr;
    QCheckBox *CheckBox_Paper_NoScale = nullptr;
    QSpinBox *NumberBox_Paper_Width = nullptr;
    QSpinBox *NumberBox_Paper_Heigth = nullptr;
    QSpinBox *NumberBox_X_Offset = nullptr;
    QSpinBox *NumberBox_Y_Offset = nullptr;
    QSpinBox *NumberBox_X_DPI = nullptr;
    QSpinBox *NumberBox_Y_DPI = nullptr;
    QDoubleSpinBox *NumberBox_FontHeigth = nullptr;
    QCheckBox *Switch_FontBold = nullptr;
    QComboBox *ComboColorBox_FontColor = nullptr;
    QSpinBox *NumberBox_MemoLineHeigth = nullptr;
    QDoubleSpinBox *NumberBox_X_ZoomPercent = nullptr;
    QDoubleSpinBox *NumberBox_Y_ZoomPercent = nullptr;
    QPushButton *Button1 = nullptr;
    QPushButton *Button_Exit = nullptr;

    // The colour chosen (alpha FF).
    QRgb YanSe() const;
    void SheYanSe(QRgb argb);

private:
    void buildUi();
    void FormCreate();
    TIniCfgDataModule *m_ini;
};
