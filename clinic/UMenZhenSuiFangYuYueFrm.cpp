/*
 * Books follow-ups for patients and lists the bookings made. Picking a patient runs LoadPatient,
 * which stores the number in m_bingrensn; Button_YuYueDengJiClick refuses to book without it.
 * Booking and removal both ask first, write through the data module and, on success, reload the
 * whole list with ShuaXinLieBiao. Patient and booking reads go through m_query, and when one
 * throws, the error is shown in a message.
 */
#include "UMenZhenSuiFangYuYueFrm.h"

#include "core/UGloMessage.h"
#include "core/UGlobalDefine.h"
#include "core/UmyUserSecurityData.h"
#include "core/UzqkFunPack.h"
#include "data/UMainDataModule.h"
#include "widgets/UFrame_ShuJuDaoChuXuanZe.h"
#include "widgets/UFormParts.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {
// The field names must match the columns that JiHua returns. NIANLING is not in its SQL; it comes
// from withAgeColumn.
const QVector<QPair<QString, QString>> kColumns = {
    {"SUIFANGJILUHAO", "随访ID"}, {"AAC001", "人员ID"},     {"AAC002", "身份证号"},         {"AAC003", "姓名"},
    {"XB", "性别"},               {"NIANLING", "年龄"},     {"LXDZ_TXDZ", "通讯地址"},      {"LXDH", "电话"},
    {"YUYUERIQI", "预约日期"},    {"SUIFANGFANGSHI_K1", "预约随访方式"}, {"SIUFANGYUANYIN", "随访原因"},
    {"YUYUEBEIZHU", "预约备注"},  {"YUYUEDENGJIREN", "随访拟定人"}};

} // namespace

const QStringList &TMenZhenSuiFangYuYueFrm::SuiFangFangShi()
{
    // These are suggestions, not limits: the combo box is editable, and whatever text stands in it
    // is saved, trimmed.
    static const QStringList list = {"门诊随访", "电话随访", "远程随访", "入户随访"};
    return list;
}

const QStringList &TMenZhenSuiFangYuYueFrm::SuiFangYuanYin()
{
    // The empty first entry becomes the current one when the box is filled, so a new form starts
    // without a reason.
    static const QStringList list = {"", "术后随访", "疗程跟踪随访", "疗效跟踪随访", "门诊坚持用药随访", "慢病一般随访",
                                     "治疗依从性随访"};
    return list;
}

TMenZhenSuiFangYuYueFrm::TMenZhenSuiFangYuYueFrm(QWidget *Owner, TmyUserSecurityData &usd)
    : GLO_ChuangKou_DuoKaiChuangKou(Owner), m_pUSD(usd), m_query(*MyDataModule())
{
    setWindowTitle(QStringLiteral("随访预约计划"));
    // Closing the window also deletes it, so it has to be created with new. The destructor then
    // sends the closing message that pairs with the opening one sent below.
    setAttribute(Qt::WA_DeleteOnClose);
    // This creates the widgets and the list, so it has to run before the date is set and the
    // bookings are loaded.
    buildUi();
    try {
        // The day starts at the server's date, so a wrong clock on the workstation does not shift
        // it; the local date is only the fallback when the server cannot be asked.
        DateEdit_YuYueRiQi->setDate(MyDataModule()->DBExecProc_GetDBServerDateTime().date());
    } catch (const std::exception &) {
        DateEdit_YuYueRiQi->setDate(QDate::currentDate());
    }
    ShuaXinLieBiao();
    TUserWM_ZhuChuangKou_SuoLueTu::FaSongXiaoXi(this, cSuoLueTu_DaKai);
}

TMenZhenSuiFangYuYueFrm::~TMenZhenSuiFangYuYueFrm()
{
    TUserWM_ZhuChuangKou_SuoLueTu::FaSongXiaoXi(this, cSuoLueTu_GuanBi);
}

