#pragma once
// The shared base of the query windows: the statistics and cancelled-document queries, the
// registers' list tabs and the lookup windows. It has five pieces; a window takes what it needs.
//
// TChaXunYuJu (query builder, no screen): holds the base SELECT text given once. Every run calls
//   ChongZhi() and starts again from that text, so conditions never pile up between runs. A
//   filter adds "AND <column> = :Pn" with its id bound (TianJiaId, only for ids above 0), a
//   fixed fragment from the program's own text (TianJia), or either into a named macro "!NAME"
//   of the base text (the inner and outer conditions of a grouped query). SheRiQi binds the
//   date pair (default :SQLDt1/:SQLDt2) as the start of the first and the end of the last day.
//   Nothing typed by the operator ever becomes SQL text.
//
// TXuanZeBianJi (filter edit): a read-only edit with a "选择" button whose chosen id lives in
//   Tag (-1 with the text "(全部)" or "(无)" = no filter). XuanBingRen() runs the patient picker;
//   CaiDanXuanZeCaoZuoYuan() opens the operator popup menu (clear entry, separator, submenu in
//   ABC order).
//
// TChaXunYe (query page, built into a tab or a window like TFilteredGrid): the group box
//   "查询组合条件" with the date pair and its quick-pick period menu, rows for the filters
//   (TianJiaTiaoJian), the query button; below it the local filter box ("在查询结果表内筛选",
//   contains-match on one column of the fetched rows, no new query, labels untouched), the
//   "导出Excel表" button, the summary label and the grid. ZhiXing() runs a query: it clears the
//   local filter, shows the rows, or on a database error shows the reason in Chinese and
//   keeps the previous result, so the window stays usable. Stream() does the same for a long
//   list: its first screen at once, the rest in the background up to the list's cap, its
//   summary from the server afterwards (Summarize).
//
// TMingXiMianBan (line panel): a hidden panel under a page's grid with a header of fields of the
//   current row and a grid of lines; while shown it reloads whenever the current row changes.
//
// TChaXunChuangKou (window): a module window with its title line, freed on close, announced to
//   the main window's thumbnails. Operator combos and lists, exact money sums and the "%8.2f"
//   money text are free helpers below.

#include "core/Decimal.h"
#include "core/UGlo_ChuangKouJiLei.h"
#include "widgets/UCheckColumnModel.h"
#include "data/fb/FbConnection.h"

#include <QDate>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <functional>

class QComboBox;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QMenu;
class QPushButton;
class QVBoxLayout;
class TMyDataModule;
class TmyUserSecurityData;

using TLieDingYi = QVector<QPair<QString, QString>>; // grid columns: field, header

// A summary label that never widens its window: a text longer than its room goes on to a second
// line; what two lines cannot hold is cut with "…" and shown whole in the tooltip. text() stays
// the whole text.
class TShengLueBiaoQian : public QLabel {
public:
    using QLabel::QLabel;
    static constexpr int kZuiDuoHangShu = 2;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;
    bool IsShengLue() const; // the text is cut at the current size

protected:
    void paintEvent(QPaintEvent *e) override;
    bool event(QEvent *e) override;

private:
    // The lines the text breaks into at a width, each as its first character and length.
    QList<QPair<int, int>> hang(int width) const;
    int textWidth(int w) const { return w - margin() * 2 - contentsMargins().left() - contentsMargins().right(); }
};

class TChaXunYuJu {
public:
    explicit TChaXunYuJu(QString baseText = QString());

    const QString &JiChuWenBen() const { return m_base; }
    // Back to the base text with no condition and no value bound.
    void ChongZhi();
    // A fixed fragment of the program's own text, on a line of its own (into `macro` when given).
    void TianJia(const QString &fragment, const QString &macro = QString());
    // " AND <column> = :Pn" with the id bound, only when the id is above 0; true when added.
    bool TianJiaId(const QString &column, qint64 id, const QString &macro = QString());
    // " AND <column> = :Pn" with the text bound (empty text adds nothing).
    bool TianJiaWenBen(const QString &column, const QString &text, const QString &macro = QString());
    // The date pair: the start of `from` and the end of `to`, bound to the two names.
    void SheRiQi(const QDate &from, const QDate &to, const QString &name1 = QStringLiteral("SQLDt1"),
                 const QString &name2 = QStringLiteral("SQLDt2"));
    void BangDing(const QString &name, const QVariant &value);

    // The SQL to run: the base text with every "!NAME" replaced by its conditions, then the
    // appended lines.
    QString WenBen() const;
    const fb::Params &CanShu() const { return m_params; }
    // The appended conditions alone (for tests and the log of a run).
    QString TiaoJian(const QString &macro = QString()) const;

