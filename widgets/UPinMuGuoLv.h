#pragma once
// The item filter of the query windows: a read-only field showing "(全部)" or the chosen item,
// with "选择" opening the catalogue picker (withdrawn items excluded, every category offered).
// A filter over stock refuses items outside the four stock categories.

#include <QWidget>

class QLineEdit;
class QPushButton;
class TmyUserSecurityData;

class TPinMuGuoLv : public QWidget {
    Q_OBJECT
public:
    TPinMuGuoLv(QWidget *parent, const TmyUserSecurityData *usd, bool kuCunOnly);

    QLineEdit *Edit = nullptr;
    QPushButton *Button = nullptr;

    qint64 MLSN() const { return m_mlsn; } // -1: "(全部)"
    void QuanBu();
    void XuanZe(); // "选择"
    // Sets the chosen item without the picker (a window opened for one item).
    void SheZhi(qint64 mlsn, const QString &mc);
    // The picker offers withdrawn items too (they may still hold stock).
    void BaoHanTingYong(bool on) { m_tingYong = on; }
    // "No item" shows `text` (with `prompt` greyed in an empty field) in place of "(全部)":
    // for filters where an item is one of several conditions, not "every item".
    void SheZhiWeiXuanWenBen(const QString &text, const QString &prompt = QString());

signals:
    void XuanDingPinMu(); // an item was chosen (not on "(全部)")

private:
    const TmyUserSecurityData *m_usd;
    bool m_kuCunOnly;
    qint64 m_mlsn = -1;
    bool m_tingYong = false;
    QString m_weiXuan = QStringLiteral("(全部)");
};
