#pragma once
// "医保接口参数及机构和科室人员赋码配置": the shared interface row, this workstation's gateway
// and card-reader settings (50010-50016), the SM2/SM4 keys, the staff and department codes with
// the department upload (3401A) and revocation (3403), and the medical types the clinic may
// settle. Everything is saved when the dialog closes (and when a row is left). The secrets (SK,
// SM2 private key, SM4 password) are never put into a control: their fields start empty, show
// masked what is typed, and an empty field keeps the stored value.

#include "insurance/gateway/UYBJK_HuNan.h"
#include "core/UGlo_ChuangKouJiLei.h"

#include <QHash>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class TmyUserSecurityData;
namespace fb {
class DataSetModel;
}

class TYiBaoDingDianJiGouFuMa : public GLO_ChuangKou_DuiHuaKuang {
    Q_OBJECT
public:
    TYiBaoDingDianJiGouFuMa(QWidget *Owner, TmyUserSecurityData &usd);

    // Writes the interface row, the current staff and department rows and the workstation's
    // settings; false (after showing why) when something could not be written.
    bool BaoCunPeiZhi();
    void Button_CeShiClick();            // "接口测试": the settlement window on the saved settings
    void Button_JiaoYanMiYaoClick();     // "校验公匙、私匙是否匹配"
    void Button_KuaiXuanClick();         // "快选"
    void Button_KeShiShangChuanClick();  // "科室赋码单个上传"
    void Button_KeShiCheXiaoClick();     // "当前科室赋码单个撤销"
    void Button_KeShiKeBieClick();       // department specialty "选择"
    void Button_YiShiZhiChengClick();    // doctor's title "选择"
    void Button_YaoShiZhiChengClick();   // pharmacist's title "选择"
    void Button_KaiTongClick();          // "开通医疗类别"
    void Button_TingZhiClick();          // "停止医疗类别"
    // The path of the card-reader library as stored: absolute, a bare name taken in the
    // program's folder; empty stays empty.
    static QString DuKaKuLuJing(const QString &typed);

    QTabWidget *TabControl1 = nullptr;
    QHash<QString, QLineEdit *> JiGouEdits; // shared row text columns by column name
    QCheckBox *CheckBox_SM2 = nullptr, *CheckBox_SM4 = nullptr, *CheckBox_MoHu = nullptr, *CheckBox_DuKa = nullptr;
    QLineEdit *Edit_SM2PrivateKey = nullptr, *Edit_SM4Password = nullptr, *Edit_KuCunQiShiRiQi = nullptr;
    QHash<int, QLineEdit *> BenJiEdits; // workstation settings by key (50010-50016)
    QPushButton *Button_KuaiXuan = nullptr, *Button_JiaoYanMiYao = nullptr, *Button_CeShi = nullptr;
    QTableView *Grid_User = nullptr, *Grid_Dept = nullptr, *Grid_MedType = nullptr;
    fb::DataSetModel *m_userModel = nullptr, *m_deptModel = nullptr, *m_medTypeModel = nullptr;
    QHash<QString, QLineEdit *> UserEdits; // staff code columns by name
    QLineEdit *Edit_DeptYiBaoBianMa = nullptr, *Edit_DeptKeBie = nullptr;
    QPushButton *Button_KeShiShangChuan = nullptr, *Button_KeShiCheXiao = nullptr, *Button_KeShiKeBie = nullptr,
                *Button_YiShiZhiCheng = nullptr, *Button_YaoShiZhiCheng = nullptr, *Button_KaiTong = nullptr,
                *Button_TingZhi = nullptr, *Button_TuiChu = nullptr;

protected:
    void done(int r) override;

private:
    void buildUi();
    void load();
    void openUsers(qint64 locate = -1);
    void openDepts(qint64 locate = -1);
    void openMedTypes();
    void showUser();
    void showDept();
    bool saveUser();
    bool saveDept();
    qint64 currentKey(QTableView *grid, fb::DataSetModel *m, const char *field) const;
    TmyUserSecurityData &m_pUSD;
    qint64 m_shownUser = -1, m_shownDept = -1;
    QString m_deptCatyValue;
};