    fb::DataSet ZhiXing(TMyDataModule &dm) const;
    // The statement prepared on the data module's connection with its values bound, for a
    // grid that streams its rows (TChaXunYe::Stream).
    std::unique_ptr<fb::Statement> prepare(TMyDataModule &dm) const;

private:
    QString &into(const QString &macro);
    QString nextName();

    QString m_base;
    QString m_tail;
    QMap<QString, QString> m_macros;
    fb::Params m_params;
    int m_next = 0;
};

// A read-only filter edit carrying an id.
class TXuanZeBianJi : public QLineEdit {
    Q_OBJECT
public:
    // `kongWenBen` is the text of "no filter": "(全部)" or "(无)".
    TXuanZeBianJi(QWidget *parent, const QString &kongWenBen = QStringLiteral("(全部)"));

    qint64 Tag = -1;
    QPushButton *Button = nullptr; // "选择"
    QMenu *Menu = nullptr;         // the operator menu, when used

    void QingKong(); // no filter
    void SheZhi(qint64 id, const QString &text);
    // Patient picker (sealed archives not offered): no filter first, then the chosen patient
    // on OK; a cancelled pick shows `weiXuan` when given, else the text of "no filter".
    void XuanBingRen(const TmyUserSecurityData *usd, const QString &weiXuan = QString());
    // Catalogue-item picker (withdrawn items not offered, all big categories): the chosen item,
    // or no filter when cancelled.
    void XuanXiangMu(const TmyUserSecurityData *usd);
    // Opens the operator menu below the edit: `buZhiDing` (clears), a separator and the
    // submenu `ziCaiDan` with one entry per row of `ops` (MC_A0, USERSN) in ABC order.
    void CaiDanXuanZeCaoZuoYuan(const fb::DataSet &ops, const QString &buZhiDing, const QString &ziCaiDan);

private:
    QString m_kong;
};

struct TChaXunYe {
    QWidget *page = nullptr;
    QGroupBox *box = nullptr;
    QDateEdit *DateEdit_Dt1 = nullptr;
    QDateEdit *DateEdit_Dt2 = nullptr;
    QPushButton *Button_ChaXun = nullptr;
    QLineEdit *Edit_JieGuoZhongJianSuo = nullptr; // the local filter box (Grid.filter)
    QPushButton *Button_DaoChu = nullptr;
    QLabel *Label_ZongJi = nullptr;
    QHBoxLayout *bar = nullptr; // the row of the filter box, export button and summary
    TFilteredGrid Grid;
    QVBoxLayout *layout = nullptr;

    // Builds the page into `into` on `parent`: date labels, the query button's text, the grid's
    // object name and the column of the local filter. Both dates start at today.
    void build(QWidget *parent, QVBoxLayout *into, const TmyUserSecurityData *usd, const QString &riQi1,
               const QString &riQi2, const QString &chaXun, const QString &gridName, const QString &shaiXuanLie);
    // A labelled widget in the condition box; `row` 0 is the dates' row.
    void TianJiaTiaoJian(const QString &label, QWidget *w, int row = 0);
    TXuanZeBianJi *TianJiaXuanZe(const QString &label, const QString &kongWenBen, int row = 0);
    QComboBox *TianJiaXuanXiang(const QString &label, const QStringList &items, int row = 0);
    // A button at the right end of the condition box.
    void TianJiaAnNiu(QPushButton *b, int row = 0);

    // Runs `query`; on success shows its rows with `columns` (times "yyyy-MM-dd HH:mm", dates
    // "yyyy-MM-dd", unless `riQiGeShi` names a field's format, or "*" that of all) and returns true. On an error shows the reason and
    // keeps the rows shown before. The local filter is cleared either way.
    bool ZhiXing(const std::function<fb::DataSet()> &query, const TLieDingYi &columns,
                 const QHash<QString, QString> &riQiGeShi = {});
    // The same for a list that streams: the first screen of `open`'s statement shows as soon as
    // its rows arrive, the rest follows in the background up to `cap` rows (0: no cap), and the
    // statement's cursor ends when all is there, at a new query or when the window closes. On
    // an error the list is empty. The summary comes from the server apart (Summarize), never
    // from the rows fetched so far.
    bool Stream(const std::function<std::unique_ptr<fb::Statement>()> &open, const TLieDingYi &columns, int cap,
                const QHash<QString, QString> &riQiGeShi = {});
    // The summary label through ChaXunGongJu::SummarizeLater.
    void Summarize(const std::function<QString()> &summary);
    bool IsSummarized() const;
    const fb::DataSet &ShuJu() const { return Grid.model->dataSet(); }
    // The fetched rows the local filter lets through, in grid order.
    fb::DataSet KeJianHang() const;
    // Reads the rest of a list still streaming (for a print of the whole list), with a
    // progress the person can cancel; false when cancelled or a fetch failed (its reason is
    // shown), true when every row of the list is there.
    bool FetchWhole();
    void SheZongJi(const QString &text);

private:
    QHBoxLayout *row(int i);
    void present(const TLieDingYi &columns, const QHash<QString, QString> &riQiGeShi);
    QVector<QHBoxLayout *> m_rows;
    QString m_shaiXuanLie;
};

