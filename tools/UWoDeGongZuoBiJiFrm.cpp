/*
 * Shows a user's own work notes as a list on the left and the chosen note's title and text on the
 * right, with buttons to add, save and delete. The list comes from a query limited to that user
 * and narrowed by the search box. Changes go through the data module; after a success shuaXin
 * reads the list again, picks a row and has hangBianHua fill the editor. Between these steps a
 * note is identified by its LIUSHUISN, with -1 for none, because row positions can change with a
 * refresh.
 */
#include "UWoDeGongZuoBiJiFrm.h"

#include "core/UGloMessage.h"
#include "core/UmyUserSecurityData.h"
#include "core/UzqkFunPack.h"
#include "core/UzqkFunPack_Text.h"
#include "widgets/UCheckColumnModel.h"
#include "data/UMainDataModule.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

namespace {
// Shared by the grid column and the delete question, so a note's time looks the same in both.
const QString kTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm");
} // namespace

// SQLUSERSN is bound on each call, T only when some search text is left after cleaning. Blank
// input therefore lists all notes of the user.
QString TWoDeGongZuoBiJiLei::Sql(const QString &typed, fb::Params &params, qint64 usersn)
{
    QString sql = QStringLiteral("SELECT LIUSHUISN, USERSN, ZHAIYAO, NEIRONG, TIANJIASHIJIAN FROM G_GERENDINGZHI_BIJI "
                                 "WHERE USERSN = :SQLUSERSN");
    params.insert(QStringLiteral("SQLUSERSN"), usersn);
    const QString text = TzqkFunPack_Text::CleanSearchText(typed);
    if (!text.isEmpty()) {
        // The parentheses around the OR are essential: AND binds tighter, so without them a match
        // in NEIRONG would bring in other users' notes. Both conditions share the one parameter T.
        sql += QStringLiteral(" AND (") + TzqkFunPack_Text::LikeCondition(QStringLiteral("ZHAIYAO"), QStringLiteral("T")) +
               QStringLiteral(" OR ") + TzqkFunPack_Text::LikeCondition(QStringLiteral("NEIRONG"), QStringLiteral("T")) +
               QLatin1Char(')');
        params.insert(QStringLiteral("T"), TzqkFunPack_Text::LikeContainsPattern(text));
    }
    // LIUSHUISN settles the order of notes that carry the same time.
    return sql + QStringLiteral(" ORDER BY TIANJIASHIJIAN DESC, LIUSHUISN DESC");
}

// Sql must run before the query because it also fills p. Exceptions are not caught here; shuaXin
// turns them into a message.
fb::DataSet TWoDeGongZuoBiJiLei::ChaXun(TMyDataModule &dm, qint64 usersn, const QString &typed)
{
    fb::Params p;
    const QString sql = Sql(typed, p, usersn);
    return dm.Query(sql, p);
}

