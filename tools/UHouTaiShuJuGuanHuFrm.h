#pragma once
// The back-office database console for the people who service the clinic database: typed
// queries, statements that change data or structure, script files, the structure tree, all user
// indexes on or off, a GUID, the server time and the pinyin search codes.
//
// It opens only for an operator signed in at its entry who holds the console right, and works
// on a connection of its own. Queries run in a read-only transaction. Whatever changes data or
// structure (a statement, a script, the index switch, the pinyin codes) is confirmed first and
// written to the audit log (who, when, what) before it runs.

#include "core/UGlo_ChuangKouJiLei.h"
#include "core/UmyUserSecurityData.h"
#include "data/fb/FbConnection.h"

#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class QTreeWidget;
class QTreeWidgetItem;
namespace fb {
class DataSetModel;
}

class THouTaiShuJuGuanHuFrm : public GLO_ChuangKou_DuiHuaKuang {
    Q_OBJECT
public:
    // `usd`: the operator signed in at the entry. Opens the console's own connection; when that
    // fails the reason is shown and every database button stays disabled.
    THouTaiShuJuGuanHuFrm(QWidget *Owner, const TmyUserSecurityData &usd);
    ~THouTaiShuJuGuanHuFrm() override;

    // Chooses the script file to run (a file dialog; tests answer in its place).
    static std::function<QString(QWidget *parent)> &XuanZeJiaoBen();

    void Button1Click();  // RunSelect
    void Button2Click();  // Exe DDL/DML
    void Button3Click();  // Commit
    void Button4Click();  // Rollback
    void Button7Click();  // RunScript(Ansi)
    void Button10Click(); // Active All Index
    void Button11Click(); // Inactive All Index
    void Button12Click(); // Gen Guid
    void Button13Click(); // Gen Server Now()
    void Button_PinYinCodeClick();
    void ShuaXinJieGouShu(); // Refresh DB Structure Tree
    void OnDbStructureItemDblClick(QTreeWidgetItem *item);

    // The indexes the switch acts on: user indexes that are not unique, whose names do not
    // start with RDB and that no constraint uses (NAME, STATUS 0/1).
    static fb::DataSet YongHuSuoYin(fb::Connection &c);
    // `name` as a quoted identifier ("a""b").
    static QString YinHao(const QString &name);

    fb::Connection *LianJie() const { return m_connection.get(); }
    const fb::DataSet &ShuJu() const;

    QPlainTextEdit *Memo_Command = nullptr;
    QPlainTextEdit *Memo_History = nullptr;
    QLabel *Label_Result = nullptr;
    QTableView *Grid = nullptr;
    fb::DataSetModel *Model = nullptr;
    QTreeWidget *TreeView_Struct = nullptr;
    QLineEdit *Edit_GuidStr = nullptr;
    QLineEdit *Edit_NowFloatString = nullptr;
    QCheckBox *CheckBox_JCXXB = nullptr; // "Include G_JCXXB"
    QCheckBox *CheckBox_3MXX = nullptr;  // "Include G_3MXX"
    QCheckBox *CheckBox_HuLue = nullptr; // "Ignore Exists"
    QPushButton *Button1 = nullptr, *Button2 = nullptr, *Button3 = nullptr, *Button4 = nullptr, *Button5 = nullptr,
                *Button6 = nullptr, *Button7 = nullptr, *Button8 = nullptr, *Button9 = nullptr, *Button10 = nullptr,
                *Button11 = nullptr, *Button12 = nullptr, *Button13 = nullptr, *Button_PinYinCode = nullptr,
                *Button_Exit = nullptr;

private:
    void buildUi();
    QString yuJu() const;
    void liShi(const QString &sql);
    void cuoWu(const std::exception &e);
    // Asks `question`, then writes the audit line; true when the work may go on.
    bool queRenBingJiLu(const QString &question, const QString &leixing, const QString &yuju);
    void suoYinKaiGuan(bool active);

    TmyUserSecurityData m_usd;
    std::unique_ptr<fb::Connection> m_connection;
};
