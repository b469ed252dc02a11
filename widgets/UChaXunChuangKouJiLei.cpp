/*
 * Supplies the common parts of the query windows: a label that wraps and elides, an SQL condition
 * builder, filter edits, the query page with its result grid, a detail panel and helper functions.
 * A page's filters feed conditions into TChaXunYuJu, whose statement is either read whole by
 * ZhiXing or streamed by Stream. Both end in present, which sets formats and columns and selects
 * the first row, and that selection refreshes an open detail panel. Totals are counted later
 * through SummarizeLater, where numbered requests keep an outdated result off the label. A page
 * must be built before filters or a detail panel are added to it.
 */
#include "UChaXunChuangKouJiLei.h"

#include "core/UGloMessage.h"
#include "core/UGlobalDefine.h"
#include "core/UzqkFunPack.h"
#include "core/UzqkFunPack_Text.h"
#include "data/UMainDataModule.h"
#include "data/UMainDataModule_Records_Charts.h"
#include "widgets/UFrame_ShuJuDaoChuXuanZe.h"
#include "widgets/UPopupMenus.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QHelpEvent>
#include <QPainter>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QTextLayout>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

// ---- the label that elides

QSize TShengLueBiaoQian::minimumSizeHint() const
{
    // room for a few characters; the rest goes on to the next line or is elided
    return QSize(fontMetrics().horizontalAdvance(QStringLiteral("总计:…")) + margin() * 2,
                 QLabel::minimumSizeHint().height());
}

// Breaks the text at the given width exactly as painting will need it and returns start and length
// of each line. Height, elision test and painting all rely on this one result, so they agree on
// where lines end. Empty text or a width of zero gives no lines.
QList<QPair<int, int>> TShengLueBiaoQian::hang(int width) const
{
    QList<QPair<int, int>> out;
    const QString t = text();
    if (t.isEmpty() || width <= 0)
        return out;
    QTextLayout layout(t, font());
    QTextOption option;
    // Breaks inside a word when it is wider than the line, so no line runs past the width.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        out.append({line.textStart(), line.textLength()});
    }
    layout.endLayout();
    return out;
}

// Tells the layout the height for the wrapped lines, at least one and at most kZuiDuoHangShu. Text
// beyond that limit does not make the label taller; it is elided when painted.
int TShengLueBiaoQian::heightForWidth(int w) const
{
    const int lines = qBound(1, int(hang(textWidth(w)).size()), kZuiDuoHangShu);
    return lines * fontMetrics().lineSpacing() + margin() * 2 + contentsMargins().top() + contentsMargins().bottom();
}

// True when the text needs more lines than the present height and the line limit allow. With room
// for 2 lines, a text of 3 lines counts as elided and one of 2 does not.
bool TShengLueBiaoQian::IsShengLue() const
{
    const QRect r = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    const qsizetype lines = hang(r.width()).size();
    return lines > qMax(1, qMin(kZuiDuoHangShu, r.height() / qMax(1, fontMetrics().lineSpacing())));
}