TWoDeGongZuoBiJiFrm::TWoDeGongZuoBiJiFrm(QWidget *Owner, TmyUserSecurityData &usd)
    : GLO_ChuangKou_DuoKaiChuangKou(Owner), m_pUSD(usd)
{
    setWindowTitle(QStringLiteral("我的工作笔记"));
    // The window deletes itself when closed, so it must be created with new, and plain pointers to
    // it are invalid after that.
    setAttribute(Qt::WA_DeleteOnClose);
    auto *root = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    auto *title = new QLabel(QStringLiteral("我的工作笔记"), this);
    QFont tf = title->font();
    tf.setPointSizeF(tf.pointSizeF() * 1.4);
    tf.setBold(true);
    title->setFont(tf);
    top->addWidget(title);
    top->addStretch();
    Button_Exit = new QPushButton(QStringLiteral("退出"), this);
    top->addWidget(Button_Exit);
    root->addLayout(top);

    auto *split = new QSplitter(Qt::Horizontal, this);
    auto *left = new QWidget(split);
    auto *lv = new QVBoxLayout(left);
    lv->setContentsMargins(0, 0, 0, 0);
    Edit_Query = new QLineEdit(left);
    Edit_Query->setPlaceholderText(QStringLiteral("智能检索"));
    Edit_Query->setClearButtonEnabled(true);
    lv->addWidget(Edit_Query);
    Model = new TCheckColumnModel(this);
    Grid_BiJi = new QTableView(left);
    Grid_BiJi->setModel(Model);
    Grid_BiJi->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid_BiJi->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid_BiJi->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid_BiJi->verticalHeader()->setDefaultSectionSize(24);
    Grid_BiJi->horizontalHeader()->setStretchLastSection(true);
    lv->addWidget(Grid_BiJi, 1);

    auto *right = new QWidget(split);
    auto *rv = new QVBoxLayout(right);
    rv->setContentsMargins(0, 0, 0, 0);
    rv->addWidget(new QLabel(QStringLiteral("笔记摘要信息"), right));
    Edit_ZhaiYao = new QLineEdit(right);
    // The limit counts the characters as typed, before Button_CunPanClick trims the title.
    Edit_ZhaiYao->setMaxLength(50);
    rv->addWidget(Edit_ZhaiYao);
    Memo_NeiRong = new QPlainTextEdit(right);
    rv->addWidget(Memo_NeiRong, 1);
    auto *buttons = new QHBoxLayout;
    Button_TianJia = new QPushButton(QStringLiteral("添加"), right);
    Button_CunPan = new QPushButton(QStringLiteral("改动存盘"), right);
    Button_ShanChu = new QPushButton(QStringLiteral("删除"), right);
    buttons->addWidget(Button_TianJia);
    buttons->addWidget(Button_CunPan);
    buttons->addWidget(Button_ShanChu);
    buttons->addStretch();
    rv->addLayout(buttons);
    split->addWidget(left);
    split->addWidget(right);
    split->setStretchFactor(0, 2);
    split->setStretchFactor(1, 3);
    root->addWidget(split, 1);

    connect(Button_Exit, &QPushButton::clicked, this, &QWidget::close);
    connect(Button_TianJia, &QPushButton::clicked, this, &TWoDeGongZuoBiJiFrm::Button_TianJiaClick);
    connect(Button_CunPan, &QPushButton::clicked, this, &TWoDeGongZuoBiJiFrm::Button_CunPanClick);
    connect(Button_ShanChu, &QPushButton::clicked, this, &TWoDeGongZuoBiJiFrm::Button_ShanChuClick);
    connect(Edit_Query, &QLineEdit::textChanged, this, &TWoDeGongZuoBiJiFrm::Edit_QueryChangeTracking);
    // Must come after setModel, which gives the view the selection model connected here. shuaXin
    // only replaces the data inside Model, so the connection lasts.
    connect(Grid_BiJi->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TWoDeGongZuoBiJiFrm::hangBianHua);
    resize(1100, 680);
    // The first load comes last because shuaXin uses the search box, the grid, the model and the
    // editor fields. Passing -1 asks for the first row.
    shuaXin(-1);
    Edit_Query->setFocus();
}

const fb::DataSet &TWoDeGongZuoBiJiFrm::ShuJu() const
{
    return Model->dataSet();
}

// Returns -1 when no row is current, which the callers test with sn < 0. The row is also checked
// against the data set before it is read.
qint64 TWoDeGongZuoBiJiFrm::DangQianBiJi() const
{
    const QModelIndex i = Grid_BiJi->currentIndex();
    if (!i.isValid() || i.row() >= ShuJu().rowCount())
        return -1;
    return ShuJu().value(i.row(), QStringLiteral("LIUSHUISN")).toLongLong();
}

// Reads the list again and selects the note with the given number, or the first row when it is not
// in the result. If the query fails, the message is shown and the old rows, selection and editor
// text stay, because nothing is touched before the query has succeeded.
bool TWoDeGongZuoBiJiFrm::shuaXin(qint64 liushuisn)
{
    fb::DataSet ds;
    try {
        ds = TWoDeGongZuoBiJiLei::ChaXun(*MyDataModule(), m_pUSD.UserSN, Edit_Query->text());
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(TMyDataModule::UserErrorText(e));
        return false;
    }
    Model->setDataSet(std::move(ds));
    // Read through the model from here on, as ds has been moved from.
    const fb::DataSet &shown = Model->dataSet();
    for (int c = 0; c < shown.fieldCount(); ++c)
        Grid_BiJi->setColumnHidden(c, true);
    const int time = shown.fieldIndex(QStringLiteral("TIANJIASHIJIAN"));
    const int title = shown.fieldIndex(QStringLiteral("ZHAIYAO"));
    Model->setHeader(QStringLiteral("TIANJIASHIJIAN"), QStringLiteral("添加时间"));
    Model->setHeader(QStringLiteral("ZHAIYAO"), QStringLiteral("摘要信息"));
    Model->setDateTimeFormat(QStringLiteral("TIANJIASHIJIAN"), kTimeFormat);
    Grid_BiJi->setColumnHidden(time, false);
    Grid_BiJi->setColumnHidden(title, false);
    // moveSection expects visual positions, so the column's current one is looked up on each
    // refresh. If the column is already in front, this moves nothing.
    Grid_BiJi->horizontalHeader()->moveSection(Grid_BiJi->horizontalHeader()->visualIndex(time), 0);
    Grid_BiJi->setColumnWidth(time, 150);
    // Starts with the first row, or -1 for an empty list, and the loop replaces it when the wanted
    // note is found.
    int row = shown.rowCount() > 0 ? 0 : -1;
    for (int r = 0; r < shown.rowCount(); ++r)
        if (shown.value(r, QStringLiteral("LIUSHUISN")).toLongLong() == liushuisn)
            row = r;
    if (row >= 0)
        Grid_BiJi->selectRow(row);
    // With an empty result selectRow is not called, so this call is what clears the editor.
    hangBianHua();
    return true;
}

