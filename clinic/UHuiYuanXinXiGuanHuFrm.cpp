/*
 * Shows the members in a searchable grid and lets the user stop or reopen a membership, change its
 * type, or export the list. Rows come in through load(), which ShuaXin() calls with the search
 * text and a row limit and the export calls without either. The three changing actions work on the
 * current row: they take the patient number AAC001 from the loaded data, call the data module, and
 * end in afterOperation(), which reports a failure, reads the list again and finds the same
 * member.
 */
#include "UHuiYuanXinXiGuanHuFrm.h"

#include "core/UGloMessage.h"
#include "core/UGlobalDefine.h"
#include "core/USouSuoKuang.h"
#include "core/UzqkFunPack.h"
#include "data/UMainDataModule.h"
#include "widgets/UFrame_ShuJuDaoChuXuanZe.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
// Pairs of field name and column heading, applied by load() after the rows are set. The names must
// match the fields of the query; the actions also read HUIYUANLEIXINGHAO, which is not among the
// shown columns.
const QVector<QPair<QString, QString>> kColumns = {
    {"HUIYUANZHUANGTAI", "状态"},
    {"HUIYUANLEIXINGMINGCHENG", "会员类型名称"},
    {"DANGQIANJIFENKAISHISHIJIAN", "本段开始时间"},
    {"DANGQIANJIFEN", "本段积分"},
    {"AAC001", "个人编号"},
    {"AAC003", "姓名"},
    {"XB", "性别"},
    {"NIANLING", "年龄"},
    {"LXDH", "联系电话"},
    {"CARD_HYK", "会员卡号"},
    {"SHANGCILEIJIJIFEN", "上次积分"},
    {"DENGJIRENXINGMING", "登记人"},
    {"DENGJISHIJIAN", "会员初次登记时间"},
    {"AAC002", "身份证号"},
    {"LXDZ_TXDZ", "通讯地址"},
    {"BEIZHUXINXI", "会员备注信息"}};

} // namespace

// The widgets and the grid must exist before ShuaXin(), which reads the search box and fills the
// model.
THuiYuanXinXiGuanHuFrm::THuiYuanXinXiGuanHuFrm(QWidget *Owner, TmyUserSecurityData &usd)
    : GLO_ChuangKou_DuoKaiChuangKou(Owner), m_pUSD(usd), m_query(*MyDataModule())
{
    setWindowTitle(QStringLiteral("会员信息管护"));
    setAttribute(Qt::WA_DeleteOnClose);
    buildUi();
    ShuaXin();
    TUserWM_ZhuChuangKou_SuoLueTu::FaSongXiaoXi(this, cSuoLueTu_DaKai);
}

THuiYuanXinXiGuanHuFrm::~THuiYuanXinXiGuanHuFrm()
{
    TUserWM_ZhuChuangKou_SuoLueTu::FaSongXiaoXi(this, cSuoLueTu_GuanBi);
}