// Text of at most one line is left to QLabel; more lines are drawn here.
void TShengLueBiaoQian::paintEvent(QPaintEvent *e)
{
    const QRect r = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    const QList<QPair<int, int>> lines = hang(r.width());
    if (lines.size() <= 1) {
        QLabel::paintEvent(e);
        return;
    }
    const int room = qBound(1, r.height() / qMax(1, fontMetrics().lineSpacing()), kZuiDuoHangShu);
    const int shown = qMin(int(lines.size()), room);
    QPainter p(this);
    const QString t = text();
    // Centres the block of lines vertically: with a height of 50, a spacing of 16 and 2 lines, it
    // starts 9 pixels below the top.
    int y = r.top() + (r.height() - shown * fontMetrics().lineSpacing()) / 2;
    for (int i = 0; i < shown; ++i) {
        QString part = t.mid(lines[i].first, lines[i].second);
        // The last visible line takes all the remaining text, not just its own piece. Only then is
        // it too wide for the line, so that elidedText ends it with an ellipsis.
        if (i == shown - 1 && shown < lines.size())
            part = fontMetrics().elidedText(t.mid(lines[i].first), Qt::ElideRight, r.width());
        p.drawText(QRect(r.left(), y, r.width(), fontMetrics().lineSpacing()),
                   int(alignment() & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter | Qt::TextSingleLine, part);
        y += fontMetrics().lineSpacing();
    }
}

// Shows the full text as a tooltip only while part of it is cut off. A tooltip set explicitly
// takes precedence and goes through QLabel.
bool TShengLueBiaoQian::event(QEvent *e)
{
    if (e->type() == QEvent::ToolTip && toolTip().isEmpty()) {
        auto *he = static_cast<QHelpEvent *>(e);
        if (IsShengLue())
            QToolTip::showText(he->globalPos(), text(), this);
        else
            QToolTip::hideText();
        return true;
    }
    return QLabel::event(e);
}

// ---- the query builder

TChaXunYuJu::TChaXunYuJu(QString baseText) : m_base(std::move(baseText)) {}

// Drops conditions, macros and values but keeps the base text, so one builder can serve repeated
// queries. Date ranges and values bound by name are gone too and must be set again.
void TChaXunYuJu::ChongZhi()
{
    m_tail.clear();
    m_macros.clear();
    m_params.clear();
    m_next = 0;
}

// Picks the text a condition is appended to: the tail after the base statement, or the named
// macro's text, which is created on first use.
QString &TChaXunYuJu::into(const QString &macro)
{
    return macro.isEmpty() ? m_tail : m_macros[macro];
}

// One counter serves the tail and all macros, so generated parameter names never repeat between
// two resets.
QString TChaXunYuJu::nextName()
{
    return QStringLiteral("P%1").arg(++m_next);
}

void TChaXunYuJu::TianJia(const QString &fragment, const QString &macro)
{
    // The line break separates the fragment from whatever precedes it, so callers need no leading
    // blank.
    into(macro) += QLatin1Char('\n') + fragment;
}

// Adds an equality condition only for a positive id. The -1 of an empty filter edit or of the
// combo's first entry therefore means no restriction. On a fresh builder, column A.X with id 7
// appends AND A.X = :P1 and binds 7 to P1. The statement must already have a condition before that
// place, as the text begins with AND.
bool TChaXunYuJu::TianJiaId(const QString &column, qint64 id, const QString &macro)
{
    if (id <= 0)
        return false;
    const QString name = nextName();
    into(macro) += QStringLiteral("\n AND %1 = :%2").arg(column, name);
    m_params.insert(name, id);
    return true;
}

// Works like TianJiaId for text; an empty text adds nothing and uses up no parameter name.
bool TChaXunYuJu::TianJiaWenBen(const QString &column, const QString &text, const QString &macro)
{
    if (text.isEmpty())
        return false;
    const QString name = nextName();
    into(macro) += QStringLiteral("\n AND %1 = :%2").arg(column, name);
    m_params.insert(name, text);
    return true;
}

// Binds both ends of a date range, from the beginning of the first day to the end of the last, so
// records from any hour of the last day are included. The names must match parameters written in
// the statement; no condition is added here.
void TChaXunYuJu::SheRiQi(const QDate &from, const QDate &to, const QString &name1, const QString &name2)
{
    m_params.insert(name1, TzqkFunPack_Text::SkipDateTimeToBeginOfDay(QDateTime(from, QTime(0, 0))));
    m_params.insert(name2, TzqkFunPack_Text::SkipDateTimeToEndOfDay(QDateTime(to, QTime(0, 0))));
}

void TChaXunYuJu::BangDing(const QString &name, const QVariant &value)
{
    m_params.insert(name, value);
}

// Assembles the final SQL: each !name in the base gives way to its macro's conditions, and the
// tail follows at the very end. A base that ends with ORDER BY therefore needs a macro for its
// conditions.
QString TChaXunYuJu::WenBen() const
{
    QString sql = m_base;
    // a macro without conditions disappears; longer names first so !A1 never eats !A10
    QStringList names;
    for (int i = sql.indexOf(QLatin1Char('!')); i >= 0; i = sql.indexOf(QLatin1Char('!'), i + 1)) {
        int j = i + 1;
        while (j < sql.size() && (sql.at(j).isLetterOrNumber() || sql.at(j) == QLatin1Char('_')))
            ++j;
        // A lone exclamation mark, as in the operator !=, has no name after it and stays in the
        // text.
        if (j > i + 1)
            names << sql.mid(i + 1, j - i - 1);
    }
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) { return a.size() > b.size(); });
    // The added blank keeps the inserted text apart from the word that follows the macro.
    for (const QString &n : names)
        sql.replace(QLatin1Char('!') + n, m_macros.value(n) + QLatin1Char(' '));
    return sql + m_tail;
}

QString TChaXunYuJu::TiaoJian(const QString &macro) const
{
    return macro.isEmpty() ? m_tail : m_macros.value(macro);
}

fb::DataSet TChaXunYuJu::ZhiXing(TMyDataModule &dm) const
{
    return dm.Query(WenBen(), m_params);
}

// Prepares the same text and values as ZhiXing but returns the statement instead of a finished
// data set, which is what the opener passed to TChaXunYe::Stream has to supply.
std::unique_ptr<fb::Statement> TChaXunYuJu::prepare(TMyDataModule &dm) const
{
    auto s = dm.FDConnection_MainFireBird().prepare(WenBen());
    s->setParams(m_params);
    return s;
}

