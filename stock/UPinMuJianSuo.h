#pragma once
// The item search field of the entry windows (special prices, price change, receipt, issue): on
// the first key released it loads its copy of the catalogue (not withdrawn items) or of the
// batches once, then every key narrows the drop-down list to rows whose name or search code
// contains the typed text, in any case. Down and Up move in the list, Enter takes the current
// row (or opens the list when it is closed), Esc closes it; a double-click takes a row.
//
// A list that can be searched by barcode gets the check box "扫码" (SheSaoMa): while it is on,
// typing does not narrow the list; Enter looks the scanned code up and narrows the list to the
// rows of the items found, taking the row at once when only one is left. A code that matches no
// item changes nothing.

#include "widgets/UCheckColumnModel.h"

#include <QPointer>

#include <functional>

class QCheckBox;
class TMyDataModule;
class QHBoxLayout;
class QLineEdit;
class QSortFilterProxyModel;
class QTableView;

class TPinMuJianSuo : public QWidget {
    Q_OBJECT
public:
    using Loader = std::function<fb::DataSet()>;
    TPinMuJianSuo(QWidget *parent, Loader loader, const QVector<QPair<QString, QString>> &columns);
    ~TPinMuJianSuo() override;

    QLineEdit *Edit = nullptr;
    QTableView *List = nullptr; // the drop-down list, shown over the window under the field
    QCheckBox *CheckBox_SaoMa = nullptr; // only after SheSaoMa

    // Adds scan mode; `lookup` gives the items (MLSN) whose barcode is the code.
    using TiaoMaChaZhao = std::function<QList<qint64>(const QString &code)>;
    void SheSaoMa(TiaoMaChaZhao lookup);
    // The lookup on the clinic database: the items not withdrawn that carry the barcode.
    static QList<qint64> TiaoMaPinMu(TMyDataModule &dm, const QString &code);
    bool SaoMaMoShi() const;

    bool YiJiaZai() const { return m_loaded; }
    // The copy is read again on the next key (after the catalogue was changed).
    void ChongXinJiaZai() { m_loaded = false; }
    // Rows the list shows now.
    int HangShu() const;
    // A field of the current row; invalid when the copy is not loaded or the list is empty.
    QVariant ZhiDuan(const QString &field) const;
    bool YouDangQian() const;
    // What a key released in the field does (also called by tests).
    void ShaiXuan(const QString &typed);
    void XuanDing(); // Enter
    void SaoMa(const QString &code); // Enter in scan mode

signals:
    void DangQianBianHua(); // the current row changed
    void XuanDingLe();      // a row was taken

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void load();
    void showList();
    void placeList();
    void move(int step);
    void saoMaQieHuan(bool on);
    QPointer<QWidget> m_floating; // the list once it floats on the window
    Loader m_loader;
    TiaoMaChaZhao m_tiaoMa;
    QHBoxLayout *m_row = nullptr;
    QVector<QPair<QString, QString>> m_columns;
    bool m_loaded = false;
    TCheckColumnModel *m_model = nullptr;
    QSortFilterProxyModel *m_proxy = nullptr;
};
