#pragma once
// The selection dialog every chooser derives from: a title label, an optional search box
// (TSouSuoKuang), one grid over a DataSet, and the buttons "确定" and "退出".
//
// Choosing: "确定", a double click on a row, or Enter (except the Enter of a scan in the
// search box) calls WriteChoice for the current row and ends with modal result 1; nothing
// happens on an empty list. "退出", Esc and the title bar's close end with modal result 2.

#include "core/UGlo_ChuangKouJiLei.h"
#include "core/USouSuoKuang.h"
#include "data/fb/DataSet.h"

#include <QList>
#include <QPair>

class QLabel;
class QPushButton;
class QTableView;
class QVBoxLayout;
class TmyUserSecurityData;
class TzqkParam;
struct TXuanZeChaXun;
namespace fb {
class DataSetModel;
}

class TXuanZeDlg : public GLO_ChuangKou_DuiHuaKuang {
    Q_OBJECT
public:
    TXuanZeDlg(QWidget *AOwner, const TmyUserSecurityData *usd, TzqkParam &ps);

    QLabel *TitleLabel() const { return m_title; }
    QTableView *Grid() const { return m_grid; }
    fb::DataSetModel *Model() const { return m_model; }
    // Null when the dialog has no search box.
    TSouSuoKuang *SearchBox() const { return m_search; }
    QPushButton *OkButton() const { return m_ok; }
    QPushButton *ExitButton() const { return m_exit; }
    // The rows shown.
    const fb::DataSet &Rows() const;

    // Takes the current row: WriteChoice, then modal result 1. Nothing on an empty list.
    void QueDing();

    // The title a chooser shows: the caller's caption in ps.val1 when it holds one, else `dflt`.
    static QString TitleFrom(const TzqkParam &ps, const QString &dflt);

protected:
    // The heading above the grid (e.g. "选择项目").
    void SetTitle(const QString &text);
    // The caption right above the grid (e.g. "项目列表："); none when not set.
    void SetListCaption(const QString &text);
    // Adds the search box above the grid; Down in it moves to the grid.
    TSouSuoKuang *AddSearchBox(bool withScanMode, TSouSuoKuang::Trigger trigger = TSouSuoKuang::Trigger::Typing);
    // The columns shown, in this order, as (field, caption); the other fields stay hidden.
    void SetColumns(const QList<QPair<QString, QString>> &columns);
    // Runs the query and shows its rows with the first one current. On failure the person is
    // told why, the list stays as it was and the result is false.
    bool ShowQuery(const TXuanZeChaXun &q);
    void ShowRows(fb::DataSet rows);

    // Writes the chosen row into the caller's block.
    virtual void WriteChoice(const fb::DataSet &rows, int row) = 0;

    void keyPressEvent(QKeyEvent *e) override;

    const TmyUserSecurityData *m_pUSD;
    TzqkParam &m_param;

private:
    void applyColumns();

    QVBoxLayout *m_layout = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_listCaption = nullptr;
    TSouSuoKuang *m_search = nullptr;
    QTableView *m_grid = nullptr;
    fb::DataSetModel *m_model = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_exit = nullptr;
    QList<QPair<QString, QString>> m_columns;
};