// ---- the filter edit

TXuanZeBianJi::TXuanZeBianJi(QWidget *parent, const QString &kongWenBen) : QLineEdit(parent), m_kong(kongWenBen)
{
    setReadOnly(true);
    setMinimumWidth(120);
    setMaximumWidth(220);
    // The button starts as a sibling of the edit; TianJiaTiaoJian later moves both into the
    // condition box and puts them side by side.
    Button = new QPushButton(QStringLiteral("选择"), parent);
    QingKong();
}

void TXuanZeBianJi::QingKong()
{
    SheZhi(-1, m_kong);
}

// Keeps id and shown text in step; every choice and every clearing passes through here.
void TXuanZeBianJi::SheZhi(qint64 id, const QString &text)
{
    Tag = id;
    setText(text);
    // Shows the beginning of a text that is longer than the edit.
    setCursorPosition(0);
}

// Clears the earlier choice before the list opens, so cancelling leaves the filter without a
// patient. The caller may give its own text for that state.
void TXuanZeBianJi::XuanBingRen(const TmyUserSecurityData *usd, const QString &weiXuan)
{
    SheZhi(-1, weiXuan.isEmpty() ? m_kong : weiXuan);
    TzqkParam &ps = GlobalZqkParam();
    // The parameter object is shared by the whole program, so values left by an earlier use must
    // go first. val2 serves twice: it carries the option in and brings the chosen name back.
    ps.EmptyValue();
    ps.val2 = false; // sealed archives are not offered
    if (TMyDataModule::ShowCaseListBox(window(), usd, ps) != 1)
        return;
    SheZhi(ps.val1.asInt64(), ps.val2.asString());
}

// Cancelling clears an earlier choice here as well, but only after the list has closed, so the old
// text stays visible while the person is choosing.
void TXuanZeBianJi::XuanXiangMu(const TmyUserSecurityData *usd)
{
    TzqkParam &ps = GlobalZqkParam();
    ps.EmptyValue();
    ps.val2 = false;       // withdrawn items are not offered
    ps.val3 = QString();   // every big category
    if (TMyDataModule::Show3MXXListBox(window(), usd, ps) != 1) {
        QingKong();
        return;
    }
    SheZhi(ps.val1.asInt64(), ps.val2.asString());
}

// Offers the operators of ops in a submenu, below an entry that clears the filter. The menu object
// is created once and refilled on each call, so it always reflects the list just passed in. popup
// returns at once; the choice arrives later through the action handlers, which take the id from
// the action's Tag property.
void TXuanZeBianJi::CaiDanXuanZeCaoZuoYuan(const fb::DataSet &ops, const QString &buZhiDing, const QString &ziCaiDan)
{
    if (!Menu)
        Menu = new QMenu(this);
    Menu->clear();
    Menu->addAction(buZhiDing, this, [this] { QingKong(); });
    Menu->addSeparator();
    QMenu *sub = Menu->addMenu(ziCaiDan);
    CreatePopupMenuByABCOrder(
        sub, nullptr, &ops,
        [this](QAction *a) { SheZhi(a->property("Tag").toLongLong(), a->text().trimmed()); }, {}, QString(),
        QString(), QString(), QStringLiteral("USERSN"), QString(), QString(), QString(), QStringLiteral("MC_A0"), 0,
        true);
    Menu->popup(TzqkFunPack::GetControlPopupMenu_PopupPointF(this));
}

// ---- the page

