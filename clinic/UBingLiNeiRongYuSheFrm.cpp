/*
 * Lets a user keep a personal list of quick-pick texts per subject and edit them directly in a
 * grid. A query builder produces the SQL and parameters, the window runs it and hands the rows to
 * the model, and the grid edits the model. An accepted cell change goes into the model's row first
 * and then through the writer callback to the database, one row at a time. Reloading replaces all
 * rows, so the button and subject handlers commit an open editor before they reload. Rows are
 * identified by LIUSHUISN, since their position changes with sorting and searching.
 */
#include "UBingLiNeiRongYuSheFrm.h"

#include "core/UGlobalDefine.h"
#include "core/UGridColumns.h"
#include "core/USouSuoKuang.h"
#include "core/UmyUserSecurityData.h"
#include "core/UzqkFunPack.h"
#include "data/UMainDataModule.h"
#include "widgets/UPopupMenus.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace {
using F = TzqkFunPack_Text;
const QString kFailed = QStringLiteral("操作失败!");

// Cell editors take no more than their column holds.
class TLengthDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The model returns strings for its editable columns, so Qt's default editor is a line
        // edit and the cast below succeeds. The limit is 200 characters for the text column and 50
        // for each category.
        QWidget *w = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto *e = qobject_cast<QLineEdit *>(w))
            e->setMaxLength(index.column() == TBingLiNeiRongYuSheModel::NeiRong ? 200 : 50);
        return w;
    }
};
} // namespace

// ---- list

const QStringList &TBingLiNeiRongYuSheChaXun::KeMuLieBiao()
{
    // Built once, on the first call. These strings are also the values compared with DINGZHIKEMU,
    // so rewording one would hide the presets already stored under the old wording.
    static const QStringList subjects{
        QStringLiteral("人员地址"), QStringLiteral("用药医嘱"), QStringLiteral("单药用法"), QStringLiteral("组药用法"),
        QStringLiteral("草药用法"), QStringLiteral("诊疗用法"), QStringLiteral("病史主诉"), QStringLiteral("病史记录"),
        QStringLiteral("辅助检查"), QStringLiteral("体格检查"), QStringLiteral("望闻诊切"), QStringLiteral("辩证分析"),
        QStringLiteral("中医治法"), QStringLiteral("中医诊断"), QStringLiteral("西医诊断"), QStringLiteral("门诊处理"),
        QStringLiteral("门诊医嘱")};
    return subjects;
}

TXuanZeChaXun TBingLiNeiRongYuSheChaXun::LieBiao(qint64 usersn, const QString &kemu, const QString &typed)
{
    TXuanZeChaXun q;
    // User and subject always restrict the list; the search text can only narrow it further.
    q.sql = QStringLiteral("SELECT LIUSHUISN, USERSN, GONGXIANG, JSM, DALEI, ZHONGLEI, XIAOLEI, R_GUID, R_LASTMODIFYTIME,"
                           " DINGZHIKEMU, NEIRONG FROM G_GERENDINGZHI_A1"
                           " WHERE USERSN = :SQLUSERSN AND DINGZHIKEMU = :SQLDINGZHIKEMU");
    q.params.insert(QStringLiteral("SQLUSERSN"), usersn);
    q.params.insert(QStringLiteral("SQLDINGZHIKEMU"), kemu);
    const QString t = F::CleanSearchText(typed);
    // Text that is empty after cleaning adds neither a condition nor parameters, so the whole
    // subject is listed.
    if (!t.isEmpty()) {
        // The parentheses keep the ORs together; without them the user and subject conditions
        // would bind to the first alternative only. For a typed "ab", DALEI is searched with "ab"
        // and the other three columns with "AB".
        q.sql += QStringLiteral(" AND (%1 OR %2 OR %3 OR %4)")
                     .arg(F::LikeCondition(QStringLiteral("DALEI"), QStringLiteral("T")),
                          F::LikeCondition(QStringLiteral("ZHONGLEI"), QStringLiteral("T_UP")),
                          F::LikeCondition(QStringLiteral("XIAOLEI"), QStringLiteral("T_UP")),
                          F::LikeCondition(QStringLiteral("NEIRONG"), QStringLiteral("T_UP")));
        // Bound only along with the condition that uses them, so the parameters match the
        // placeholders in the SQL. T_UP is bound once for three conditions.
        q.params.insert(QStringLiteral("T"), F::LikeContainsPattern(t));
        q.params.insert(QStringLiteral("T_UP"), F::LikeContainsPattern(t.toUpper()));
    }
    // Appended last, because the optional search condition has to stay inside the WHERE clause.
    q.sql += QStringLiteral(" ORDER BY DALEI DESC, ZHONGLEI DESC, XIAOLEI DESC");
    return q;
}

