#pragma once
// The batch entry of the hygiene registers: entries are checked one by one, collected in a
// batch grid and stored together. The window keeps its own records; this part owns the grid,
// "剔除…" with its question, "本单存盘" with the count question, and keeps the batch when the
// store fails so that nothing typed is lost. The free helpers mark a field that refused its
// input, fill the operator and supplier lists, and move Enter on to the next field.

#include "data/fb/DataSet.h"

#include <QDate>
#include <QObject>
#include <QStringList>
#include <functional>

class QComboBox;
class QHBoxLayout;
class QPushButton;
class QTableWidget;
class QVBoxLayout;
class QWidget;

namespace DengJiJianCha {
// A date typed as eight digits yyyyMMdd naming a real day of the years 1900 to 2100; an
// invalid QDate otherwise.
QDate RiQi8(const QString &typed);
// A whole number above 0 of at most `weiShu` digits; -1 otherwise.
int ShuLiang(const QString &typed, int weiShu = 3);
} // namespace DengJiJianCha

namespace DengJiGongJu {
// Red glow on the field, the message in a balloon beside it and the focus on it.
void BiaoJi(QWidget *container, QWidget *field, const QString &msg);
// The unlocked operators as "name (id)  [department]", by department and name, first chosen;
// with none the list holds one disabled line saying so and the chosen id is -1.
void TianCaoZuoYuan(QComboBox *combo, const fb::DataSet &ops);
// The unlocked suppliers by number, first chosen; with none, as above.
void TianGongHuoShang(QComboBox *combo, const fb::DataSet &suppliers);
fb::DataSet GongHuoShangLieBiao();
// The id of the chosen item; -1 when the list is empty.
qint64 XuanZhongId(const QComboBox *combo);
// Enter in one of the widgets moves the focus to the next one and selects an edit's text.
void HuiCheXiaYiGe(QObject *owner, const QList<QWidget *> &order);
} // namespace DengJiGongJu

class TPiLiangDengJi : public QObject {
    Q_OBJECT
public:
    // Builds the batch grid (titled `title`, with `headers`) and the three buttons into `into`.
    TPiLiangDengJi(QWidget *page, QVBoxLayout *into, const QString &title, const QStringList &headers,
                   const QString &tiChuAnNiu);

    QTableWidget *Grid = nullptr;
    QPushButton *Button_NaRuDengJi = nullptr;  // "纳入登记"
    QPushButton *Button_TiChuTiaoMu = nullptr; // "剔除品目" / "剔除项目"
    QPushButton *Button_DanJuCunPan = nullptr; // "本单存盘"
    QHBoxLayout *AnNiuHang = nullptr;

    // The window's side: the question before removing batch row r, removing it, storing the
    // whole batch (true when stored) and emptying it after a successful store.
    std::function<QString(int)> tiChuWenBen;
    std::function<void(int)> tiChu;
    std::function<bool()> cunPan;
    std::function<void()> qingKong;

    // Shows the window's records, one string list per row.
    void ShuaXin(const QList<QStringList> &rows);
    int HangShu() const;
    int DangQianHang() const;

    void Button_TiChuTiaoMuClick();
    void Button_DanJuCunPanClick();
};
