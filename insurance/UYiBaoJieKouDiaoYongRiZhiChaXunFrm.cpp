/*
 * Shows the interface call log as a list above the request and answer texts of the selected call.
 * A search reloads the list and selects its first row; that change of current row makes
 * showCurrent fetch the texts, so the search never loads them itself. Moving through the list runs
 * one small query per row.
 */
#include "UYiBaoJieKouDiaoYongRiZhiChaXunFrm.h"

#include "core/UGloMessage.h"
#include "core/UzqkFunPack.h"
#include "data/UDataAccess.h"
#include "data/UMainDataModule_Instance.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace {
// MINGXIJILUSN is more than a display column: showCurrent uses it to find the texts of the
// selected call.
const QVector<QPair<QString, QString>> kColumns = {{"MINGXIJILUSN", "记录ID"},
                                                   {"DIAOYONGSHIJIAN", "调用时间"},
                                                   {"INFNO", "交易号"},
                                                   {"MSGID", "msgid"}};

// Creates a read-only text box. The small minimum width lets the splitter squeeze one text far
// down to give the other more room.
QPlainTextEdit *memo(const QString &placeholder, QWidget *parent)
{
    auto *m = new QPlainTextEdit(parent);
    m->setReadOnly(true);
    m->setPlaceholderText(placeholder);
    m->setMinimumWidth(20);
    return m;
}
} // namespace

// The query object keeps a reference to the shared data module, so it is bound in the initializer
// list.
TYiBaoJieKouDiaoYongRiZhiChaXunFrm::TYiBaoJieKouDiaoYongRiZhiChaXunFrm(QWidget *Owner, TmyUserSecurityData &usd)
    : GLO_ChuangKou_DuoKaiChuangKou(Owner), m_pUSD(usd), m_query(*MyDataModule())
{
    setWindowTitle(QStringLiteral("本机构-医保接口交易调用日志查询"));
    setAttribute(Qt::WA_DeleteOnClose);
    buildUi();
    TUserWM_ZhuChuangKou_SuoLueTu::FaSongXiaoXi(this, cSuoLueTu_DaKai);
}

TYiBaoJieKouDiaoYongRiZhiChaXunFrm::~TYiBaoJieKouDiaoYongRiZhiChaXunFrm()
{
    TUserWM_ZhuChuangKou_SuoLueTu::FaSongXiaoXi(this, cSuoLueTu_GuanBi);
}

