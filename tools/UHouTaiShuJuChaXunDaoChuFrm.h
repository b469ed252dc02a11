#pragma once
// The SQL command query and export window: a clinic user pastes a query the developer wrote for
// them, runs it and exports the result. Only one SELECT is run (the database says what the text
// is), on a connection of the window's own and in a read-only transaction; a slow query can be
// cancelled from the program's wait notice. Anything else is refused with a clear message.

#include "core/UGlo_ChuangKouJiLei.h"
#include "data/fb/FbConnection.h"

#include <memory>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class TmyUserSecurityData;
namespace fb {
class DataSetModel;
}

class THouTaiShuJuChaXunDaoChuFrm : public GLO_ChuangKou_DuoKaiChuangKou {
    Q_OBJECT
public:
    THouTaiShuJuChaXunDaoChuFrm(QWidget *Owner, TmyUserSecurityData &usd);
    ~THouTaiShuJuChaXunDaoChuFrm() override;

    void Button_ChaXunClick(); // "执行SQL命令"
    void Button6Click();       // "粘贴"
    const fb::DataSet &ShuJu() const;

    QPlainTextEdit *Memo_Command = nullptr;
    QLabel *Label_Result = nullptr;
    QTableView *StringGrid1 = nullptr;
    fb::DataSetModel *Model = nullptr;
    QPushButton *Button_ChaXun = nullptr;
    QPushButton *CornerButton2 = nullptr; // "导出Excel表"
    QPushButton *Button5 = nullptr;       // "清空SQL命令"
    QPushButton *Button6 = nullptr;       // "粘贴"
    QPushButton *Button_Exit = nullptr;

private:
    TmyUserSecurityData &m_pUSD;
    std::unique_ptr<fb::Connection> m_connection;
};
