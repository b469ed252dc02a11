/*
 * Builds a window with a command editor above a result grid and runs the typed query on a
 * connection that it keeps between runs. A click takes the selected or whole text, passes it to
 * the HouTaiShuJu functions and puts the returned rows into Model, which feeds the grid; the
 * export button is tied to that same grid. The connection is made at the first run and replaced
 * only when lost. Errors end in a message box, and the window stays usable.
 */
#include "UHouTaiShuJuChaXunDaoChuFrm.h"

#include "core/UGridColumns.h"
#include "core/UzqkFunPack.h"
#include "data/UDataAccess.h"
#include "data/fb/DataSetModel.h"
#include "widgets/UFrame_ShuJuDaoChuXuanZe.h"
#include "tools/UHouTaiShuJu.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

THouTaiShuJuChaXunDaoChuFrm::THouTaiShuJuChaXunDaoChuFrm(QWidget *Owner, TmyUserSecurityData &usd)
    : GLO_ChuangKou_DuoKaiChuangKou(Owner), m_pUSD(usd)
{
    setWindowTitle(QStringLiteral("后台数据SQL命令查询导出"));
    // Closing destroys the window, so it must be created with new, and pointers to it or its
    // widgets are invalid afterwards. The user data is held by reference and must outlive it.
    setAttribute(Qt::WA_DeleteOnClose);
    auto *root = new QVBoxLayout(this);
    auto *note = new QLabel(
        QStringLiteral("本功能用于完成临时性的查询统计并导出表格数据。在你需要完成临时性查询统计报表，但软件现有的查询统计"
                       "无法完成任务时，可向开发者提出需求，由开发者编制并发送SQL命令，用户将收到的命令粘贴到这里，然后执行"
                       "查询统计，并导出结果到电子表。"),
        this);
    note->setWordWrap(true);
    root->addWidget(note);

    auto *split = new QSplitter(Qt::Vertical, this);
    Memo_Command = new QPlainTextEdit(split);
    Memo_Command->setObjectName(QStringLiteral("Memo_Command"));
    Memo_Command->setPlaceholderText(QStringLiteral("在此粘贴SQL查询命令"));
    auto *lower = new QWidget(split);
    auto *lv = new QVBoxLayout(lower);
    lv->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QHBoxLayout;
    Button_ChaXun = new QPushButton(QStringLiteral("执行SQL命令"), lower);
    Button5 = new QPushButton(QStringLiteral("清空SQL命令"), lower);
    Button6 = new QPushButton(QStringLiteral("粘贴"), lower);
    Model = new fb::DataSetModel(this);
    StringGrid1 = new QTableView(lower);
    StringGrid1->setObjectName(QStringLiteral("LinkGridToDataSource1"));
    StringGrid1->setModel(Model);
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGrid1->verticalHeader()->setDefaultSectionSize(24);
    TGridColumns::KeepFitted(StringGrid1);
    CornerButton2 = CreateDaoChuExcelButton(lower, &m_pUSD, StringGrid1);
    CornerButton2->setToolTip(QStringLiteral("将表格当前内容导出为电子表格文件以备使用"));
    Button_Exit = new QPushButton(QStringLiteral("退出"), lower);
    bar->addWidget(Button_ChaXun);
    bar->addWidget(Button5);
    bar->addWidget(Button6);
    bar->addSpacing(24);
    bar->addWidget(new QLabel(QStringLiteral("查询结果"), lower));
    Label_Result = new QLabel(QStringLiteral("0"), lower);
    bar->addWidget(Label_Result);
    bar->addStretch();
    bar->addWidget(CornerButton2);
    bar->addWidget(Button_Exit);
    lv->addLayout(bar);
    lv->addWidget(StringGrid1, 1);
    // Both panes already have the splitter as parent; adding them in this order fixes the editor
    // above and the results below, which the stretch factors by index (1 to 3) rely on.
    split->addWidget(Memo_Command);
    split->addWidget(lower);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 3);
    root->addWidget(split, 1);

    connect(Button_ChaXun, &QPushButton::clicked, this, &THouTaiShuJuChaXunDaoChuFrm::Button_ChaXunClick);
    connect(Button5, &QPushButton::clicked, Memo_Command, &QPlainTextEdit::clear);
    connect(Button6, &QPushButton::clicked, this, &THouTaiShuJuChaXunDaoChuFrm::Button6Click);
    connect(Button_Exit, &QPushButton::clicked, this, &QWidget::close);
    resize(1200, 700);
    Memo_Command->setFocus();
}

THouTaiShuJuChaXunDaoChuFrm::~THouTaiShuJuChaXunDaoChuFrm()
{
    // This body runs before m_connection is destroyed, while Model, a child object, is deleted
    // only after it. Emptying the model here lets go of the rows while the connection still
    // exists.
    Model->setDataSet(fb::DataSet());
}

const fb::DataSet &THouTaiShuJuChaXunDaoChuFrm::ShuJu() const
{
    // The rows belong to the model and change with the next successful query, so copy them to keep
    // them longer.
    return Model->dataSet();
}

void THouTaiShuJuChaXunDaoChuFrm::Button6Click()
{
    // Clearing first makes the pasted text replace the old command instead of landing at the
    // cursor.
    Memo_Command->clear();
    Memo_Command->paste();
}

void THouTaiShuJuChaXunDaoChuFrm::Button_ChaXunClick()
{
    const QString sql = HouTaiShuJu::YaoZhiXingDeYuJu(Memo_Command);
    // The rows are gathered here and reach the model only after the whole query has succeeded.
    fb::DataSet rows;
    bool cut = false;
    try {
        // a connection cut by a cancelled query is opened afresh
        if (!m_connection || m_connection->isLost())
            m_connection = HouTaiShuJu::DuLiLianJie();
        rows = HouTaiShuJu::ZhiDuChaXun(*m_connection, sql, &cut);
    } catch (const fb::Error &e) {
        Label_Result->setText(QStringLiteral("0"));
        // A refusal is already a full message for the user and is shown unchanged; other database
        // errors, a failed connection among them, get the common heading.
        TzqkFunPack::MessageBox_Error(dynamic_cast<const HouTaiShuJu::JuJue *>(&e)
                                          ? e.message()
                                          : HouTaiShuJu::CuoWuWenBen(dataaccess::userErrorText(e)));
        return;
    } catch (const std::exception &e) {
        Label_Result->setText(QStringLiteral("0"));
        TzqkFunPack::MessageBox_Error(HouTaiShuJu::CuoWuWenBen(dataaccess::userErrorText(e)));
        return;
    }
    Model->setDataSet(std::move(rows));
    // Hiding goes by position, so a column hidden for an earlier result could otherwise hide an
    // unrelated field of this one. It has to come before the widths are fitted.
    for (int c = 0; c < Model->columnCount(); ++c)
        StringGrid1->setColumnHidden(c, false);
    TGridColumns::Fit(StringGrid1);
    // The rows were moved away above, so the count comes from the model. A cut result shows 50000
    // followed by the note in brackets, a complete one just its number.
    Label_Result->setText(cut ? QStringLiteral("%1 (%2)").arg(Model->rowCount()).arg(HouTaiShuJu::CutText())
                              : QString::number(Model->rowCount()));
}