void TChaXunYe::build(QWidget *parent, QVBoxLayout *into, const TmyUserSecurityData *usd, const QString &riQi1,
                      const QString &riQi2, const QString &chaXun, const QString &gridName,
                      const QString &shaiXuanLie)
{
    page = parent;
    layout = into;
    m_shaiXuanLie = shaiXuanLie;
    box = new QGroupBox(QStringLiteral("查询组合条件"), parent);
    auto *rows = new QVBoxLayout(box);
    rows->setSpacing(4);
    // Row 0 is created by hand, without the stretch that row() gives later rows, because the query
    // button must stand before that stretch.
    m_rows << new QHBoxLayout;
    rows->addLayout(m_rows[0]);
    const QDate today = QDate::currentDate(); // the workstation's date presets the filters
    auto dateEdit = [this, today] {
        auto *e = new QDateEdit(today, box);
        e->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        e->setCalendarPopup(true);
        return e;
    };
    DateEdit_Dt1 = dateEdit();
    DateEdit_Dt2 = dateEdit();
    DateEdit_Dt1->setObjectName(QStringLiteral("DateEdit_Dt1"));
    DateEdit_Dt2->setObjectName(QStringLiteral("DateEdit_Dt2"));
    TzqkFunPack::CreateContextMenu_ForDateRangePair(box, DateEdit_Dt1, DateEdit_Dt2);
    // The two date edits are added while the query button does not exist yet, so they are simply
    // appended; later filters of row 0 are inserted before the button.
    TianJiaTiaoJian(riQi1, DateEdit_Dt1);
    TianJiaTiaoJian(riQi2, DateEdit_Dt2);
    Button_ChaXun = new QPushButton(chaXun, box);
    Button_ChaXun->setDefault(true);
    m_rows[0]->addWidget(Button_ChaXun);
    m_rows[0]->addStretch();
    into->addWidget(box);

    bar = new QHBoxLayout;
    into->addLayout(bar);
    Grid.build(parent, into);
    Grid.view->setObjectName(gridName);
    Grid.view->setAlternatingRowColors(true);
    // Grid.build has put its filter edit into the page's layout; it is taken out here to stand in
    // the bar with the export button and the totals.
    into->removeWidget(Grid.filter);
    Edit_JieGuoZhongJianSuo = Grid.filter;
    Edit_JieGuoZhongJianSuo->setObjectName(QStringLiteral("Edit_JieGuoZhongJianSuo"));
    Edit_JieGuoZhongJianSuo->setPlaceholderText(QStringLiteral("在查询结果表内筛选"));
    Edit_JieGuoZhongJianSuo->setMaximumWidth(220);
    // the box matches one column only and ignores blanks around the text
    QObject::disconnect(Grid.filter, &QLineEdit::textChanged, Grid.proxy, nullptr);
    // Captured as a plain pointer so that the handler does not depend on this page object.
    QSortFilterProxyModel *proxy = Grid.proxy;
    QObject::connect(Grid.filter, &QLineEdit::textChanged, proxy,
                     [proxy](const QString &t) { proxy->setFilterFixedString(t.trimmed()); });
    // a list that streams and fails later keeps the rows it has and says why the rest is missing
    QObject::connect(Grid.model, &fb::DataSetModel::fetchFailed, Grid.view, [](const QString &message) {
        TzqkFunPack::MessageBox_Error(QStringLiteral("读取查询结果失败!\r\n") + message);
    });
    Button_DaoChu = CreateDaoChuExcelButton(parent, usd, Grid.view);
    Button_DaoChu->setToolTip(QStringLiteral("将表格当前内容导出为电子表格文件以备使用"));
    // a long summary must not push the window past the screen
    Label_ZongJi = new TShengLueBiaoQian(QStringLiteral("总计:"), parent);
    Label_ZongJi->setObjectName(QStringLiteral("Label_ZongJi"));
    Label_ZongJi->setTextInteractionFlags(Qt::TextSelectableByMouse);
    bar->addWidget(Edit_JieGuoZhongJianSuo);
    bar->addWidget(Button_DaoChu);
    bar->addSpacing(12);
    bar->addWidget(Label_ZongJi, 1);
}

// Returns condition row i and creates any rows missing up to it: asking for row 2 when only row 0
// exists makes rows 1 and 2. New rows hold a stretch, which keeps their filters to the left.
QHBoxLayout *TChaXunYe::row(int i)
{
    auto *rows = static_cast<QVBoxLayout *>(box->layout());
    while (m_rows.size() <= i) {
        auto *h = new QHBoxLayout;
        h->addStretch();
        rows->addLayout(h);
        m_rows << h;
    }
    return m_rows[i];
}

// Inserts label, widget and, for a filter edit, its choose button as one group. In a new row 1
// holding only the stretch, the position is 0: the label goes to 0, the widget to 1, and the
// stretch moves behind them.
void TChaXunYe::TianJiaTiaoJian(const QString &label, QWidget *w, int r)
{
    QHBoxLayout *h = row(r);
    // before the trailing stretch (and on row 0 before the query button while it is not placed)
    int at = h->count();
    if (at > 0 && h->itemAt(at - 1)->spacerItem())
        --at;
    // In row 0 the stretch comes after the query button, so the button's own position decides.
    if (r == 0 && Button_ChaXun && h->indexOf(Button_ChaXun) >= 0)
        at = h->indexOf(Button_ChaXun);
    if (!label.isEmpty()) {
        auto *l = new QLabel(label, box);
        l->setBuddy(w);
        h->insertWidget(at++, l);
    }
    w->setParent(box);
    h->insertWidget(at++, w);
    if (auto *x = qobject_cast<TXuanZeBianJi *>(w)) {
        x->Button->setParent(box);
        h->insertWidget(at++, x->Button);
    }
    // Leaves a gap between this filter and what follows, normally the query button.
    if (r == 0 && Button_ChaXun)
        h->insertSpacing(at, 12);
}