// ---- model

QString TBingLiNeiRongYuSheModel::fieldOf(int column)
{
    // Reading and writing both go through this mapping, so a cell is saved to the field it was
    // shown from. A new column needs its own case, or it would fall through to NEIRONG.
    switch (column) {
    case GongXiang:
        return QStringLiteral("GONGXIANG");
    case DaLei:
        return QStringLiteral("DALEI");
    case ZhongLei:
        return QStringLiteral("ZHONGLEI");
    case XiaoLei:
        return QStringLiteral("XIAOLEI");
    default:
        return QStringLiteral("NEIRONG");
    }
}

void TBingLiNeiRongYuSheModel::setRows(fb::DataSet rows)
{
    // The reset makes attached views drop their current cell and selection, so a caller that wants
    // a cell selected must set it again afterwards.
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

void TBingLiNeiRongYuSheModel::setTextHeader(const QString &caption)
{
    m_textHeader = caption;
    emit headerDataChanged(Qt::Horizontal, NeiRong, NeiRong);
}

int TBingLiNeiRongYuSheModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent has no children, as Qt expects of a flat table.
    return parent.isValid() ? 0 : m_rows.rowCount();
}

int TBingLiNeiRongYuSheModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TBingLiNeiRongYuSheModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const QVariant v = m_rows.value(index.row(), fieldOf(index.column()));
    // Only the check state is supplied for the shared flag; the other roles stay empty, so the
    // cell shows a box without text beside it.
    if (index.column() == GongXiang)
        return role == Qt::CheckStateRole ? QVariant(v.toBool() ? Qt::Checked : Qt::Unchecked) : QVariant();
    // Display and editor both get the text without outer blanks.
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return v.toString().trimmed();
    return {};
}

bool TBingLiNeiRongYuSheModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid())
        return false;
    QVariant stored;
    if (index.column() == GongXiang) {
        // Each column accepts one role only: the check state for the shared flag, the edit role
        // for the rest. Other roles are refused and leave the row alone.
        if (role != Qt::CheckStateRole)
            return false;
        // Qt::Checked is 2, so 2 is stored as true and 0 as false.
        stored = value.toInt() == Qt::Checked;
    } else {
        if (role != Qt::EditRole)
            return false;
        stored = value.toString();
    }
    // An unchanged value counts as accepted but doesn't reach the writer, so leaving a cell
    // without altering it causes no database write.
    if (stored == m_rows.value(index.row(), fieldOf(index.column())))
        return true;
    // The row has to be updated before the writer runs, because the writer reads its fields from
    // m_rows.
    m_rows.setValue(index.row(), fieldOf(index.column()), stored);
    emit dataChanged(index, index);
    // The writer's result isn't passed on: the cell keeps the new value and setData returns true
    // even when the write failed. The writer reports the failure itself.
    if (m_writer)
        m_writer(m_rows, index.row());
    return true;
}

Qt::ItemFlags TBingLiNeiRongYuSheModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    const Qt::ItemFlags base = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // The shared flag is toggled by its box and never opens an editor; the other columns are the
    // reverse.
    return index.column() == GongXiang ? base | Qt::ItemIsUserCheckable : base | Qt::ItemIsEditable;
}

QVariant TBingLiNeiRongYuSheModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Row headers and other roles keep Qt's default behaviour.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case GongXiang:
        return QStringLiteral("共享");
    case DaLei:
        return QStringLiteral("大类");
    case ZhongLei:
        return QStringLiteral("中类");
    case XiaoLei:
        return QStringLiteral("小类");
    default:
        return m_textHeader;
    }
}

// ---- window