void TMenZhenSuiFangYuYueFrm::buildUi()
{
    auto *root = new QVBoxLayout(this);
    auto *title = new QHBoxLayout;
    auto *caption = new QLabel(QStringLiteral("门诊随访预约计划"), this);
    QFont big = caption->font();
    big.setPointSizeF(big.pointSizeF() * 1.4);
    big.setBold(true);
    caption->setFont(big);
    title->addWidget(caption);
    title->addStretch();
    auto *exit = new QPushButton(QStringLiteral("退出"), this);
    connect(exit, &QPushButton::clicked, this, &QWidget::close);
    title->addWidget(exit);
    root->addLayout(title);

    Button_XuanZeRenYuan = new QPushButton(QStringLiteral("选择人员"), this);
    Edit_XingMing = readOnly(this);
    Edit_XingBie = readOnly(this);
    Edit_NianLing = readOnly(this);
    Edit_DiZhi = readOnly(this);
    Edit_DianHua = readOnly(this);
    Edit_XingMing->setFixedWidth(180);
    Edit_XingBie->setFixedWidth(60);
    Edit_NianLing->setFixedWidth(120);
    Edit_DianHua->setFixedWidth(160);
    auto *row0 = new QHBoxLayout;
    row0->addWidget(Button_XuanZeRenYuan);
    row0->addWidget(new QLabel(QStringLiteral("已选人员"), this));
    row0->addWidget(Edit_XingMing);
    row0->addWidget(new QLabel(QStringLiteral("性别"), this));
    row0->addWidget(Edit_XingBie);
    row0->addWidget(new QLabel(QStringLiteral("出生日期"), this));
    row0->addWidget(Edit_NianLing);
    row0->addWidget(new QLabel(QStringLiteral("联系电话"), this));
    row0->addWidget(Edit_DianHua);
    row0->addWidget(new QLabel(QStringLiteral("通讯地址"), this));
    row0->addWidget(Edit_DiZhi, 1);
    root->addLayout(row0);

    DateEdit_YuYueRiQi = new QDateEdit(this);
    DateEdit_YuYueRiQi->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    DateEdit_YuYueRiQi->setCalendarPopup(true);
    ComboBox_FangShi = new QComboBox(this);
    ComboBox_FangShi->setEditable(true);
    ComboBox_FangShi->addItems(SuiFangFangShi());
    ComboBox_FangShi->setCurrentText(QStringLiteral("电话随访"));
    ComboBox_FangShi->setMinimumWidth(120);
    ComboBox_YuanYin = new QComboBox(this);
    ComboBox_YuanYin->setEditable(true);
    ComboBox_YuanYin->addItems(SuiFangYuanYin());
    ComboBox_YuanYin->setMinimumWidth(180);
    Edit_BeiZhu = new QLineEdit(this);
    // The limit also cuts text set by code, so a complaint of more than 500 characters that
    // LoadPatient puts here is shortened.
    Edit_BeiZhu->setMaxLength(500);
    Button_YuYueDengJi = new QPushButton(QStringLiteral("预约登记"), this);
    auto *row1 = new QHBoxLayout;
    row1->addWidget(new QLabel(QStringLiteral("预约日期"), this));
    row1->addWidget(DateEdit_YuYueRiQi);
    row1->addWidget(new QLabel(QStringLiteral("随访方式"), this));
    row1->addWidget(ComboBox_FangShi);
    row1->addWidget(new QLabel(QStringLiteral("随访原因"), this));
    row1->addWidget(ComboBox_YuanYin);
    row1->addWidget(new QLabel(QStringLiteral("预约备注"), this));
    row1->addWidget(Edit_BeiZhu, 1);
    row1->addWidget(Button_YuYueDengJi);
    root->addLayout(row1);

    auto *bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("随访预约计划表:"), this));
    bar->addStretch();
    Button_TiChuYuYue = new QPushButton(QStringLiteral("剔除预约"), this);
    bar->addWidget(Button_TiChuYuYue);
    root->addLayout(bar);
    // The bar went into the layout first so that it stands above the list. The list has to be
    // built before the export button, which is given m_list.view, and before its filter and view
    // are adjusted.
    m_list.build(this, root);
    Button_DaoChu = CreateDaoChuExcelButton(this, &m_pUSD, m_list.view);
    bar->addWidget(Button_DaoChu);
    m_list.filter->setPlaceholderText(QStringLiteral("表格内筛选"));
    m_list.filter->setMaxLength(50);
    m_list.view->setObjectName(QStringLiteral("Grid_SuiFangJiHua"));

    connect(Button_XuanZeRenYuan, &QPushButton::clicked, this, &TMenZhenSuiFangYuYueFrm::Button_XuanZeRenYuanClick);
    connect(Button_YuYueDengJi, &QPushButton::clicked, this, &TMenZhenSuiFangYuYueFrm::Button_YuYueDengJiClick);
    connect(Button_TiChuYuYue, &QPushButton::clicked, this, &TMenZhenSuiFangYuYueFrm::Button_TiChuYuYueClick);
    resize(1200, 640);
}