void THuiYuanXinXiGuanHuFrm::buildUi()
{
    auto *root = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("会员信息管护"), this);
    QFont f = title->font();
    f.setPointSize(f.pointSize() + 4);
    f.setBold(true);
    title->setFont(f);
    root->addWidget(title);
    auto *note = new QLabel(QStringLiteral("1.挂号登记或门诊就诊即可登记/关闭会员.2.每次关闭会员后，本段当前积分将清零，积分转入累加到上次积分。"
                                           "3.每次开启会员后，从当前时间开始一段新的积分周期。"
                                           "4.开启状态的会员在收费时，系统自动进行积分计算，按照1元换算为1分比例计算。"
                                           "撤销收费单时，对应积分自动扣减."),
                            this);
    note->setWordWrap(true);
    root->addWidget(note);

    auto *bar = new QHBoxLayout;
    Button_TingZhi = new QPushButton(QStringLiteral("停止会员"), this);
    Button_KaiQi = new QPushButton(QStringLiteral("开启会员"), this);
    Button_XiuGaiLeiXing = new QPushButton(QStringLiteral("修改类型"), this);
    Button_DaoChu = new QPushButton(QStringLiteral("导出Excel表"), this);
    Button_DaoChu->setObjectName(QStringLiteral("CornerButton_ExportToXls"));
    // In a dialog, Enter can press an auto-default button; this keeps Enter in the search box from
    // starting an export.
    Button_DaoChu->setAutoDefault(false);
    Button_DaoChu->setToolTip(QStringLiteral("将全部会员导出为电子表格文件以备使用"));
    for (QPushButton *b : {Button_TingZhi, Button_KaiQi, Button_XiuGaiLeiXing, Button_DaoChu})
        bar->addWidget(b);
    bar->addSpacing(24);
    bar->addWidget(new QLabel(QStringLiteral("会员列表: "), this));
    SouSuoKuang = new TSouSuoKuang(this, false, TSouSuoKuang::Trigger::TextChange);
    SouSuoKuang->Edit()->setMaxLength(SouSuoChangDu);
    SouSuoKuang->Edit()->setToolTip(QStringLiteral("输入项目名称,检索码,条形码查询"));
    SouSuoKuang->setFixedWidth(240); // ten characters and the clear button
    bar->addWidget(SouSuoKuang);
    bar->addStretch();
    auto *exit = new QPushButton(QStringLiteral("退出"), this);
    connect(exit, &QPushButton::clicked, this, &QWidget::close);
    bar->addWidget(exit);
    root->addLayout(bar);
    // build() creates the view, so naming it and handing it to the search box have to come after
    // this line.
    m_list.build(this, root);
    m_list.view->setObjectName(QStringLiteral("Grid_HuiYuan"));
    SouSuoKuang->SetGrid(m_list.view);

    connect(SouSuoKuang, &TSouSuoKuang::Search, this, &THuiYuanXinXiGuanHuFrm::ShuaXin);
    connect(Button_TingZhi, &QPushButton::clicked, this, &THuiYuanXinXiGuanHuFrm::Button_TingZhiClick);
    connect(Button_KaiQi, &QPushButton::clicked, this, &THuiYuanXinXiGuanHuFrm::Button_KaiQiClick);
    connect(Button_XiuGaiLeiXing, &QPushButton::clicked, this, &THuiYuanXinXiGuanHuFrm::Button_XiuGaiLeiXingClick);
    connect(Button_DaoChu, &QPushButton::clicked, this, &THuiYuanXinXiGuanHuFrm::Button_DaoChuClick);
    resize(1200, 640);
}

// The query runs before the model is touched, so when it throws, the user sees the error and the
// previous rows stay in the grid.
void THuiYuanXinXiGuanHuFrm::load(const QString &text, int cap)
{
    try {
        m_list.model->setDataSet(m_query.HuiYuan(text, cap));
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(TMyDataModule::UserErrorText(e));
        return;
    }
    // These two fields hold date and time; the format is set again with each load, after the new
    // data set is in place.
    for (const char *f : {"DANGQIANJIFENKAISHISHIJIAN", "DENGJISHIJIAN"})
        m_list.model->setDateTimeFormat(QLatin1String(f), QStringLiteral("yyyy-MM-dd HH:mm"));
    m_list.showColumns(kColumns);
}

// Runs at start-up, on each Search signal and after an operation, so the list keeps following the
// current search text.
void THuiYuanXinXiGuanHuFrm::ShuaXin()
{
    load(SouSuoKuang->SearchText(), TDangAnHuiYuanChaXun::kHuiYuanRows);
}

// Common end of the three changing actions. The failure text is fetched before ShuaXin() makes
// further use of the database. The list is read again after a failure too, so it shows what is
// really stored, and the member is found by number because its row may have moved.
void THuiYuanXinXiGuanHuFrm::afterOperation(bool ok, const QVariant &aac001)
{
    if (!ok)
        TzqkFunPack::MessageBox_Error(MyDataModule()->FailureMessage());
    ShuaXin();
    m_list.locate(QStringLiteral("AAC001"), aac001);
}

