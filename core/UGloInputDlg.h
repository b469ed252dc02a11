#pragma once
// "数据输入": the modal dialog that asks for one value of a given kind. Reached only through
// TzqkFunPack::DoInputBox / DoInputBoxCallBack.
//
// Values returned in val1 of the parameter block, by kind:
//   text      the edit's text as typed (not trimmed)
//   date      the date at 00:00
//   time      the time on the zero day 1899-12-30
//   date-time the date of the date box with the time of the time box
//   integer   int
//   float     Decimal (exact, so amounts typed here stay exact; asDouble() reads it too)
//   list      the selected index, -1 for none
//   Boolean   whether "是" is chosen

#include "UGlo_ChuangKouJiLei.h"
#include "UGlobalDefine.h"

#include <QElapsedTimer>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimeEdit;

class TGloInputDlg : public GLO_ChuangKou_DuiHuaKuang {
    Q_OBJECT
public:
    // Enter and Escape in the edit are ignored this long after the dialog appeared, so that
    // the key that opened it does not close it at once.
    static constexpr int KeyGuardMs = 300;

    TGloInputDlg(QWidget *Owner, TUsualInputFrmType nType, const TValue &inivalue,
                 const TValue &inivalueextra, const QString &strPrompt, TzqkParam *returnParam);
    ~TGloInputDlg() override;

    void Button_OKClick();

    TUsualInputFrmType m_type;
    TzqkParam *m_returnparam;
    QElapsedTimer m_StartTimeTick;

    QLabel *Label_String = nullptr;
    QLineEdit *Edit_String = nullptr;
    QLabel *Label_Date = nullptr;
    QDateEdit *DateEdit_Date = nullptr;
    QLabel *Label_Time = nullptr;
    QTimeEdit *TimeEdit_Time = nullptr;
    QLabel *Label_DateTime = nullptr;
    QDateEdit *DateEdit_DateTime = nullptr;
    QTimeEdit *TimeEdit_DateTime = nullptr;
    QLabel *Label_SingleList = nullptr;
    QComboBox *ComboBox_SingleList = nullptr;
    QLabel *Label_Boolean = nullptr;
    QRadioButton *RadioButton_Boolean_True = nullptr;
    QRadioButton *RadioButton_Boolean_False = nullptr;
    QPushButton *Button_OK = nullptr;
    QPushButton *Button_Cancle = nullptr;

    // The control that takes the value for the dialog's kind.
    QWidget *ValueControl() const;

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    void buildLayout();
    void showInitialValue(const TValue &inivalue, const TValue &inivalueextra);
    bool keyGuardPassed() const;
    void stepNumber(int delta);
};
