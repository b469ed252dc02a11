#pragma once
// The operator's own work notes: a list of his notes (newest first), a title and a text, and
// add, save and delete through the data module. Only the operator's own notes are ever listed.
// A failed add, save or delete says "操作失败!" with the reason and keeps what was typed.

#include "core/UGlo_ChuangKouJiLei.h"
#include "data/fb/DataSet.h"
#include "data/fb/FbConnection.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class TCheckColumnModel;
class TMyDataModule;
class TmyUserSecurityData;

class TWoDeGongZuoBiJiLei {
public:
    // The operator's notes whose title or text contains the typed text (cleaned here), newest
    // first.
    static QString Sql(const QString &typed, fb::Params &params, qint64 usersn);
    static fb::DataSet ChaXun(TMyDataModule &dm, qint64 usersn, const QString &typed);
};

class TWoDeGongZuoBiJiFrm : public GLO_ChuangKou_DuoKaiChuangKou {
    Q_OBJECT
public:
    TWoDeGongZuoBiJiFrm(QWidget *Owner, TmyUserSecurityData &usd);

    void Button_TianJiaClick();
    void Button_CunPanClick();
    void Button_ShanChuClick();
    void Edit_QueryChangeTracking();
    const fb::DataSet &ShuJu() const;
    // The note of the current row, -1 without one.
    qint64 DangQianBiJi() const;

    QTableView *Grid_BiJi = nullptr;
    TCheckColumnModel *Model = nullptr;
    QLineEdit *Edit_Query = nullptr;
    QLineEdit *Edit_ZhaiYao = nullptr;
    QPlainTextEdit *Memo_NeiRong = nullptr;
    QPushButton *Button_TianJia = nullptr;
    QPushButton *Button_CunPan = nullptr;
    QPushButton *Button_ShanChu = nullptr;
    QPushButton *Button_Exit = nullptr;

private:
    // Reloads the list and selects `liushuisn` (or the first note); false after a database error.
    bool shuaXin(qint64 liushuisn);
    void hangBianHua();

    TmyUserSecurityData &m_pUSD;
};