void THuiYuanXinXiGuanHuFrm::Button_TingZhiClick()
{
    const int row = m_list.currentRow();
    if (row < 0)
        return;
    const fb::DataSet &ds = m_list.model->dataSet();
    // The state comes from the loaded row, not from a new query; a membership that is already
    // stopped ends here with a message and no database call.
    if (!ds.value(row, QStringLiteral("HUIYUANZHUANGTAI")).toBool()) {
        TzqkFunPack::MessageBox_Information(QStringLiteral("该会员信息已停止"));
        return;
    }
    if (TzqkFunPack::MessageBox_Confirm(
            QStringLiteral("确认停止该会员信息吗?停止后，本次积分将被清空,滚存到上次积分。\r\n\r\n名称: %1")
                .arg(m_list.text(row, "AAC003"))) != TzqkFunPack::mrYes)
        return;
    // Copied out of the row because ds refers to the data inside the model, which the reload in
    // afterOperation() replaces before the number is needed to find the member again.
    const QVariant aac001 = ds.value(row, QStringLiteral("AAC001"));
    afterOperation(MyDataModule()->HuiYuan_GuanBi(m_pUSD, aac001.toLongLong()), aac001);
}

// The counterpart of Button_TingZhiClick(), with the state test reversed: a membership that is
// already open is refused.
void THuiYuanXinXiGuanHuFrm::Button_KaiQiClick()
{
    const int row = m_list.currentRow();
    if (row < 0)
        return;
    const fb::DataSet &ds = m_list.model->dataSet();
    if (ds.value(row, QStringLiteral("HUIYUANZHUANGTAI")).toBool()) {
        TzqkFunPack::MessageBox_Information(QStringLiteral("该会员信息已开启"));
        return;
    }
    if (TzqkFunPack::MessageBox_Confirm(
            QStringLiteral("确认启用该会员信息吗?开启后，本次积分将从现在开始重新积累,原来积分滚存到上次积分。\r\n\r\n名称: %1")
                .arg(m_list.text(row, "AAC003"))) != TzqkFunPack::mrYes)
        return;
    const QVariant aac001 = ds.value(row, QStringLiteral("AAC001"));
    // The type number of the row is passed on, so the membership reopens with the type it had. The
    // call is an argument, so it finishes before afterOperation() reloads the list.
    afterOperation(MyDataModule()->HuiYuan_XinDengJiHuoDaKai(m_pUSD, aac001.toLongLong(),
                                                             m_list.text(row, "HUIYUANLEIXINGHAO"), QString()),
                   aac001);
}

// Takes two lookups: the names are offered for choice, then the chosen name is turned into its
// type number, which is what gets stored.
void THuiYuanXinXiGuanHuFrm::Button_XiuGaiLeiXingClick()
{
    const int row = m_list.currentRow();
    if (row < 0)
        return;
    QStringList names;
    try {
        names = m_query.LeiXingMingCheng();
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(TMyDataModule::UserErrorText(e));
        return;
    }
    if (names.isEmpty())
        return; // no type in use: nothing to choose from
    // Taken before the choice dialog opens, so the change goes to the member that was selected
    // when the button was pressed.
    const QVariant aac001 = m_list.model->dataSet().value(row, QStringLiteral("AAC001"));
    TzqkParam &ps = GlobalZqkParam();
    ps.EmptyValue();
    // One name per line, so the position returned in val1 is also the index into names: with three
    // types, choosing the second gives 1 and names.at(1).
    if (TzqkFunPack::DoInputBox(eIT_SingleList, TValue(names.join(QLatin1Char('\n'))), TValue(0),
                                QStringLiteral("设置< %1 >的会员类型").arg(m_list.text(row, "AAC003")),
                                ps) != TzqkFunPack::mrOk)
        return;
    const int chosen = ps.val1.asInteger();
    // Guards names.at(), which must not be called with an index outside the list.
    if (chosen < 0 || chosen >= names.size())
        return;
    QString hao;
    try {
        hao = m_query.LeiXingHao(names.at(chosen).trimmed());
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(TMyDataModule::UserErrorText(e));
        return;
    }
    // a type renamed or removed meanwhile is not silently kept as a change
    if (hao.isEmpty()) {
        TzqkFunPack::MessageBox_Error(QStringLiteral("操作失败!"));
        return;
    }
    afterOperation(MyDataModule()->HuiYuan_XiuGaiXinXi(m_pUSD, aac001.toLongLong(), TValue(hao), TValue()), aac001);
}

void THuiYuanXinXiGuanHuFrm::Button_DaoChuClick()
{
    // the export takes every member, not only the rows of the latest search
    load(QString(), -1);
    // The popup gets the view itself, so the full load has to come first. The grid then keeps
    // showing all members, whatever the search box says, until ShuaXin() runs again.
    ShowShuJuDaoChuPopup(Button_DaoChu, &m_pUSD, m_list.view);
}
