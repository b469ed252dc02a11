#pragma once
// The common window of the public-health report forms: a form tab that shows the paper form
// (new report from the patient picker, save, save as picture, print) and a list tab of the
// stored reports (date range, patient filter, local filter, export, open, delete). Each report
// window gives its table, its columns, its paper form and its own texts and checks.

#include "UBaoGaoBiaoDanBianMa.h"
#include "UBaoGaoBiaoDanChaXun.h"
#include "widgets/UChaXunChuangKouJiLei.h"
#include "core/UGlo_ChuangKouJiLei.h"

#include <QDateTime>
#include <QImage>
#include <memory>

class QCheckBox;
class QDateEdit;
class QFrame;
class QGridLayout;
class QHBoxLayout;
class QRadioButton;
class QVBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QTabWidget;
struct TPatientData;
class TmyUserSecurityData;

// What a report window is made of, besides its paper form.
struct TBaoGaoBiaoDanPeiZhi {
    QString caption;          // window caption and title
    QString table;            // G_CRBBGK / G_YPBLFYBGB
    const TBaoGaoLieBiao *lie = nullptr;
    QString liebiaoSelect;    // the list's base SELECT (see TBaoGaoBiaoDanChaXun)
    QVector<QPair<QString, QString>> liebiaoLie; // grid columns: field, header
    QString xingMingLie;      // the column the local filter matches
    QString formTab;          // object name and text of the form tab
    QString formTabText;
    QString listTabText;
    QString listHeading;
    QString riQi1;            // labels of the two date edits
    QString riQi2;
    QString shanChu;          // delete and open buttons
    QString daKai;
    QString baoGaoQu;         // the report area
};

class TBaoGaoBiaoDanFrm : public GLO_ChuangKou_DuoKaiChuangKou {
    Q_OBJECT
public:
    ~TBaoGaoBiaoDanFrm() override;

    // The form state: what the form shows.
    struct TZhuangTai {
        qint64 liushuisn = -1;   // stored report, -1 while not stored
        QString guid;
        QDateTime banben;        // R_LASTMODIFYTIME the form read or wrote
        qint64 zuozhe = -1;      // author
        qint64 bingren = -1;     // patient
    };
    const TZhuangTai &ZhuangTai() const { return m_state; }
    qint64 ChaXunBingRen() const { return Edit_ChaXunBingRenXingMing->Tag; }

    void Button_XuanBingRenClick();        // "创建新报告"
    void Button_SaveClick();               // "保存报告"
    void Button5Click();                   // open the list's current report
    void Button_WenShuGuanHuClick();       // delete the list's current report
    void Button_ChaXunClick();             // "执行查询"
    void CornerButton_ZhiDingJiaoFeiRenClick(); // the list's patient filter
    void Button3Click();                   // "报告转图片 "
    void Button4Click();                   // "打印该报告"

    // The picture of the report area as shown, at print resolution.
    QImage KuaiZhao();
    // The proposed file name of the picture (safe, ".JPG").
    QString TuPianMoRenMing() const;
    // Writes the snapshot to `path` (".JPG" added when it has no extension), in the format the
    // extension names; shows "操作成功!" or "操作失败!" and why.
    bool BaoCunTuPian(const QString &path);

    QTabWidget *Tabs = nullptr;
    QWidget *TabItem_BaoGao = nullptr;
    QWidget *TabItem_ChaXun = nullptr;
    QWidget *BaoGaoQu = nullptr; // the report area
    QScrollArea *ScrollBox = nullptr;
    QPushButton *Button_XuanBingRen = nullptr;
    QPushButton *Button2 = nullptr;
    QPushButton *Button3 = nullptr;
    QPushButton *Button_Save = nullptr;
    QPushButton *Button4 = nullptr;
    // the list tab: a query page of the shared query-window base
    TChaXunYe ChaXunYe;
    QDateEdit *DateEdit_Dt1 = nullptr;
    QDateEdit *DateEdit_Dt2 = nullptr;
    QPushButton *Button_ChaXun = nullptr;
    TXuanZeBianJi *Edit_ChaXunBingRenXingMing = nullptr;
    QPushButton *CornerButton_ZhiDingJiaoFeiRen = nullptr;
    QPushButton *Button1 = nullptr;
    QPushButton *CornerButton_ExportToXls = nullptr;
    QPushButton *Button_WenShuGuanHu = nullptr;
    QPushButton *Button5 = nullptr;
    TFilteredGrid &StringGrid_ChaXun = ChaXunYe.Grid;

    // A control of the report area by name.
    template <class T>
    T *Kong(const QString &name) const
    {
        return BaoGaoQu->findChild<T *>(name, Qt::FindDirectChildrenOnly);
    }

protected:
    TBaoGaoBiaoDanFrm(QWidget *Owner, TmyUserSecurityData &usd, const TBaoGaoBiaoDanPeiZhi &peizhi);
    // Builds the window; called by the derived constructor once its members exist.
    void JianLi();

    // The paper form: every data control a direct child of `area`, named as its column table says.
    virtual void JianLiBaoGaoQu(QWidget *area) = 0;
    // Prefill of a new report from the patient archive and the operator.
    virtual void TianXinBaoGao(const TPatientData &pd) = 0;
    // The first failing check's text, empty when the form may be saved.
    virtual QString JianCha() const = 0;
    // Shown patient facts and author name from a list row.
    virtual void TianLieBiaoXinXi(int row) = 0;
    virtual QString ShanChuQueRen(int row) const = 0;
    // The two texts the picture's proposed name is made of.
    virtual QString TuPianMingZi() const = 0;

    // Helpers for the paper forms.
    QLineEdit *BianJi(const QString &name, int width = 0);  // an edit of the report area
    QLabel *BiaoQian(const QString &text);                  // a caption of the report area
    QLabel *BiaoTi(const QString &text);                    // the form's heading
    QRadioButton *DanXuan(const QString &name, const QString &text);
    QCheckBox *FuXuan(const QString &name, const QString &text);
    QFrame *XianTiao();                                     // a ruled line across the form
    // One line of the form: the widgets left to right.
    QHBoxLayout *Hang(QVBoxLayout *into, const QList<QWidget *> &widgets);
    // Widgets in running order on a grid of `columns` columns `unit` pixels wide, each taking
    // as many columns as its text needs, wrapping to the next line.
    QGridLayout *PaiLie(QVBoxLayout *into, const QList<QWidget *> &widgets, int columns, int unit);
    QString WenBen(const QString &editName) const;          // an edit's trimmed text
    void SheWenBen(const QString &editName, const QString &text);
    // Shows the sex with the two disabled buttons: "男" checks the male one, anything else the female.
    void SheXingBie(const QString &xb);
    // Sets the given edits read-only.
    void ZhiDu(const QStringList &names);

    TmyUserSecurityData &m_pUSD;
    TBaoGaoBiaoDanPeiZhi m_peizhi;
    TBaoGaoBiaoDanChaXun m_query;
    std::unique_ptr<TBaoGaoBianMa> m_bianma;
    TZhuangTai m_state;

    void QingKongBaoGao();

private:
    void buildFormTab();
    void buildListTab();
    int currentListRow() const;
};