// Reads all bookings again and, when select is above 0, moves to the booking with that number. The
// new data must be in the model before locate can look for it. If the read throws, the rows shown
// before stay.
void TMenZhenSuiFangYuYueFrm::ShuaXinLieBiao(qint64 select)
{
    try {
        m_list.model->setDataSet(m_query.JiHua());
        m_list.showColumns(kColumns);
        if (select > 0)
            m_list.locate(QStringLiteral("SUIFANGJILUHAO"), select);
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(TMyDataModule::UserErrorText(e));
    }
}

void TMenZhenSuiFangYuYueFrm::Button_XuanZeRenYuanClick()
{
    TzqkParam &ps = GlobalZqkParam();
    // The block is shared, so values left by an earlier use are cleared before the call. After a
    // choice (result 1) val1 holds the patient number.
    ps.EmptyValue();
    ps.val2 = TValue(false);
    if (TMyDataModule::ShowCaseListBox(this, &m_pUSD, ps) != 1)
        return;
    LoadPatient(ps.val1.asInt64());
}

// When the patient has no record, it returns false before m_bingrensn or any field changes, so the
// earlier choice stands.
bool TMenZhenSuiFangYuYueFrm::LoadPatient(qint64 aac001)
{
    try {
        const fb::DataSet p = m_query.BingRen(aac001);
        if (p.isEmpty())
            return false;
        m_bingrensn = aac001;
        Edit_XingMing->setText(p.value(0, QStringLiteral("AAC003")).toString().trimmed());
        Edit_XingBie->setText(p.value(0, QStringLiteral("XB")).toString().trimmed());
        Edit_NianLing->setText(p.value(0, QStringLiteral("NIANLING")).toString());
        Edit_DiZhi->setText(p.value(0, QStringLiteral("LXDZ_TXDZ")).toString().trimmed());
        Edit_DianHua->setText(p.value(0, QStringLiteral("LXDH")).toString().trimmed());
        // The note starts with the complaint of a visit made yesterday or today, or empty, and
        // replaces what was typed for the patient before; the user can still edit it.
        Edit_BeiZhu->setText(m_query.ZuiJinZhuSu(aac001));
        // Both boxes are editable, so an empty text blanks them and nothing entered for the
        // previous patient carries over. The date stays as set.
        ComboBox_YuanYin->setCurrentText(QString());
        ComboBox_FangShi->setCurrentText(QString());
        return true;
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(TMyDataModule::UserErrorText(e));
        return false;
    }
}

