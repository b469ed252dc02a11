#pragma once
// The grid export frame: the small panel through which a list window exports the rows of one
// of its grids to an Excel file. The operator ticks the columns to export, puts them in order,
// may keep the choice as a named layout of their own for that window and grid, and exports.
//
// A grid is a QTableView over any model:
// - a column is offered when the model names the dataset field it shows through the header role
//   GridMemberNameRole (fb::DataSetModel does; other models set it on their header) and the
//   view does not hide it; the list starts in the order the grid shows its columns;
// - a column's position (kept in layouts and handed to the export) is its model column, which
//   does not change when the operator drags the grid's columns around;
// - the grid name is the view's objectName;
// - the container class name is the class name of the first ancestor of the view that is a
//   window (isWindow()) or one of the program's frames (a class named "TFrame_…"), so a frame
//   used in several windows keeps one set of layouts.
// Layouts are kept per (operator, container class name, grid name, layout name).

#include <QPointer>
#include <QTableView>
#include <QWidget>

class QLabel;
class QListWidget;
class QMenu;
class QPushButton;
class TmyUserSecurityData;

class TFrame_ShuJuDaoChu : public QWidget {
    Q_OBJECT
public:
    // What each entry of the column list carries besides its text and tick.
    static constexpr int TagRole = Qt::UserRole;           // the column's position
    static constexpr int TagStringRole = Qt::UserRole + 1; // the column's member name

    explicit TFrame_ShuJuDaoChu(QWidget *parent = nullptr);
    ~TFrame_ShuJuDaoChu() override;

    // Attaches the operator and the grid. The grid already attached keeps the operator's ticks
    // and order; another grid (or none) rebuilds the list.
    void AttachToTLinkGridToDataSource(const TmyUserSecurityData *usd, QTableView *linker);
    QTableView *Linker() const { return m_Linker; }

    void ShuaXinLanMu();          // rebuild the column list from the grid ("重置")
    void Button_UpClick();        // "^"
    void Button_DownClick();      // "v"
    void Button_DaoChuClick();    // "导出"
    void Button_CunGeShiClick();  // "存格式"
    void Button_TaoGeShiClick();  // "套格式": the menu of saved layouts, a pick applies one
    void Button_ShanGeShiClick(); // "删格式": the menu of saved layouts, a pick deletes one
    void TaoYongGeShi(qint64 danjuhao);
    void ShanChuGeShi(qint64 danjuhao);

    // The container class name of a grid (see above); empty when there is none.
    static QString RongQiLeiXingMing(const QWidget *grid);
    // The positions of the ticked entries, in list order.
    QList<int> XuanZeLie() const;

    QLabel *Label_Title = nullptr;
    QListWidget *ListBox1 = nullptr;
    QPushButton *Button_DaoChu = nullptr;
    QPushButton *Button_Up = nullptr;
    QPushButton *Button_Down = nullptr;
    QPushButton *Button_ChongZhi = nullptr;
    QPushButton *Button_TaoGeShi = nullptr;
    QPushButton *Button_CunGeShi = nullptr;
    QPushButton *Button_ShanGeShi = nullptr;
    QMenu *PopupMenu1 = nullptr;

private:
    void buildUi();
    void fadeIn();
    // Hides the popup the frame sits in before a dialog opens; true when it was shown.
    bool closePopup();
    void saveLayout(const QString &name, const QString &container, const QString &grid);
    void moveSelected(int step);
    // The container class name when an operator and a grid are attached, else empty.
    QString layoutContainer() const;
    // Fills PopupMenu1 with the operator's layouts for this window and grid under `title` and
    // opens it at `at`; a pick hands the layout number to `pick`. False when there are none.
    bool showLayoutMenu(const QString &title, QPushButton *at, void (TFrame_ShuJuDaoChu::*pick)(qint64));

    const TmyUserSecurityData *m_pUSD = nullptr;
    QPointer<QTableView> m_Linker;
};

// Offers the export of a list window's grid: the popup "Popup_DaoChuShuJu" of the window that
// holds `button` (made on first use, holding the frame "Frame_ShuJuDaoChu1"), attached to
// `grid` and the operator and opened below `button`. Returns the frame.
TFrame_ShuJuDaoChu *ShowShuJuDaoChuPopup(QWidget *button, const TmyUserSecurityData *usd, QTableView *grid);

// The "导出Excel表" button of a list window, wired to ShowShuJuDaoChuPopup for `grid`. The
// operator is read when the button is pressed.
QPushButton *CreateDaoChuExcelButton(QWidget *parent, const TmyUserSecurityData *usd, QTableView *grid);