TXuanZeBianJi *TChaXunYe::TianJiaXuanZe(const QString &label, const QString &kongWenBen, int r)
{
    auto *e = new TXuanZeBianJi(box, kongWenBen);
    TianJiaTiaoJian(label, e, r);
    return e;
}

QComboBox *TChaXunYe::TianJiaXuanXiang(const QString &label, const QStringList &items, int r)
{
    auto *c = new QComboBox(box);
    c->addItems(items);
    c->setCurrentIndex(0);
    TianJiaTiaoJian(label, c, r);
    return c;
}

// Appends the button after the row's stretch, at the right edge. The stretch is then no longer the
// last item, so add the filters of a lower row before its buttons.
void TChaXunYe::TianJiaAnNiu(QPushButton *b, int r)
{
    b->setParent(box);
    row(r)->addWidget(b);
}

// Runs a query that reads its whole result at once and shows it. The model is changed only after
// the query has succeeded; false means the message was already shown.
bool TChaXunYe::ZhiXing(const std::function<fb::DataSet()> &query, const TLieDingYi &columns,
                        const QHash<QString, QString> &riQiGeShi)
{
    // The text belongs to the previous result; left in place, it would hide rows of the new one.
    Grid.filter->clear();
    fb::DataSet ds;
    try {
        ds = query();
    } catch (const std::exception &e) {
        // the rows shown before stay: the operator can change the conditions and try again
        TzqkFunPack::MessageBox_Error(QStringLiteral("查询失败!\r\n") + TMyDataModule::UserErrorText(e));
        return false;
    }
    Grid.model->setDataSet(std::move(ds));
    present(columns, riQiGeShi);
    return true;
}

// Shows a result that is still being read, with the statement handed to the grid's model.
// shangXian is the limit for reading ahead in the background, and negative values count as 0.
bool TChaXunYe::Stream(const std::function<std::unique_ptr<fb::Statement>()> &open, const TLieDingYi &columns,
                       int shangXian, const QHash<QString, QString> &riQiGeShi)
{
    Grid.filter->clear();
    // the old cursor ends before the new statement runs
    Grid.model->closeCursor();
    std::unique_ptr<fb::Statement> s;
    try {
        // Opening and handing over both stand inside the try, so an exception from either ends in
        // a message and false.
        s = open();
        Grid.model->setBackgroundFetch(std::max(0, shangXian));
        // From here the model owns the statement; s is empty afterwards.
        Grid.model->setCursor(std::move(s));
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(QStringLiteral("查询失败!\r\n") + TMyDataModule::UserErrorText(e));
        return false;
    }
    present(columns, riQiGeShi);
    return true;
}

// Prepares the grid for the model's current fields, so it must run after the data set or cursor is
// in place. A date format is looked up by upper-case field name, then under "*", then by type. A
// timestamp without either entry shows as yyyy-MM-dd HH:mm.
void TChaXunYe::present(const TLieDingYi &columns, const QHash<QString, QString> &riQiGeShi)
{
    for (const fb::Field &f : Grid.model->dataSet().fields()) {
        if (f.type == fb::FieldType::Timestamp || f.type == fb::FieldType::Date)
            Grid.model->setDateTimeFormat(
                f.name, riQiGeShi.value(f.name.toUpper(),
                                        riQiGeShi.value(QStringLiteral("*"), f.type == fb::FieldType::Date
                                                                                 ? QStringLiteral("yyyy-MM-dd")
                                                                                 : QStringLiteral("yyyy-MM-dd HH:mm"))));
    }
    // The column's position may differ from one result to the next, so it is looked up again each
    // time.
    Grid.proxy->setFilterKeyColumn(Grid.model->dataSet().fieldIndex(m_shaiXuanLie));
    Grid.showColumns(columns);
    // Selecting a row makes it current, which also lets an open detail panel load its lines.
    if (Grid.proxy->rowCount() > 0)
        Grid.view->selectRow(0);
}

// Copies the rows that pass the filter, in the order the grid shows them. Each proxy row has to be
// mapped back, because filtering and sorting change the positions. For a streamed result, call
// FetchWhole first if the copy must cover everything.
fb::DataSet TChaXunYe::KeJianHang() const
{
    const fb::DataSet &all = ShuJu();
    fb::DataSet out(all.fields());
    for (int i = 0; i < Grid.proxy->rowCount(); ++i)
        out.appendRow(all.row(Grid.proxy->mapToSource(Grid.proxy->index(i, 0)).row()));
    return out;
}

