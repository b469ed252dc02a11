#pragma once
// "员工及权限管护": the operators, a drawer to add or edit one, and the rights of the selected
// operator granted or withdrawn by double click.

#include "widgets/UCheckColumnModel.h"
#include "core/UGlo_ChuangKouJiLei.h"

#include <QImage>

class QCheckBox;
class QComboBox;
class QDialog;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TMyDataModule;
class TmyUserSecurityData;

// Keeps at least one way into staff and rights management: the operators who can manage
// rights are those allowed to sign in, not locked, and granted right 10020 (the right that
// counts as soon as rights control is on). The last of them may not be locked, lose the login
// role or lose that right.
class TGuanLiYuanBaoHu {
public:
    explicit TGuanLiYuanBaoHu(TMyDataModule &dm) : m_dm(dm) {}
    // Is the operator one of those who can manage rights now?
    bool ShiGuanLiYuan(qint64 usersn);
    // How many others besides `usersn` can manage rights.
    int QiTaGuanLiYuanShu(qint64 usersn);
    // Would saving the operator with these flags leave nobody to manage rights?
    bool BaoCunHuiSuoSi(qint64 usersn, bool locked, bool loginRole);
    // Would withdrawing right 10020 from the operator leave nobody to manage rights?
    bool QuXiaoQuanXianHuiSuoSi(qint64 usersn);

    static QString SuoSiTiShi_ZhangHao(const QString &name);
    static QString SuoSiTiShi_QuanXian(const QString &name);

private:
    TMyDataModule &m_dm;
};

class TUserManageFrm : public GLO_ChuangKou_DuiHuaKuang {
    Q_OBJECT
public:
    TUserManageFrm(QWidget *AOwner, TmyUserSecurityData &usd);
    ~TUserManageFrm() override;

    void Button1Click();              // "增加员工"
    void Button_XiuGaiXinXiClick();   // "修改信息"
    void CornerButton_SaveClick();    // "存盘"
    void Button_FenPeiQuanXianClick(); // "分配权限"
    void StringGrid_RightsCellDblClick(int row);
    // A picture file into one of the two picture boxes (what a double click on them chooses).
    bool LoadPictureFile(QLabel *box, const QString &path);

    void OpenUserList();
    // Selects the operator in the list; false when not listed.
    bool LocateUser(qint64 usersn) { return m_users.locate(QStringLiteral("USERSN"), usersn); }

    TFilteredGrid m_users;
    TFilteredGrid m_rights;
    qint64 m_rightsUserSN = -1;
    QString m_rightsUserName;

    QPushButton *Button1 = nullptr;
    QPushButton *Button_XiuGaiXinXi = nullptr;
    QPushButton *Button_FenPeiQuanXian = nullptr;
    QPushButton *Button_Exit = nullptr;
    QPushButton *CornerButton_ExportToXls = nullptr; // "导出Excel表": the staff list
    QPushButton *CornerButton_Save = nullptr;
    QPushButton *CornerButton_Cancel = nullptr;
    QGroupBox *Drawer = nullptr;
    QDialog *Popup_Rights = nullptr;

    QLineEdit *Edit_Name = nullptr;
    qint64 Edit_NameTag = -1;
    QComboBox *PopupBox_Sex = nullptr;
    QLineEdit *Edit_Password = nullptr;
    QLabel *ImageControl_UserPicture = nullptr;
    QComboBox *ComboBox_SuoShuKeShi = nullptr;
    QLineEdit *Edit_TelNO = nullptr;
    QLineEdit *Edit_IDNO = nullptr;
    QComboBox *ComboEdit_ZhiWu = nullptr;
    QComboBox *ComboEdit_ZhiCheng = nullptr;
    QComboBox *ComboBox_MoRenGuaHao = nullptr;
    QComboBox *ComboEdit_ZhenDuanShi = nullptr;
    QLineEdit *Edit_GuaHaoDanQianZhui = nullptr;
    QCheckBox *CheckBox_OperateRole = nullptr;
    QCheckBox *CheckBox_DoctorRole = nullptr;
    QCheckBox *CheckBox_NurseRole = nullptr;
    QCheckBox *CheckBox_IsLocked = nullptr;
    QCheckBox *CheckBox_YaoFangRole = nullptr;
    QCheckBox *CheckBox_ShouFeiRole = nullptr;
    QCheckBox *CheckBox_JianChaRole = nullptr;
    QCheckBox *CheckBox_JianYanRole = nullptr;
    QCheckBox *CheckBox_HouQinRole = nullptr;
    QLabel *ImageControl_QianMingTuPian = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildUi();
    QWidget *buildDrawer();
    void fillChoices();
    void openRights(qint64 usersn);
    void clearEditor();
    void openDrawer();
    void closeDrawer();
    QImage picture(QLabel *box) const;
    void setPicture(QLabel *box, const QImage &img);
    QList<QCheckBox *> roleBoxes() const;

    TmyUserSecurityData &m_usd;
};
