#pragma once
// "科室部门设置管理": the clinic's departments, added or edited in a drawer; departments are
// closed, never deleted.

#include "widgets/UCheckColumnModel.h"
#include "core/UGlo_ChuangKouJiLei.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class TmyUserSecurityData;

class TDeptManageFrm : public GLO_ChuangKou_DuiHuaKuang {
    Q_OBJECT
public:
    TDeptManageFrm(QWidget *AOwner, TmyUserSecurityData &usd);
    ~TDeptManageFrm() override;

    void Button1Click();           // "增加科室"
    void Button4Click();           // "修改信息"
    void CornerButton_SaveClick(); // "存盘"
    void OpenDeptList();
    bool LocateDept(qint64 deptsn) { return m_depts.locate(QStringLiteral("DEPTSN"), deptsn); }
    bool DrawerOpen() const;

    TFilteredGrid m_depts;
    QPushButton *Button1 = nullptr;
    QPushButton *Button4 = nullptr;
    QPushButton *Button_Exit = nullptr;
    QPushButton *CornerButton_ExportToXls = nullptr; // "导出Excel表": the department list
    QPushButton *CornerButton_Save = nullptr;
    QPushButton *CornerButton_Cancel = nullptr;
    QGroupBox *Drawer = nullptr;
    QLineEdit *Edit_Name = nullptr;
    qint64 Edit_NameTag = -1;
    QComboBox *PopupBox_Kind = nullptr;
    QCheckBox *CheckBox_IsLocked = nullptr;
    QLineEdit *Edit_GuaHaoDanQianZhui = nullptr;

private:
    void buildUi();
    // Departments other than `except` already named `name`.
    int sameNameCount(const QString &name, qint64 except);
    void refuseDuplicate(const QString &name);

    TmyUserSecurityData &m_usd;
};