TBingLiNeiRongYuSheFrm::TBingLiNeiRongYuSheFrm(QWidget *Owner, const TmyUserSecurityData *usd, const QString &kemu)
    : GLO_ChuangKou_DuiHuaKuang(Owner), m_pUSD(usd)
{
    setWindowTitle(QStringLiteral("病历内容预设"));
    resize(980, 620);
    auto *title = new QLabel(QStringLiteral("我的病历书写快选内容预设"), this);
    QFont f = title->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.3);
    title->setFont(f);

    ComboBox_KeMu = new QComboBox(this);
    ComboBox_KeMu->setObjectName(QStringLiteral("ComboBox_KeMu"));
    {
        // filled without running its change handler
        const QSignalBlocker quiet(ComboBox_KeMu);
        ComboBox_KeMu->addItems(TBingLiNeiRongYuSheChaXun::KeMuLieBiao());
        // A subject that isn't in the list gives index -1, so nothing is selected and KeMu()
        // returns an empty string.
        ComboBox_KeMu->setCurrentIndex(TBingLiNeiRongYuSheChaXun::KeMuLieBiao().indexOf(kemu));
    }
    SearchBox = new TSouSuoKuang(this, false, TSouSuoKuang::Trigger::TextChange);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("科目"), this));
    top->addWidget(ComboBox_KeMu);
    top->addWidget(SearchBox, 1);

    Model = new TBingLiNeiRongYuSheModel(this);
    Model->setTextHeader(kemu);
    // Edits reach the database through this callback. The model is a child of the window, so the
    // captured pointer stays valid while edits can arrive.
    Model->setWriter([this](const fb::DataSet &rows, int row) { return writeRow(rows, row); });
    Grid = new QTableView(this);
    Grid->setObjectName(QStringLiteral("DBGrid"));
    Grid->setModel(Model);
    // A view doesn't take ownership of its delegate; the parent given here is what frees it.
    Grid->setItemDelegate(new TLengthDelegate(Grid));
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Typing on a selected cell starts editing at once, as does a double click or the platform's
    // edit key.
    Grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                          QAbstractItemView::AnyKeyPressed);
    Grid->verticalHeader()->setDefaultSectionSize(Grid->fontMetrics().height() + 8);
    Grid->horizontalHeader()->setStretchLastSection(true);
    TGridColumns::KeepFitted(Grid);
    SearchBox->SetGrid(Grid);

    Button_ZengJia = new QPushButton(QStringLiteral("增加"), this);
    Button_JianShi = new QPushButton(QStringLiteral("检视效果"), this);
    Button_ShuaXin = new QPushButton(QStringLiteral("刷新"), this);
    Button_ShanChu = new QPushButton(QStringLiteral("删除"), this);
    Button_TuiChu = new QPushButton(QStringLiteral("退出"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton *b : {Button_ZengJia, Button_JianShi, Button_ShuaXin, Button_ShanChu, Button_TuiChu}) {
        // Qt makes push buttons in a dialog auto-default, and Enter in the search box or a cell
        // could then press one of them.
        b->setAutoDefault(false);
        b->setMinimumWidth(90);
        buttons->addWidget(b);
    }
    PopupMenu_YuLan = new QMenu(this);

    auto *col = new QVBoxLayout(this);
    col->addWidget(title);
    col->addLayout(top);
    col->addWidget(new QLabel(QStringLiteral("预设内容列表   (可直接表格编辑)："), this));
    col->addWidget(Grid, 1);
    col->addLayout(buttons);

    connect(ComboBox_KeMu, &QComboBox::currentIndexChanged, this, &TBingLiNeiRongYuSheFrm::KeMuChange);
    connect(SearchBox, &TSouSuoKuang::Search, this, [this](const QString &t) { open(t); });
    connect(Button_ZengJia, &QPushButton::clicked, this, &TBingLiNeiRongYuSheFrm::ZengJiaClick);
    connect(Button_JianShi, &QPushButton::clicked, this, &TBingLiNeiRongYuSheFrm::JianShiXiaoGuoClick);
    connect(Button_ShuaXin, &QPushButton::clicked, this, &TBingLiNeiRongYuSheFrm::ShuaXinClick);
    connect(Button_ShanChu, &QPushButton::clicked, this, &TBingLiNeiRongYuSheFrm::ShanChuClick);
    connect(Button_TuiChu, &QPushButton::clicked, this, [this] { SetModalResult(mrOk); });
    // The first load is explicit because filling the subject box raised no change signal. It needs
    // the model and grid created above.
    open(QString());
    Grid->setFocus();
}

QString TBingLiNeiRongYuSheFrm::KeMu() const
{
    return ComboBox_KeMu->currentIndex() < 0 ? QString() : ComboBox_KeMu->currentText();
}

void TBingLiNeiRongYuSheFrm::open(const QString &typed)
{
    // Without a user the query runs for number -1.
    const TXuanZeChaXun q = TBingLiNeiRongYuSheChaXun::LieBiao(m_pUSD ? m_pUSD->UserSN : -1, KeMu(), typed);
    try {
        // If the query throws, setRows isn't reached and the previous rows stay on screen beneath
        // the error message.
        Model->setRows(MyDataModule()->Query(q.sql, q.params));
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(TMyDataModule::UserErrorText(e));
    }
}

bool TBingLiNeiRongYuSheFrm::writeRow(const fb::DataSet &rows, int row)
{
    // Reads a field of the changed row as text. All five editable values are sent each time, even
    // when a single cell changed, with LIUSHUISN naming the record.
    const auto text = [&rows, row](const char *f) { return rows.value(row, QLatin1String(f)).toString(); };
    if (MyDataModule()->BingLiNeiRongYuShe_XiuGai(*m_pUSD, rows.value(row, QStringLiteral("LIUSHUISN")).toLongLong(),
                                                  rows.value(row, QStringLiteral("GONGXIANG")).toBool(), text("DALEI"),
                                                  text("ZHONGLEI"), text("XIAOLEI"), text("NEIRONG")))
        return true;
    TzqkFunPack::MessageBox_Error(kFailed);
    return false;
}