// Clears both fields first, so they stay empty when no row is current.
void TWoDeGongZuoBiJiFrm::hangBianHua()
{
    Edit_ZhaiYao->clear();
    Memo_NeiRong->clear();
    const QModelIndex i = Grid_BiJi->currentIndex();
    if (!i.isValid() || i.row() >= ShuJu().rowCount())
        return;
    Edit_ZhaiYao->setText(ShuJu().value(i.row(), QStringLiteral("ZHAIYAO")).toString().trimmed());
    Memo_NeiRong->setPlainText(ShuJu().value(i.row(), QStringLiteral("NEIRONG")).toString().trimmed());
}

// The empty note is stored at once, before anything is typed. A negative number means failure;
// otherwise the number lets shuaXin look for the new row.
void TWoDeGongZuoBiJiFrm::Button_TianJiaClick()
{
    TMyDataModule *dm = MyDataModule();
    const qint64 sn = dm->GeRenBiJi_ZengJia(m_pUSD, QString(), QString());
    if (sn < 0) {
        TzqkFunPack::MessageBox_Error(dm->FailureMessage());
        return;
    }
    shuaXin(sn);
}

void TWoDeGongZuoBiJiFrm::Button_CunPanClick()
{
    const qint64 sn = DangQianBiJi();
    if (sn < 0)
        return;
    // Cuts blanks and line breaks at the end only: "abc" followed by two empty lines is stored as
    // "abc".
    QString text = Memo_NeiRong->toPlainText();
    while (!text.isEmpty() && text.back().isSpace())
        text.chop(1);
    TMyDataModule *dm = MyDataModule();
    if (!dm->GeRenBiJi_XiuGai(m_pUSD, sn, Edit_ZhaiYao->text().trimmed(), text)) {
        // the typed title and text stay for another try
        TzqkFunPack::MessageBox_Error(dm->FailureMessage());
        return;
    }
    shuaXin(sn);
}

void TWoDeGongZuoBiJiFrm::Button_ShanChuClick()
{
    const qint64 sn = DangQianBiJi();
    if (sn < 0)
        return;
    const int row = Grid_BiJi->currentIndex().row();
    // Time and title are read from the current row before the question, so the user sees which
    // note sn stands for. An answer other than mrYes leaves before the data module is called.
    const QString added = ShuJu().value(row, QStringLiteral("TIANJIASHIJIAN")).toDateTime().toString(kTimeFormat);
    const QString title = ShuJu().value(row, QStringLiteral("ZHAIYAO")).toString().trimmed();
    if (TzqkFunPack::MessageBox_Confirm(
            QStringLiteral("确认要删除这条笔记吗?\r\n\r\n添加时间: %1\r\n\r\n笔记摘要:%2").arg(added, title)) !=
        TzqkFunPack::mrYes)
        return;
    TMyDataModule *dm = MyDataModule();
    if (!dm->GeRenBiJi_ShanChu(m_pUSD, sn)) {
        TzqkFunPack::MessageBox_Error(dm->FailureMessage());
        return;
    }
    // The deleted number can no longer be found, so -1 is passed and the first remaining row is
    // selected.
    shuaXin(-1);
}

// Runs on each change of the search text. The current note's number is taken before shuaXin
// replaces the rows, so the note stays selected while it still matches; otherwise the first match
// is shown.
void TWoDeGongZuoBiJiFrm::Edit_QueryChangeTracking()
{
    shuaXin(DangQianBiJi());
}
