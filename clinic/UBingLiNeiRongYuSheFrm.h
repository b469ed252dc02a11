#pragma once
// "病历内容预设": the user's own quick-pick texts of one subject, edited straight in the grid
// (shared flag, three category levels, the text). Every change is written at once through the
// data module, which lets a user change only his own presets; shared presets of colleagues are
// offered by the quick-pick menus but never listed here.

#include "widgets/UXuanZeChaXun.h"
#include "core/UGlo_ChuangKouJiLei.h"
#include "data/fb/DataSet.h"

#include <QAbstractTableModel>
#include <functional>

class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QTableView;
class TSouSuoKuang;
class TmyUserSecurityData;

// The list of the editor: the user's own presets of a subject, ordered as the menus show them.
class TBingLiNeiRongYuSheChaXun {
public:
    // The subjects, in the order of the subject box.
    static const QStringList &KeMuLieBiao();
    // With a cleaned text: the major category contains it as typed, or the other categories or
    // the text contain it upper-cased.
    static TXuanZeChaXun LieBiao(qint64 usersn, const QString &kemu, const QString &typed = QString());
};

// The editable grid model: columns 共享 (check box), 大类, 中类, 小类 and the text. A change
// calls the writer with the row as changed; the row keeps what was typed either way, so a
// failed write loses nothing and the next change writes it again.
class TBingLiNeiRongYuSheModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { GongXiang, DaLei, ZhongLei, XiaoLei, NeiRong, ColumnCount };
    using Writer = std::function<bool(const fb::DataSet &rows, int row)>;

    explicit TBingLiNeiRongYuSheModel(QObject *parent = nullptr) : QAbstractTableModel(parent) {}
    void setRows(fb::DataSet rows);
    const fb::DataSet &rows() const { return m_rows; }
    void setTextHeader(const QString &caption);
    void setWriter(Writer w) { m_writer = std::move(w); }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    static QString fieldOf(int column);

private:
    fb::DataSet m_rows;
    QString m_textHeader;
    Writer m_writer;
};

class TBingLiNeiRongYuSheFrm : public GLO_ChuangKou_DuiHuaKuang {
    Q_OBJECT
public:
    TBingLiNeiRongYuSheFrm(QWidget *Owner, const TmyUserSecurityData *usd, const QString &kemu);

    QString KeMu() const;
    QComboBox *ComboBox_KeMu = nullptr;
    TSouSuoKuang *SearchBox = nullptr;
    QTableView *Grid = nullptr;
    TBingLiNeiRongYuSheModel *Model = nullptr;
    QPushButton *Button_ZengJia = nullptr, *Button_JianShi = nullptr, *Button_ShuaXin = nullptr,
                *Button_ShanChu = nullptr, *Button_TuiChu = nullptr;
    QMenu *PopupMenu_YuLan = nullptr;

    void ZengJiaClick();
    void ShanChuClick();
    void ShuaXinClick();
    void JianShiXiaoGuoClick();
    void KeMuChange();
    // Commits a cell being edited, as leaving the row would.
    void PostEdit();

private:
    void open(const QString &typed);
    bool writeRow(const fb::DataSet &rows, int row);
    int currentRow() const;

    const TmyUserSecurityData *m_pUSD;
};