// Reads the rest of a streamed result and returns true at once when nothing is left to read.
// Callers must check the result, since the person can cancel.
bool TChaXunYe::FetchWhole()
{
    if (!Grid.model->isFetching())
        return true;
    // Minimum and maximum of 0 give a busy bar, as the number of rows is not known beforehand.
    QProgressDialog progress(QStringLiteral("正在读取全部数据..."), QStringLiteral("取消"), 0, 0, page);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    return Grid.model->fetchAll([&progress](int rows) {
        progress.setLabelText(QStringLiteral("正在读取全部数据...(已读 %1 行)").arg(rows));
        // Lets the dialog repaint and take the click on its cancel button while the reading loop
        // runs.
        QCoreApplication::processEvents();
        return !progress.wasCanceled();
    });
}

void TChaXunYe::SheZongJi(const QString &text)
{
    Label_ZongJi->setText(text);
}

void TChaXunYe::Summarize(const std::function<QString()> &summary)
{
    ChaXunGongJu::SummarizeLater(Label_ZongJi, summary);
}

// Tells whether the totals of the latest request have arrived, so a caller can wait for them.
bool TChaXunYe::IsSummarized() const
{
    return ChaXunGongJu::IsSummarized(Label_ZongJi);
}

// ---- the line panel

TMingXiMianBan::TMingXiMianBan(QWidget *parent, TChaXunYe &main, const TLieDingYi &header,
                               const TLieDingYi &columns, std::function<fb::DataSet(int row)> load)
    : QWidget(parent), m_main(main), m_header(header), m_columns(columns), m_load(std::move(load))
{
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 4, 0, 0);
    auto *h = new QHBoxLayout;
    for (const auto &f : m_header) {
        h->addWidget(new QLabel(f.second, this));
        auto *e = new QLineEdit(this);
        e->setReadOnly(true);
        e->setObjectName(QStringLiteral("MingXi_") + f.first);
        h->addWidget(e, 1);
        m_fields << e;
    }
    Button_GuanBi = new QPushButton(QStringLiteral("关闭明细"), this);
    h->addWidget(Button_GuanBi);
    v->addLayout(h);
    Grid.build(this, v);
    Grid.filter->hide();
    Grid.view->setObjectName(QStringLiteral("StringGrid_MingXi"));
    setMinimumHeight(200);
    connect(Button_GuanBi, &QPushButton::clicked, this, &QWidget::hide);
    // Uses the main grid's selection model, so the main page must already be built when the panel
    // is created.
    connect(m_main.Grid.view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { ShuaXin(); });
    // a new result gives the grid a new current row, or none
    connect(m_main.Grid.model, &QAbstractItemModel::modelReset, this, [this] { ShuaXin(); });
    hide();
}

// Opens or closes the panel. show comes before ShuaXin because ShuaXin does nothing on a hidden
// panel.
void TMingXiMianBan::QieHuan()
{
    if (isVisible()) {
        hide();
        return;
    }
    show();
    ShuaXin();
}

// Fills header fields and lines from the main grid's current row. A hidden panel skips this, so
// moving through the main list costs no query until the panel is opened.
void TMingXiMianBan::ShuaXin()
{
    if (isHidden())
        return;
    // The row counts in the source model, not in the sorted view. If currentRow gives none, the
    // view's current index is mapped back instead.
    int row = m_main.Grid.currentRow();
    if (row < 0 && m_main.Grid.view->currentIndex().isValid())
        row = m_main.Grid.proxy->mapToSource(m_main.Grid.view->currentIndex()).row();
    const fb::DataSet &ds = m_main.ShuJu();
    for (int i = 0; i < m_header.size(); ++i)
        m_fields[i]->setText(row >= 0 ? m_main.Grid.model->displayText(row, ds.fieldIndex(m_header[i].first))
                                      : QString());
    // Stays empty without a current row or when loading fails, so the lines of an earlier row are
    // never left under a new header.
    fb::DataSet lines;
    if (row >= 0) {
        try {
            lines = m_load(row);
        } catch (const std::exception &e) {
            TzqkFunPack::MessageBox_Error(QStringLiteral("查询失败!\r\n") + TMyDataModule::UserErrorText(e));
        }
    }
    Grid.model->setDataSet(lines);
    Grid.showColumns(m_columns);
}

// ---- the window

TChaXunChuangKou::TChaXunChuangKou(QWidget *Owner, TmyUserSecurityData &usd, const QString &caption,
                                   const QString &title)
    : GLO_ChuangKou_DuoKaiChuangKou(Owner), m_pUSD(usd)
{
    setWindowTitle(caption);
    // The window deletes itself on closing, so it must be created with new.
    setAttribute(Qt::WA_DeleteOnClose);
    m_root = new QVBoxLayout(this);
    m_titleRow = new QHBoxLayout;
    auto *t = new QLabel(title.isEmpty() ? caption : title, this);
    QFont tf = t->font();
    tf.setPointSizeF(tf.pointSizeF() * 1.4);
    tf.setBold(true);
    t->setFont(tf);
    m_titleRow->addWidget(t);
    m_titleRow->addStretch();
    Button_Exit = new QPushButton(QStringLiteral("退出"), this);
    m_titleRow->addWidget(Button_Exit);
    m_root->addLayout(m_titleRow);
    connect(Button_Exit, &QPushButton::clicked, this, &QWidget::close);
    resize(1320, 700);
}