void TYiBaoJieKouDiaoYongRiZhiChaXunFrm::buildUi()
{
    auto *root = new QVBoxLayout(this);
    auto *filters = new QGroupBox(QStringLiteral("查询组合条件"), this);
    auto *bar = new QHBoxLayout(filters);
    QDate today = QDate::currentDate();
    try {
        // The log is searched by day, so the default day is taken from the database server; a
        // workstation with a wrong clock would otherwise open on the wrong day. If the server
        // cannot be asked, `today` keeps the local date set above.
        today = dataaccess::serverNow(*MyDataModule()).date();
    } catch (const std::exception &) {
        // the workstation's date will do for the first query
    }
    // Builds one labelled date box and adds it to the bar, so the order of the calls is the order
    // on screen. Both boxes start on the same day, which makes the first search cover that day
    // only.
    auto dateEdit = [&](const QString &label) {
        auto *e = new QDateEdit(today, filters);
        e->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        e->setCalendarPopup(true);
        bar->addWidget(new QLabel(label, filters));
        bar->addWidget(e);
        return e;
    };
    DateEdit_Dt1 = dateEdit(QStringLiteral("调用起始日期"));
    DateEdit_Dt2 = dateEdit(QStringLiteral("调用截至日期"));
    TzqkFunPack::CreateContextMenu_ForDateRangePair(this, DateEdit_Dt1, DateEdit_Dt2);
    auto lineEdit = [&](const QString &label, int width) {
        auto *e = new QLineEdit(filters);
        e->setClearButtonEnabled(true);
        e->setFixedWidth(width);
        bar->addWidget(new QLabel(label, filters));
        bar->addWidget(e);
        return e;
    };
    Edit_INFNO = lineEdit(QStringLiteral("指定接口交易号"), 80);
    Edit_MSGID = lineEdit(QStringLiteral("指定调用接口msgid"), 230);
    Button_ChaXun = new QPushButton(QStringLiteral("执行查询"), filters);
    Button_Close = new QPushButton(QStringLiteral("退出"), filters);
    bar->addWidget(Button_ChaXun);
    bar->addStretch();
    bar->addWidget(Button_Close);
    root->addWidget(filters);

    auto *split = new QSplitter(Qt::Vertical, this);
    auto *top = new QWidget(split);
    auto *topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->addWidget(new QLabel(QStringLiteral("查询结果："), top));
    m_grid.build(top, topLayout);
    m_grid.view->setObjectName(QStringLiteral("Grid_DiaoYongRiZhi"));
    auto *texts = new QSplitter(Qt::Horizontal, split);
    // Neither text can be dragged shut, so a hidden request or answer cannot be mistaken for an
    // empty one.
    texts->setChildrenCollapsible(false);
    Memo_RUCAN = memo(QStringLiteral("请求报文(入参)"), texts);
    Memo_CHUCAN = memo(QStringLiteral("应答报文或错误信息(出参)"), texts);
    split->setChildrenCollapsible(false);
    // Extra height is shared 3 to 2 between list and texts: of 100 added pixels about 60 go to the
    // list.
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    root->addWidget(split, 1);

    Button_ChaXun->setDefault(true);
    connect(Button_ChaXun, &QPushButton::clicked, this, &TYiBaoJieKouDiaoYongRiZhiChaXunFrm::Button_ChaXunClick);
    connect(Edit_INFNO, &QLineEdit::returnPressed, this, &TYiBaoJieKouDiaoYongRiZhiChaXunFrm::Button_ChaXunClick);
    connect(Edit_MSGID, &QLineEdit::returnPressed, this, &TYiBaoJieKouDiaoYongRiZhiChaXunFrm::Button_ChaXunClick);
    connect(Button_Close, &QPushButton::clicked, this, &QWidget::close);
    // Connected after the grid is built, because it needs the view's existing selection model.
    // Giving the view another model later would replace that selection model, and this connection
    // would no longer follow the list.
    connect(m_grid.view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TYiBaoJieKouDiaoYongRiZhiChaXunFrm::showCurrent);
    DateEdit_Dt1->setFocus();
    resize(1200, 680);
}

void TYiBaoJieKouDiaoYongRiZhiChaXunFrm::Button_ChaXunClick()
{
    // Cleared before the query, so that an empty result or an error does not leave the texts of an
    // earlier call on display.
    Memo_RUCAN->clear();
    Memo_CHUCAN->clear();
    try {
        m_grid.model->setDataSet(
            m_query.ChaXun(DateEdit_Dt1->date(), DateEdit_Dt2->date(), Edit_INFNO->text(), Edit_MSGID->text()));
    } catch (const std::exception &e) {
        // The old list stays in the grid after a failure; its texts return when another row is
        // chosen.
        TzqkFunPack::MessageBox_Error(dataaccess::userErrorText(e));
        return;
    }
    m_grid.model->setDateTimeFormat(QStringLiteral("DIAOYONGSHIJIAN"), QStringLiteral("yyyy-MM-dd HH:mm"));
    m_grid.showColumns(kColumns);
    // Selecting the row also makes it current, which triggers showCurrent and fills both text
    // boxes. With no rows the boxes stay empty.
    if (m_grid.model->rowCount() > 0)
        m_grid.view->selectRow(0);
}

// Runs on each change of the current row. The selection model has already stored the new index
// when it sends the signal, so reading it from the view gives the new row.
void TYiBaoJieKouDiaoYongRiZhiChaXunFrm::showCurrent()
{
    const QModelIndex i = m_grid.view->currentIndex();
    // There is no current row, for instance after the list was reset, so no call's texts may
    // remain visible.
    if (!i.isValid()) {
        Memo_RUCAN->clear();
        Memo_CHUCAN->clear();
        return;
    }
    // The index belongs to the proxy; without the mapping a filtered or sorted list could show the
    // texts of a different call.
    const int row = m_grid.proxy->mapToSource(i).row();
    try {
        const auto texts =
            m_query.RuCanChuCan(m_grid.model->dataSet().value(row, QStringLiteral("MINGXIJILUSN")).toLongLong());
        Memo_RUCAN->setPlainText(texts.first);
        Memo_CHUCAN->setPlainText(texts.second);
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(dataaccess::userErrorText(e));
    }
}
