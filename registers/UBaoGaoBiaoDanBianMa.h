#pragma once
// The encoding between the controls of a public-health report form and the columns of its
// table, driven by one column table per report: what a save binds, what an open fills and the
// full-row SELECT all come from the same rows, so a column is declared once.

#include "data/fb/DataSet.h"

#include <QDateTime>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

class QAbstractButton;
class QWidget;

// How a column is held on the form.
enum class TBaoGaoLieZhongLei {
    GuanJian,       // LIUSHUISN, R_GUID, R_LASTMODIFYTIME: the form state, not a control
    ZuoZhe,         // USERSN: the report's author (form state)
    BingRen,        // BINGRENSN: the report's patient (form state)
    WenBen,         // edit or memo <-> text, trimmed both ways
    DanXuan,        // radio group <-> code "1", "2", ... of the checked button, "0" for none
    FuXuan,         // check box <-> Boolean
    RiQiBiTian,     // "yyyyMMdd" edit <-> timestamp; a bad text is refused before saving
    RiQiKeXuan,     // the same, a bad or empty text stored as NULL
    TiZhong         // weight edit <-> number > 0, anything else NULL
};

struct TBaoGaoLie {
    QString column;
    TBaoGaoLieZhongLei kind = TBaoGaoLieZhongLei::WenBen;
    QString control;     // edit, memo or check box; empty for the form-state columns
    QStringList buttons; // radio group: the buttons in code order ("1" first)
    int width = 0;       // longest text the column takes (0: no limit)
};

using TBaoGaoLieBiao = QVector<TBaoGaoLie>;

class TBaoGaoBianMa {
public:
    // `area` is the report area; every control named by `lie` is one of its direct children.
    TBaoGaoBianMa(const TBaoGaoLieBiao &lie, QWidget *area);

    const TBaoGaoLieBiao &lie() const { return m_lie; }

    // The bound value of every column but the key, GUID and version, in table order: the author
    // and patient as given, the others from their controls (dates at the time of day of `now`).
    QVector<QPair<QString, QVariant>> BangDingZhi(const QDateTime &now, qint64 zuozhe, qint64 bingren) const;
    QVariant Zhi(const TBaoGaoLie &l, const QDateTime &now) const;
    // Fills every control column's control from row `row` of a full-row read.
    void TianChong(const fb::DataSet &ds, int row);
    void TianChong(const TBaoGaoLie &l, const QVariant &stored);
    // Clears every data control that is a direct child of the area (edits, memos, radio
    // buttons, check boxes); labels stay.
    void QingKong();
    // Gives the edits of the column table their length limits and the date edits their
    // eight-digit rule and prompt.
    void SheZhiShuRuGuiZe();

    // "SELECT <every column in table order> FROM <table> WHERE LIUSHUISN = :LIUSHUISN".
    static QString QuanHangSelect(const QString &table, const TBaoGaoLieBiao &lie);

    // ---- the rules, also used alone ----
    // A "yyyyMMdd" text joined with the time of day of `now`, or an invalid date-time.
    static QDateTime RiQi(const QString &text, const QDateTime &now);
    // The stored timestamp as "yyyyMMdd"; empty for NULL.
    static QString RiQiWenBen(const QVariant &stored);
    // The weight text as stored: a number > 0 (workstation's number format, or plain digits
    // with a point), NULL otherwise.
    static QVariant TiZhongZhi(const QString &text);
    // The stored weight as shown: "#0.00", empty for NULL.
    static QString TiZhongWenBen(const QVariant &stored);
    // The code of a radio group, "0" when no button is checked.
    static QString DanXuanMa(const QVector<QAbstractButton *> &buttons);
    // Checks the button whose code is `code`; any other code (NULL, "0", unknown) leaves the
    // group empty.
    static void SheDanXuan(const QVector<QAbstractButton *> &buttons, const QString &code);
    // Unchecks a button even when its group allows no empty state.
    static void QuXiaoXuanZhong(QAbstractButton *b);
    // A proposed picture file name that is safe to offer: no path separators, no "..", no
    // characters a file name cannot hold, not empty.
    static QString AnQuanWenJianMing(const QString &proposed);

private:
    QWidget *control(const QString &name) const;
    QVector<QAbstractButton *> buttonsOf(const TBaoGaoLie &l) const;

    TBaoGaoLieBiao m_lie;
    QWidget *m_area;
};