TChaXunChuangKou::~TChaXunChuangKou()
{
    TUserWM_ZhuChuangKou_SuoLueTu::FaSongXiaoXi(this, cSuoLueTu_GuanBi);
}

// Announces the finished window; a derived window calls it once its content is in place. The
// destructor sends the closing message.
void TChaXunChuangKou::WanCheng()
{
    TUserWM_ZhuChuangKou_SuoLueTu::FaSongXiaoXi(this, cSuoLueTu_DaKai);
}

// ---- helpers

namespace ChaXunGongJu {

// Lists the operators that are not locked, with a ready display text in MC_A0, which the combo and
// the filter menu read. For Li with id 12 in Pharmacy, the three formats give "Li (12)
// [Pharmacy]", "Li12  [Pharmacy]" and "Li  [Pharmacy]".
fb::DataSet CaoZuoYuanLieBiao(TMyDataModule &dm, CaoZuoYuanGeShi geShi)
{
    QString mc;
    switch (geShi) {
    case CaoZuoYuanGeShi::MingKuoHaoId:
        mc = QStringLiteral("A.USERNAME || ' (' || CAST(A.USERSN AS VARCHAR(18)) || ')  [' || COALESCE(B.DEPTNAME, '') || ']'");
        break;
    case CaoZuoYuanGeShi::MingId:
        mc = QStringLiteral("A.USERNAME || CAST(A.USERSN AS VARCHAR(18)) || '  [' || COALESCE(B.DEPTNAME, '') || ']'");
        break;
    case CaoZuoYuanGeShi::MingBuDaiId:
        mc = QStringLiteral("A.USERNAME || '  [' || COALESCE(B.DEPTNAME, '') || ']'");
        break;
    }
    // an operator without a department is still listed (with empty brackets), never dropped
    return dm.Query(QStringLiteral("SELECT A.USERSN, A.USERNAME, B.DEPTNAME, %1 AS MC_A0 FROM G_AE01_A1 A "
                                   "LEFT JOIN G_AE02_A1 B ON A.DEPTSN = B.DEPTSN WHERE NOT A.ISLOCKED "
                                   "ORDER BY B.DEPTNAME ASC, A.USERNAME ASC")
                        .arg(mc));
}

// Puts the entry for all operators first with the id -1, then one entry per row with its USERSN as
// data.
void TianCaoZuoYuan(QComboBox *combo, const fb::DataSet &ops)
{
    combo->clear();
    combo->addItem(QStringLiteral("(全部)"), qint64(-1));
    for (int r = 0; r < ops.rowCount(); ++r)
        combo->addItem(ops.value(r, QStringLiteral("MC_A0")).toString().trimmed(),
                       ops.value(r, QStringLiteral("USERSN")).toLongLong());
    combo->setCurrentIndex(0);
}

// Returns -1 for the first entry and for an empty combo, which TianJiaId takes as no condition.
qint64 XuanZhongId(const QComboBox *combo)
{
    if (combo->currentIndex() <= 0)
        return -1;
    return combo->currentData().toLongLong();
}

// Sums a column over the rows accepted by keep, or over all rows without it. NULL values are
// skipped, so 1.50, NULL and 2.25 give 3.75; a missing field gives zero. Columns that do not hold
// a Decimal are added as whole numbers.
Decimal HeJi(const fb::DataSet &ds, const QString &field, const std::function<bool(int)> &keep)
{
    const int col = ds.fieldIndex(field);
    Decimal sum;
    for (int r = 0; col >= 0 && r < ds.rowCount(); ++r) {
        if ((keep && !keep(r)) || ds.isNull(r, col))
            continue;
        const QVariant v = ds.value(r, col);
        sum += v.userType() == qMetaTypeId<Decimal>() ? v.value<Decimal>() : Decimal::fromInt(v.toLongLong());
    }
    return sum;
}

// The whole-number counterpart of HeJi, with the same treatment of keep, NULL and a missing field.
qint64 HeJiZhengShu(const fb::DataSet &ds, const QString &field, const std::function<bool(int)> &keep)
{
    const int col = ds.fieldIndex(field);
    qint64 sum = 0;
    for (int r = 0; col >= 0 && r < ds.rowCount(); ++r)
        if ((!keep || keep(r)) && !ds.isNull(r, col))
            sum += ds.value(r, col).toLongLong();
    return sum;
}


namespace {
const char *const kSummaryAsked = "summaryAsked";
const char *const kSummaryShown = "summaryShown";
} // namespace

// Writes a placeholder at once and counts the totals when the event loop comes round. Each request
// takes the next number on the label: if request 2 arrives before request 1 has run, request 1
// finds 2 there and stops without counting.
void SummarizeLater(QLabel *label, const std::function<QString()> &summary, const QString &pending)
{
    const qulonglong turn = label->property(kSummaryAsked).toULongLong() + 1;
    label->setProperty(kSummaryAsked, turn);
    label->setText(pending.isEmpty() ? QStringLiteral("正在统计…") : pending);
    // after the first screen: the aggregate reads the whole range, the grid only its start. A
    // timer of its own, not a queued call: the posted paints and layouts of the grid go first.
    QPointer<QLabel> guard = label;
    // As a child of the label, the timer goes with it if the window closes first.
    auto *later = new QTimer(label);
    later->setSingleShot(true);
    QObject::connect(later, &QTimer::timeout, label, [later, guard, turn, summary] {
        // Scheduled before the checks, so the timer is also removed when an outdated request
        // returns early.
        later->deleteLater();
        if (!guard || guard->property(kSummaryAsked).toULongLong() != turn)
            return;
        QString text;
        QString failure;
        try {
            text = summary();
        } catch (const std::exception &e) {
            failure = TMyDataModule::UserErrorText(e);
        }
        // the window may have closed, or a newer query been asked for, while this one counted
        if (!guard || guard->property(kSummaryAsked).toULongLong() != turn)
            return;
        // Also set after a failure: the request is finished then, and nobody should keep waiting
        // for it.
        guard->setProperty(kSummaryShown, turn);
        guard->setText(failure.isEmpty() ? text : QStringLiteral("总计:"));
        // the label takes the lines its text needs before anything looks at it again
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        // Comes last because the message box runs its own event loop, during which the label may
        // disappear; nothing uses it afterwards.
        if (!failure.isEmpty())
            TzqkFunPack::MessageBox_Error(QStringLiteral("查询失败!\r\n") + failure);
    });
    later->start(0);
}

// Compares the number last shown with the number last asked for. A label that was never given a
// request has neither property and counts as summarized.
bool IsSummarized(const QLabel *label)
{
    return label->property(kSummaryShown) == label->property(kSummaryAsked);
}

// Draws one or two value columns of a result as a chart, labelled with the text of miaoShu. An
// empty result or one above KeShiHuaShangXian rows is refused with a message and false.
bool ShuJuKeShiHua(const TmyUserSecurityData *usd, const fb::DataSet &ds, const QString &leiXing,
                   const QString &title, const QString &miaoShu, const QString &zhi1, const QString &zhi2)
{
    if (ds.isEmpty()) {
        TzqkFunPack::MessageBox_Error(QStringLiteral("需要先生成查询数据,才能将数据可视化呈现!"));
        return false;
    }
    if (ds.rowCount() > KeShiHuaShangXian) {
        TzqkFunPack::MessageBox_Error(
            QStringLiteral("数据条目太多,已超过 %1 项.太大量的数据不能进行可视化呈现!").arg(KeShiHuaShangXian));
        return false;
    }
    // Turns one column into a list of value and label pairs, one per row, so two series from the
    // same data set match by position.
    auto series = [&ds, &miaoShu](const QString &field) {
        TShuJuKeShiHuaList list;
        const int col = ds.fieldIndex(field);
        for (int r = 0; r < ds.rowCount(); ++r) {
            const QVariant v = ds.value(r, col);
            // a chart value is for drawing only
            const double d = v.userType() == qMetaTypeId<Decimal>() ? v.value<Decimal>().toDouble() : v.toDouble();
            list.append({d, ds.value(r, miaoShu).toString().trimmed()});
        }
        return list;
    };
    const TShuJuKeShiHuaList first = series(zhi1);
    if (zhi2.isEmpty()) {
        TMyDataModule::ShowShuJuKeShiHuaFrm(usd, leiXing, title, QString(), first);
    } else {
        const TShuJuKeShiHuaList second = series(zhi2);
        TMyDataModule::ShowShuJuKeShiHuaFrm(usd, leiXing, title, QString(), first, &second);
    }
    return true;
}

// Fills a text column meant for display, adding it when the data set lacks it. All rows are
// written on each call, with text receiving the row number within ds.
void TianXianShiLie(fb::DataSet &ds, const QString &field, const std::function<QString(int)> &text)
{
    // a later piece of a streamed list has the field from the first
    int col = ds.fieldIndex(field);
    if (col < 0) {
        fb::Field f;
        f.name = field;
        f.type = fb::FieldType::String;
        col = ds.addField(f);
    }
    for (int r = 0; r < ds.rowCount(); ++r)
        ds.setValue(r, col, text(r));
}

} // namespace ChaXunGongJu