class TMingXiMianBan : public QWidget {
    Q_OBJECT
public:
    // Lines of the current row of `main`: `load(row)` gives them (the row is a source row of
    // main's dataset); the header shows `header` (field, caption) of that row.
    TMingXiMianBan(QWidget *parent, TChaXunYe &main, const TLieDingYi &header, const TLieDingYi &columns,
                   std::function<fb::DataSet(int row)> load);
    TFilteredGrid Grid;
    QPushButton *Button_GuanBi = nullptr; // "关闭明细"

    void QieHuan(); // show when hidden, hide when shown
    void ShuaXin(); // reload for the current row (only while shown)

private:
    TChaXunYe &m_main;
    TLieDingYi m_header;
    TLieDingYi m_columns;
    std::function<fb::DataSet(int)> m_load;
    QVector<QLineEdit *> m_fields;
};

class TChaXunChuangKou : public GLO_ChuangKou_DuoKaiChuangKou {
    Q_OBJECT
public:
    ~TChaXunChuangKou() override;

    QPushButton *Button_Exit = nullptr; // "退出"

protected:
    TChaXunChuangKou(QWidget *Owner, TmyUserSecurityData &usd, const QString &caption,
                     const QString &title = QString());
    // The window's layout under its title line (title left, exit button right).
    QVBoxLayout *ZhuBuJu() const { return m_root; }
    QHBoxLayout *BiaoTiHang() const { return m_titleRow; }
    // Announces the finished window to the main window; derived constructors call it last.
    void WanCheng();

    TmyUserSecurityData &m_pUSD;

private:
    QVBoxLayout *m_root = nullptr;
    QHBoxLayout *m_titleRow = nullptr;
};

namespace ChaXunGongJu {
enum class CaoZuoYuanGeShi {
    MingKuoHaoId,  // "name (id)  [department]"
    MingId,        // "nameid  [department]"
    MingBuDaiId    // "name  [department]"
};
// The unlocked operators (USERSN, USERNAME, DEPTNAME, MC_A0) by department, then name.
fb::DataSet CaoZuoYuanLieBiao(TMyDataModule &dm, CaoZuoYuanGeShi geShi);
// "(全部)" with -1, then one item per operator with its trimmed MC_A0 and USERSN; first selected.
void TianCaoZuoYuan(QComboBox *combo, const fb::DataSet &ops);
// The id of the selected item (-1 for "(全部)" or nothing).
qint64 XuanZhongId(const QComboBox *combo);
// Exact sum of a numeric field over all rows (NULL counts 0), optionally only rows `keep` takes.
Decimal HeJi(const fb::DataSet &ds, const QString &field, const std::function<bool(int)> &keep = {});
qint64 HeJiZhengShu(const fb::DataSet &ds, const QString &field, const std::function<bool(int)> &keep = {});
// Shows `pending` ("正在统计…" when empty) in `label` and, once the first screen is painted, the
// text `summary` gives (it runs the list's aggregate statement on the server). A later call
// replaces an earlier summary that has not come yet; a failure shows "总计:" and the reason.
void SummarizeLater(QLabel *label, const std::function<QString()> &summary, const QString &pending = QString());
// The summary of the latest SummarizeLater has been shown.
bool IsSummarized(const QLabel *label);
// The chart of a statistics result: refused with the reason when there is no row or more than
// KeShiHuaShangXian; otherwise one series of `zhi1` (and one of `zhi2` when given) labelled
// with the trimmed `miaoShu`, opened in the chart window. True when it was opened.
constexpr int KeShiHuaShangXian = 200;
bool ShuJuKeShiHua(const TmyUserSecurityData *usd, const fb::DataSet &ds, const QString &leiXing,
                   const QString &title, const QString &miaoShu, const QString &zhi1,
                   const QString &zhi2 = QString());
// A string field of `ds` (added when it has none of that name) whose value per row is `text(row)`.
void TianXianShiLie(fb::DataSet &ds, const QString &field, const std::function<QString(int)> &text);
} // namespace ChaXunGongJu