int TBingLiNeiRongYuSheFrm::currentRow() const
{
    const QModelIndex i = Grid->currentIndex();
    // Returns -1 when no cell is current; callers treat that as nothing to do.
    return i.isValid() && i.row() < Model->rowCount() ? i.row() : -1;
}

void TBingLiNeiRongYuSheFrm::PostEdit()
{
    // moving the current cell away and back commits an open editor
    const QModelIndex current = Grid->currentIndex();
    // Without a current cell there is no editor to commit. Otherwise the commit runs through
    // setData and the writer, so the edit has been sent to the database when this returns.
    if (!current.isValid())
        return;
    Grid->setCurrentIndex(QModelIndex());
    Grid->setCurrentIndex(current);
}

void TBingLiNeiRongYuSheFrm::ZengJiaClick()
{
    // Must come before the reload below, which would discard text still in an open editor.
    PostEdit();
    const QString kemu = KeMu();
    if (kemu.isEmpty() || !m_pUSD)
        return;
    // Returns the new record's number; a negative value means the insert failed.
    const qint64 sn = MyDataModule()->BingLiNeiRongYuShe_ZengJia(*m_pUSD, kemu);
    if (sn < 0) {
        TzqkFunPack::MessageBox_Error(kFailed);
        return;
    }
    open(SearchBox->Edit()->text());
    // on the new row's text, ready to be overwritten
    const fb::DataSet &ds = Model->rows();
    // The sort order decides where the new row lands, so it is looked up by number. If the search
    // text filters it out, nothing matches and no cell is selected.
    for (int r = 0; r < ds.rowCount(); ++r)
        if (ds.value(r, QStringLiteral("LIUSHUISN")).toLongLong() == sn) {
            Grid->setCurrentIndex(Model->index(r, TBingLiNeiRongYuSheModel::NeiRong));
            Grid->setFocus();
        }
}

void TBingLiNeiRongYuSheFrm::ShanChuClick()
{
    PostEdit();
    const int row = currentRow();
    if (row < 0)
        return;
    const fb::DataSet &ds = Model->rows();
    // The number is taken before the question, so the delete applies to the record whose text the
    // user was shown.
    const qint64 sn = ds.value(row, QStringLiteral("LIUSHUISN")).toLongLong();
    if (TzqkFunPack::MessageBox_Confirm(QStringLiteral("确认删除这个设置内容吗?\r\n\r\n所属科目: %1\r\n设置内容: %2")
                                            .arg(KeMu(), ds.value(row, QStringLiteral("NEIRONG")).toString().trimmed())) !=
        TzqkFunPack::mrYes)
        return;
    if (!MyDataModule()->BingLiNeiRongYuShe_ShanChu(*m_pUSD, sn)) {
        TzqkFunPack::MessageBox_Error(kFailed);
        return;
    }
    // The search text is kept, so the user returns to the same filtered list.
    open(SearchBox->Edit()->text());
}

void TBingLiNeiRongYuSheFrm::ShuaXinClick()
{
    PostEdit();
    open(SearchBox->Edit()->text());
}

void TBingLiNeiRongYuSheFrm::JianShiXiaoGuoClick()
{
    PostEdit();
    // Reloaded so that the preview is built from the stored rows in query order. The current
    // search text still applies, so the menu shows only what the list shows.
    open(SearchBox->Edit()->text());
    // The menu object is reused, and without clearing it entries from the previous preview would
    // remain.
    PopupMenu_YuLan->clear();
    const fb::DataSet &ds = Model->rows();
    CreatePopupMenuByABCOrder(PopupMenu_YuLan, nullptr, &ds, {}, {}, QString(), QString(), QString(),
                                             QStringLiteral("LIUSHUISN"), QStringLiteral("DALEI"),
                                             QStringLiteral("ZHONGLEI"), QStringLiteral("XIAOLEI"),
                                             QStringLiteral("NEIRONG"), 0, true);
    PopupMenu_YuLan->popup(TzqkFunPack::GetControlPopupMenu_PopupPointF(Button_JianShi));
}

void TBingLiNeiRongYuSheFrm::KeMuChange()
{
    // The subject box has already switched at this point, but the old rows are still loaded. The
    // pending edit is written by record number, so it goes to its own row and not to the new
    // subject.
    PostEdit();
    Model->setTextHeader(KeMu());
    // the subject's whole list: the search text is not applied
    open(QString());
}
