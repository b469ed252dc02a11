#pragma once
// "业务规则及参数配置": the clinic's business rules, its contact data, the four QR-code pictures
// printed on documents, the membership types and their price ratios, this workstation's print
// and display settings, and the clearing of all stock data.
//
// The rules are edited on a copy of the signed-in operator's rules record; closing the dialog
// (there is no cancel) stores them and, once stored, they count for the operator at once. The
// pictures, the membership types and the stock clearing act at once through their buttons.

#include "core/UGlo_ChuangKouJiLei.h"
#include "core/TValue.h"
#include "core/UmyUserSecurityData.h"
#include "data/fb/DataSet.h"

#include <QByteArray>
#include <QDoubleSpinBox>
#include <QStringList>

#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTabWidget;

// A whole-number box that also takes a typed fraction (stored cut to the whole number) and
// shows whole numbers without decimals.
class TZhengShuKuang : public QDoubleSpinBox {
    Q_OBJECT
public:
    TZhengShuKuang(int minimum, int maximum, QWidget *parent = nullptr);
    // The value cut to a whole number.
    int ZhengShu() const;

protected:
    QString textFromValue(double value) const override;
};

// The rules that need no screen: the unit-bracket choices, the confirmation code and the
// membership list.
class TXiTongGuiZeCanShu {
public:
    // The bracket choices: the first (empty) means no brackets.
    static const QStringList &KuoHaoXiang();
    // The choice showing a record's brackets (left and right joined, trimmed); 0 when none fits.
    static int KuoHaoSuoYin(const QString &zuo, const QString &you);
    // A choice's text split into the record's left and right bracket; shorter than 2 clears both.
    static void KuoHaoFenJie(const QString &text, QString &zuo, QString &you);
    // Does the typed text (blanks around it ignored) match the confirmation code?
    static bool QueRenMaXiangFu(const QString &typed, int code);
    // The membership types in number order, with the members whose patient is not sealed.
    static fb::DataSet HuiYuanLeiXingLieBiao();
    // The four picture columns of G_AC01_A1, in the dialog's order.
    static const std::array<const char *, 4> &ErWeiMaZiDuan();
};

class TXiTongGuiZeCanShuFrm : public GLO_ChuangKou_DuiHuaKuang {
    Q_OBJECT
public:
    TXiTongGuiZeCanShuFrm(QWidget *Owner, TmyUserSecurityData &usd);
    ~TXiTongGuiZeCanShuFrm() override;

    // Where a picture file is chosen; tests answer in place of the file dialog. An empty
    // answer means the person cancelled.
    using TFileChooser = std::function<QString(QWidget *parent, const QString &title)>;
    static TFileChooser &FileChooser();

    // Stores the rules; true when the dialog may close (stored, or the person gave up the
    // changes after a failed store).
    bool FormClose();

    // QR-code pictures, 0 service, 1 WeChat, 2 Alipay, 3 other: import and clear.
    void DaoRuErWeiMa(int which);
    void QingChuErWeiMa(int which);
    void Button_FuWuErWeiMaClick() { DaoRuErWeiMa(0); }
    void Button1Click() { QingChuErWeiMa(0); }
    void Button2Click() { DaoRuErWeiMa(1); }
    void Button3Click() { QingChuErWeiMa(1); }
    void Button4Click() { DaoRuErWeiMa(2); }
    void Button5Click() { QingChuErWeiMa(2); }
    void Button6Click() { DaoRuErWeiMa(3); }
    void Button7Click() { QingChuErWeiMa(3); }
    void CornerButton11Click(); // "快选": the background picture
    void Button8Click();        // "使用/关闭"
    void Button9Click();        // "修改显示名称"
    void Button10Click();       // "改会员价比例"
    void Button12Click();       // "确认清零"

    void OpenHuiYuanLeiXing();
    // Selects the membership type in the grid; false when not listed.
    bool LocateHuiYuanLeiXing(const QString &leixinghao);
    // The picture shown for a QR code (null when none).
    QImage ErWeiMaTuPian(int which) const;

    QTabWidget *TabControl = nullptr;
    QComboBox *ComboBox_QuanXianKongZhi = nullptr;
    QLineEdit *Edit_JiGouMingCheng = nullptr;
    QLineEdit *Edit_JiGouDiZhi = nullptr;
    QLineEdit *Edit_JiGouDianHua = nullptr;
    QLineEdit *Edit_JiGouXinYongDaiMa = nullptr;
    QLineEdit *Edit_JiGouZhiYeXuKeZheng = nullptr;
    TZhengShuKuang *NumberBox_ShouFeiDan = nullptr;
    TZhengShuKuang *NumberBox_ChuKuDan = nullptr;
    TZhengShuKuang *NumberBox_RuKuDan = nullptr;
    TZhengShuKuang *NumberBox_PanDian = nullptr;
    TZhengShuKuang *NumberBox_MenZhenRiZhi = nullptr;
    TZhengShuKuang *NumberBox_CaoYaoHangShu = nullptr;
    TZhengShuKuang *NumberBox_CaoYaoDuiQi = nullptr;
    QCheckBox *Switch_CaoYaoBaiFang = nullptr;
    QCheckBox *Switch_DanYaoBaiFang = nullptr;
    QCheckBox *Switch_JieWeiKongBai = nullptr;
    QCheckBox *Switch_BieMing = nullptr;
    QCheckBox *Switch_XinPaiBan = nullptr;
    QComboBox *ComboBox_KuoHao = nullptr;
    QCheckBox *Switch_YuLan = nullptr;
    QCheckBox *Switch_DaYinJi = nullptr;
    QCheckBox *Switch_3D = nullptr;
    QLineEdit *Edit_BeiJingTuPian = nullptr;
    QPushButton *CornerButton11 = nullptr;
    QComboBox *ComboBox_ChuKuFangShi = nullptr;
    std::array<QLabel *, 4> Image_ErWeiMa{};
    std::array<QPushButton *, 4> Button_DaoRu{};
    std::array<QPushButton *, 4> Button_QingChu{};
    QTableWidget *StringGrid_HuiYuan = nullptr;
    QPushButton *Button8 = nullptr;
    QPushButton *Button9 = nullptr;
    QPushButton *Button10 = nullptr;
    QPushButton *Button12 = nullptr;
    QPushButton *Button_TuiChu = nullptr;

public slots:
    void done(int r) override;

private:
    QWidget *buildRulesTab();
    QWidget *buildInstitutionTab();
    QWidget *buildPicturesTab();
    QWidget *buildWorkstationTab();
    QWidget *buildMembershipTab();
    QWidget *buildClearingTab();
    void fillControls();
    void loadPictures();
    void showPicture(int which, const QImage &img);
    void controlsToRecord(TmyUserSecurityData::_TXiTongGuiZeCanShuRecord &rec) const;
    // Reads a chosen picture file: JPG or PNG by content, and loadable. Refusals are shown.
    // The selected membership type's row, -1 when none.
    int currentHuiYuanRow() const;
    void changeHuiYuan(const QString &leixinghao, const TValue &shiyong, const TValue &mingcheng,
                       const TValue &bili);

    TmyUserSecurityData &m_usd;
    fb::DataSet m_huiyuan;
    std::array<QImage, 4> m_pictures;
    bool m_stored = false;
};
