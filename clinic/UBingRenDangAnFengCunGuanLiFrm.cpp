/*
 * Manages sealed patient archives: lists them with a search box, seals an archive picked in a case
 * list, and unseals the selected row. Both actions ask for confirmation and then call the same
 * data module method with a flag for the direction. The list is read again after either call, so
 * it shows the state in the database. The window announces itself to the main window's thumbnails
 * when it opens and withdraws when it is destroyed.
 */
#include "UBingRenDangAnFengCunGuanLiFrm.h"

#include "core/UGloMessage.h"
#include "core/UGlobalDefine.h"
#include "core/USouSuoKuang.h"
#include "core/UzqkFunPack.h"
#include "data/UMainDataModule.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
// Field name and caption of each displayed column. Unsealing reads several of these fields by name
// for its question.
const QVector<QPair<QString, QString>> kColumns = {
    {"AAC001", "个人编号"}, {"AAC003", "姓名"},       {"XB", "性别"},         {"NIANLING", "年龄"},
    {"LXDZ_TXDZ", "通讯地址"}, {"FENGCUNZHE", "封存者"}, {"JIANDANGZHE", "建档者"}, {"CREATEDATE", "建档时间"}};

} // namespace

TBingRenDangAnFengCunGuanLiFrm::TBingRenDangAnFengCunGuanLiFrm(QWidget *Owner, TmyUserSecurityData &usd)
    : GLO_ChuangKou_DuoKaiChuangKou(Owner), m_pUSD(usd), m_query(*MyDataModule())
{
    setWindowTitle(QStringLiteral("病人档案封存/解封存管理"));
    // Closing destroys the object, which is what triggers the closing message in the destructor.
    // The window must therefore be created with new.
    setAttribute(Qt::WA_DeleteOnClose);
    buildUi();
    // Needs the list and search box from buildUi, so the order of these calls matters.
    ShuaXin();
    TUserWM_ZhuChuangKou_SuoLueTu::FaSongXiaoXi(this, cSuoLueTu_DaKai);
}

TBingRenDangAnFengCunGuanLiFrm::~TBingRenDangAnFengCunGuanLiFrm()
{
    TUserWM_ZhuChuangKou_SuoLueTu::FaSongXiaoXi(this, cSuoLueTu_GuanBi);
}

void TBingRenDangAnFengCunGuanLiFrm::buildUi()
{
    auto *root = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("病人档案封存/解封存管理"), this);
    QFont f = title->font();
    f.setPointSize(f.pointSize() + 4);
    f.setBold(true);
    title->setFont(f);
    root->addWidget(title);
    auto *note = new QLabel(QStringLiteral("封存病人档案主要针对病人离开本地，病人死亡，或者病人档案重复建档，档案今后不再使用。"
                                           "档案封存后，该档案不能挂号不能就诊不能收费，但既往的就诊信息可以统计。  "
                                           "已封存的病人档案可以解除封存，解除封存后的病人可以正常挂号就诊收费。"),
                            this);
    note->setWordWrap(true);
    root->addWidget(note);

    auto *bar = new QHBoxLayout;
    Button_FengCun = new QPushButton(QStringLiteral("选择封存"), this);
    Button_JieFengCun = new QPushButton(QStringLiteral("解除封存"), this);
    bar->addWidget(Button_FengCun);
    bar->addWidget(Button_JieFengCun);
    bar->addSpacing(24);
    bar->addWidget(new QLabel(QStringLiteral("已封存病人档案列表:"), this));
    SouSuoKuang = new TSouSuoKuang(this, false, TSouSuoKuang::Trigger::TextChange);
    SouSuoKuang->Edit()->setPlaceholderText(QStringLiteral("检索封存档案"));
    SouSuoKuang->setMinimumWidth(260);
    SouSuoKuang->setMaximumWidth(380);
    bar->addWidget(SouSuoKuang);
    bar->addStretch();
    auto *exit = new QPushButton(QStringLiteral("退出"), this);
    connect(exit, &QPushButton::clicked, this, &QWidget::close);
    bar->addWidget(exit);
    root->addLayout(bar);
    // Creates the view and model; the lines below and ShuaXin use them, so this has to come first.
    m_list.build(this, root);
    m_list.view->setObjectName(QStringLiteral("Grid_FengCunDangAn"));
    SouSuoKuang->SetGrid(m_list.view);

    // ShuaXin takes no argument and reads the search text from the box itself, so typing, the
    // first load and both buttons share one path.
    connect(SouSuoKuang, &TSouSuoKuang::Search, this, &TBingRenDangAnFengCunGuanLiFrm::ShuaXin);
    connect(Button_FengCun, &QPushButton::clicked, this, &TBingRenDangAnFengCunGuanLiFrm::Button_FengCunClick);
    connect(Button_JieFengCun, &QPushButton::clicked, this, &TBingRenDangAnFengCunGuanLiFrm::Button_JieFengCunClick);
    resize(1100, 620);
}

