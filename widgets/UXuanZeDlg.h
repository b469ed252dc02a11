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
    // Puts `panel` beside the grid (choosers that show the lines of the current row).
    void SetSidePanel(QWidget *panel);
    // Runs the query and shows its rows with the first one current. On failure the person is
    // told why, the list stays as it was and the result is false.
    bool ShowQuery(const TXuanZeChaXun &q);
    void ShowRows(fb::DataSet rows);
    // Puts `w` to the right of the grid (a preview of the current row).
    void AddBesideGrid(QWidget *w);
    // The current row changed (-1: none, also after a list without rows was shown).
    virtual void CurrentRowChanged(int row) { Q_UNUSED(row); }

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
    QWidget *m_listArea = nullptr; // the grid, or the splitter holding it and a side panel
    fb::DataSetModel *m_model = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_exit = nullptr;
    QList<QPair<QString, QString>> m_columns;
};

class TCheckColumnModel;

// A chooser of stored prescriptions: beside the list, the lines of the current row and the
// count of its lines whose catalogue item is withdrawn ("本单有 %d 个项目已经下架").
class TXuanZeMingXiDlg : public TXuanZeDlg {
    Q_OBJECT
public:
    TXuanZeMingXiDlg(QWidget *AOwner, const TmyUserSecurityData *usd, TzqkParam &ps);

    QTableView *LinesGrid() const { return m_linesGrid; }
    QLabel *XiaJiaLabel() const { return Label_XiaJiaXiangMu; }
    const fb::DataSet &Lines() const;

protected:
    // Call once the list's columns are set: the search box, the line columns and the first list.
    void Start(const QList<QPair<QString, QString>> &lineColumns);
    QVBoxLayout *SideLayout() const { return m_side; }
    virtual TXuanZeChaXun ListQuery(const QString &typed) const = 0;
    // The lines of rows[row]; each carries ISLOCKED.
    virtual TXuanZeChaXun LinesQuery(const fb::DataSet &rows, int row) const = 0;
    // Adds what the list shows but the database does not hold (e.g. an age at a date).
    virtual void PrepareRows(fb::DataSet &rows) const { Q_UNUSED(rows) }
    // Fills the detail fields beside the lines (row -1: none).
    virtual void ShowDetails(const fb::DataSet &rows, int row) { Q_UNUSED(rows) Q_UNUSED(row) }

private:
    void reload(const QString &typed);
    void showCurrent();

    QVBoxLayout *m_side = nullptr;
    QLabel *Label_XiaJiaXiangMu = nullptr;
    QTableView *m_linesGrid = nullptr;
    TCheckColumnModel *m_lines = nullptr;
    QList<QPair<QString, QString>> m_lineColumns;
};