void TMenZhenSuiFangYuYueFrm::Button_YuYueDengJiClick()
{
    // Without a loaded patient there is no number to book for, so the user is pointed to the
    // button that picks one.
    if (m_bingrensn <= 0) {
        TzqkFunPack::AppendGlowEffect(Button_XuanZeRenYuan);
        TzqkFunPack::BaloonPopup(this, Button_XuanZeRenYuan, QStringLiteral("请先选择一个随访人员"), TPlacement::Right);
        return;
    }
    // Day and method are read once, before the question, so the values the user confirms are the
    // ones saved.
    const QDate day = DateEdit_YuYueRiQi->date();
    const QString fangshi = ComboBox_FangShi->currentText().trimmed();
    TMyDataModule &dm = *MyDataModule();
    try {
        // A follow-up already planned for that day does not block the booking; it only changes the
        // question. The patient stays loaded after a booking, so a second click for the same day
        // finds a count of 1 and gets the stronger wording. If the check throws, nothing is
        // booked.
        const QString question = m_query.ChongFu(m_bingrensn, day)
                                     ? QStringLiteral("这个人同一天已经有随访预约了!\r\n\r\n确认重复办理预约登记吗?\r\n"
                                                      "姓名:%1\r\n预约时间:%2\r\n随访方式:%3")
                                     : QStringLiteral("确认这个预约吗?\r\n姓名:%1\r\n预约时间:%2\r\n随访方式:%3");
        // All three texts go into one arg call, so a %2 inside a name stays plain text and is not
        // taken for the next placeholder.
        if (TzqkFunPack::MessageBox_Confirm(
                question.arg(Edit_XingMing->text().trimmed(), day.toString(QStringLiteral("yyyy-MM-dd")), fangshi)) !=
            TzqkFunPack::mrYes)
            return;
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(TMyDataModule::UserErrorText(e));
        return;
    }
    // A result above 0 is the number of the new booking, which the reload below uses to find its
    // row; 0 or less means failure, with the reason held by the same data module.
    const qint64 sn = dm.MenZhenSuiFang_YuYueDengJi(m_pUSD, m_bingrensn, m_pUSD.UserSN, day, fangshi,
                                                    ComboBox_YuanYin->currentText().trimmed(),
                                                    Edit_BeiZhu->text().trimmed());
    if (sn <= 0) {
        // a booking that did not happen is said, not passed over
        TzqkFunPack::MessageBox_Error(dm.FailureMessage());
        return;
    }
    // A leftover filter text could hide the new booking, so it is cleared before the list reloads
    // and moves to sn.
    m_list.filter->clear();
    ShuaXinLieBiao(sn);
    TzqkFunPack::MessageBox_Information(QStringLiteral("操作成功!"));
}

void TMenZhenSuiFangYuYueFrm::Button_TiChuYuYueClick()
{
    const int row = m_list.currentRow();
    if (row < 0)
        return;
    // ds refers to the model's own data, which ShuaXinLieBiao replaces, so the name, day and
    // number are read from it before the reload.
    const fb::DataSet &ds = m_list.model->dataSet();
    if (TzqkFunPack::MessageBox_Confirm(
            QStringLiteral("确认删除这个预约登记吗?\r\n姓名:%1\r\n预约时间:%2\r\n随访方式:%3")
                .arg(m_list.text(row, "AAC003"),
                     ds.value(row, QStringLiteral("YUYUERIQI")).toDate().toString(QStringLiteral("yyyy-MM-dd")),
                     m_list.text(row, "SUIFANGFANGSHI_K1"))) != TzqkFunPack::mrYes)
        return;
    // The booking goes by its own number, because patient and day do not identify it: a confirmed
    // repeat gives one patient two bookings on the same day.
    if (MyDataModule()->MenZhenSuiFang_YuYueShanChu(m_pUSD, ds.value(row, QStringLiteral("SUIFANGJILUHAO")).toLongLong())) {
        m_list.filter->clear();
        ShuaXinLieBiao();
    } else {
        TzqkFunPack::MessageBox_Error(QStringLiteral("删除随访预约失败,可能这个预约已被处理!"));
    }
}