void TBingRenDangAnFengCunGuanLiFrm::ShuaXin()
{
    try {
        // When the query throws, the old list stays and the column setup below is skipped.
        m_list.model->setDataSet(m_query.FengCunDangAn(SouSuoKuang->SearchText()));
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(TMyDataModule::UserErrorText(e));
        return;
    }
    // Date format and columns are applied again after each successful load.
    m_list.model->setDateTimeFormat(QStringLiteral("CREATEDATE"), QStringLiteral("yyyy-MM-dd HH:mm"));
    m_list.showColumns(kColumns);
}

void TBingRenDangAnFengCunGuanLiFrm::Button_FengCunClick()
{
    TzqkParam &ps = GlobalZqkParam();
    // The parameter object is shared across the program, so leftovers from an earlier use are
    // cleared before the inputs are set.
    ps.EmptyValue();
    ps.val1 = TValue(QStringLiteral("请先选择一个待封存的病人档案"));
    ps.val2 = TValue(false); // only archives not sealed yet
    if (TMyDataModule::ShowCaseListBox(this, &m_pUSD, ps) != TzqkFunPack::mrOk)
        return;
    // On OK the dialog has replaced the inputs with its results: val1 is now the patient number
    // instead of the prompt, and val2 the name instead of the flag.
    const qint64 aac001 = ps.val1.asInt64();
    const QDateTime birth = ps.val3.asDateTime();
    // An unknown birth date leaves the age blank in the question.
    const QString age = birth.isValid() ? TzqkFunPack::zqkConvertBirthdayToAge(birth.date()) : QString();
    if (TzqkFunPack::MessageBox_Confirm(QStringLiteral("确认要封存该人员档案吗?\r\n姓名:%1\r\n年龄:%2\r\n地址:%3")
                                            .arg(ps.val2.asString(), age, ps.val5.asString())) != TzqkFunPack::mrYes)
        return;
    const bool ok = MyDataModule()->RenYuan_FengCunHuoJieFengCunDangAn(aac001, true, m_pUSD);
    if (!ok)
        TzqkFunPack::MessageBox_Error(MyDataModule()->FailureMessage());
    // Runs after a failure too, so the list matches the database either way.
    ShuaXin();
}

void TBingRenDangAnFengCunGuanLiFrm::Button_JieFengCunClick()
{
    const int row = m_list.currentRow();
    // With no row selected the button does nothing.
    if (row < 0)
        return;
    if (TzqkFunPack::MessageBox_Confirm(QStringLiteral("确认要解除封存该人员档案吗?\r\n姓名:%1\r\n年龄:%2\r\n地址:%3")
                                            .arg(m_list.text(row, "AAC003"), m_list.text(row, "NIANLING"),
                                                 m_list.text(row, "LXDZ_TXDZ"))) != TzqkFunPack::mrYes)
        return;
    const qint64 aac001 = m_list.model->dataSet().value(row, QStringLiteral("AAC001")).toLongLong();
    // The false flag unseals; sealing passes true to the same method.
    if (!MyDataModule()->RenYuan_FengCunHuoJieFengCunDangAn(aac001, false, m_pUSD))
        TzqkFunPack::MessageBox_Error(MyDataModule()->FailureMessage());
    ShuaXin();
}
