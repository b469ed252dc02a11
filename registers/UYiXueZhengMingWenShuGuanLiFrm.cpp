/*
 * Writes, saves and prints medical certificates, and finds, reprints or cancels stored ones. The
 * first tab works on two ids held by the window: m_bingrensn, set by choosing a patient, and
 * m_wenshu, set by a successful save. Saving needs the first and is refused while the second is
 * positive; printing needs the second, and choosing a patient resets it. The second tab takes its
 * id from the current row of the query result instead, so a reprint there leaves the first tab's
 * state alone. Both tabs print through one helper that needs only the certificate id.
 */
#include "UYiXueZhengMingWenShuGuanLiFrm.h"

#include "core/UmyUserSecurityData.h"
#include "core/UzqkFunPack.h"
#include "data/UMainDataModule.h"
#include "data/UMainDataModule_Records_Registers.h"
#include "printing/UFrame_PRN.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <memory>

namespace {
// Used both to print and to open the template designer. The two must name the same category, or
// the user would design a template that printing does not pick up.
const QString kDaYinLeiBie = QStringLiteral("医学证明文书");

// Makes a field that only displays archive data. The patient's details are looked at here, not
// edited, and a save does not read them back: the record carries the patient's id.
QLineEdit *shown(QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setReadOnly(true);
    return e;
}

// Cuts white space, line breaks included, from the end only. Leading blanks stay because they may
// be a paragraph's indentation: "  abc \n" becomes "  abc". A text of nothing but blanks becomes
// empty.
QString trailingTrimmed(QString s)
{
    while (!s.isEmpty() && s.back().isSpace())
        s.chop(1);
    return s;
}
} // namespace

// Certificates whose writing time lies in the period, the latest first; equal times are ordered by
// record number. The result also carries SHUXIEZHESN through A.*, which the cancel command
// compares with the current user.
fb::DataSet TYiXueZhengMingWenShuGuanLiFrm::ChaXun(TMyDataModule &dm, const QDate &from, const QDate &to,
                                                  qint64 bingrensn)
{
    // Left joins keep a certificate in the list even when its patient or writer has no matching
    // row; the joined columns are then null.
    TChaXunYuJu q(QStringLiteral("SELECT A.*, B.AAC002, B.AAC003, B.XB, B.CSRQ, B.LXDZ_TXDZ, B.LXDH,"
                                 " C.USERNAME AS SHUXIEZHEMINGCHENG"
                                 " FROM G_YXZMWS A LEFT JOIN G_JCXXB B ON A.BINGRENSN = B.AAC001"
                                 " LEFT JOIN G_AE01_A1 C ON A.SHUXIEZHESN = C.USERSN"
                                 " WHERE A.SHUXIESHIJIAN >= :SQLDt1 AND A.SHUXIESHIJIAN <= :SQLDt2"));
    q.ChongZhi();
    // The patient condition has to be added before the ORDER BY below, since the text has no
    // marker for it and a condition after the sort clause would not be valid SQL.
    q.TianJiaId(QStringLiteral("A.BINGRENSN"), bingrensn);
    q.TianJia(QStringLiteral(" ORDER BY A.SHUXIESHIJIAN DESC, A.WENSHUJILUHAO DESC"));
    q.SheRiQi(from, to);
    return q.ZhiXing(dm);
}

// Builds both tabs and wires their buttons. The widgets belong to Qt parents, so the window
// deletes them; the lambdas connected here use members and therefore have the window as their
// context object.
TYiXueZhengMingWenShuGuanLiFrm::TYiXueZhengMingWenShuGuanLiFrm(QWidget *Owner, TmyUserSecurityData &usd)
    : TChaXunChuangKou(Owner, usd, QStringLiteral("医学证明文书管理"))
{
    Tabs = new QTabWidget(this);
    ZhuBuJu()->addWidget(Tabs, 1);

    auto *entry = new QWidget(Tabs);
    auto *ev = new QVBoxLayout(entry);
    auto *who = new QGridLayout;
    Button_XuanBingRen = new QPushButton(QStringLiteral("1.选择病人"), entry);
    Edit_XingMing = shown(entry);
    Edit_XingBie = shown(entry);
    Edit_ChuShengRiQi = shown(entry);
    Edit_ShenFenZheng = shown(entry);
    Edit_DianHua = shown(entry);
    Edit_DiZhi = shown(entry);
    Edit_DanWei = shown(entry);
    who->addWidget(Button_XuanBingRen, 0, 0);
    // Places a label and its field as a pair, leaving grid column 0 to the button. Pair (0, 1)
    // puts its label in column 3 and its field in column 4.
    auto put = [&](int row, int col, const QString &label, QWidget *w) {
        who->addWidget(new QLabel(label, entry), row, col * 2 + 1);
        who->addWidget(w, row, col * 2 + 2);
    };
    put(0, 0, QStringLiteral("姓      名"), Edit_XingMing);
    put(0, 1, QStringLiteral("性别"), Edit_XingBie);
    put(0, 2, QStringLiteral("出生日期"), Edit_ChuShengRiQi);
    put(1, 0, QStringLiteral("身份证号"), Edit_ShenFenZheng);
    put(1, 1, QStringLiteral("联系电话"), Edit_DianHua);
    put(1, 2, QStringLiteral("通讯地址"), Edit_DiZhi);
    put(2, 0, QStringLiteral("工作单位"), Edit_DanWei);
    // Columns 2, 4 and 6 are the ones put() gives to fields, so the fields take the spare width
    // and the labels keep their size.
    for (int c : {2, 4, 6})
        who->setColumnStretch(c, 1);
    ev->addLayout(who);
    ev->addWidget(new QLabel(QStringLiteral("2.填写文书内容"), entry));
    auto *form = new QGridLayout;
    ComboEdit_WenShuBiaoTi = new QComboBox(entry);
    // The three titles are suggestions only. Saving reads the edit text, so any other title that
    // is not blank is accepted.
    ComboEdit_WenShuBiaoTi->setEditable(true);
    ComboEdit_WenShuBiaoTi->addItems({"疾病诊断医学证明书", "病假证明书", "转诊证明书"});
    ComboEdit_WenShuBiaoTi->setCurrentText(QStringLiteral("病假证明书"));
    Memo_BingQing = new QPlainTextEdit(entry);
    Memo_ZhenDuanJiChuLi = new QPlainTextEdit(entry);
    Edit_BeiZhuXinXi = new QLineEdit(entry);
    form->addWidget(new QLabel(QStringLiteral("文书标题"), entry), 0, 0);
    form->addWidget(ComboEdit_WenShuBiaoTi, 0, 1);
    form->addWidget(new QLabel(QStringLiteral("基本病情"), entry), 1, 0, Qt::AlignTop);
    form->addWidget(Memo_BingQing, 1, 1);
    form->addWidget(new QLabel(QStringLiteral("诊断及处理建议"), entry), 2, 0, Qt::AlignTop);
    form->addWidget(Memo_ZhenDuanJiChuLi, 2, 1);
    form->addWidget(new QLabel(QStringLiteral("备注信息"), entry), 3, 0);
    form->addWidget(Edit_BeiZhuXinXi, 3, 1);
    ev->addLayout(form, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    Button_CunPan = new QPushButton(QStringLiteral("3.存盘"), entry);
    Button_DaYin = new QPushButton(QStringLiteral("4.打印文书"), entry);
    buttons->addWidget(Button_CunPan);
    buttons->addWidget(Button_DaYin);
    ev->addLayout(buttons);
    Tabs->addTab(entry, QStringLiteral("开具医学证明文书"));
    connect(Button_XuanBingRen, &QPushButton::clicked, this, &TYiXueZhengMingWenShuGuanLiFrm::Button_XuanBingRenClick);
    connect(Button_CunPan, &QPushButton::clicked, this, &TYiXueZhengMingWenShuGuanLiFrm::Button_CunPanClick);
    connect(Button_DaYin, &QPushButton::clicked, this, &TYiXueZhengMingWenShuGuanLiFrm::Button_DaYinClick);

    auto *query = new QWidget(Tabs);
    auto *qv = new QVBoxLayout(query);
    Page.build(query, qv, &m_pUSD, QStringLiteral("开具起始日期"), QStringLiteral("开具截至日期"),
               QStringLiteral("执行查询"), QStringLiteral("StringGrid_ChaXun"), QStringLiteral("AAC003"));
    Edit_ZhiDingRenYuan = Page.TianJiaXuanZe(QStringLiteral("指定人员"), QStringLiteral("(无)"));
    Button_WenShuGuanHu = new QPushButton(QStringLiteral("文书管护"), query);
    Page.bar->addWidget(Button_WenShuGuanHu);
    PopupMenu_WenShuGuanHu = new QMenu(this);
    PopupMenu_WenShuGuanHu->addAction(QStringLiteral("重打证明文书"), this,
                                      &TYiXueZhengMingWenShuGuanLiFrm::MenuItem_ChongDaClick);
    PopupMenu_WenShuGuanHu->addAction(QStringLiteral("设计我的打印样式"), this,
                                      &TYiXueZhengMingWenShuGuanLiFrm::MenuItem_SheJiClick);
    PopupMenu_WenShuGuanHu->addSeparator();
    PopupMenu_WenShuGuanHu->addAction(QStringLiteral("撤销当前文书"), this,
                                      &TYiXueZhengMingWenShuGuanLiFrm::MenuItem_CheXiaoClick);
    Tabs->addTab(query, QStringLiteral("已开文书查询处理"));
    connect(Page.Button_ChaXun, &QPushButton::clicked, this, &TYiXueZhengMingWenShuGuanLiFrm::Button_ChaXunClick);
    connect(Edit_ZhiDingRenYuan->Button, &QPushButton::clicked, this,
            [this] { Edit_ZhiDingRenYuan->XuanBingRen(&m_pUSD); });
    // The menu opens at the button's lower left corner. popup() returns at once, and the chosen
    // action then runs through its own connection.
    connect(Button_WenShuGuanHu, &QPushButton::clicked, this, [this] {
        PopupMenu_WenShuGuanHu->popup(Button_WenShuGuanHu->mapToGlobal(QPoint(0, Button_WenShuGuanHu->height())));
    });
    WanCheng();
}

// Loads the chosen patient and starts an empty certificate. Each early return comes before a
// member or field is changed, so a cancelled or failed choice leaves the current certificate as it
// was.
void TYiXueZhengMingWenShuGuanLiFrm::Button_XuanBingRenClick()
{
    // The parameter object is global and serves for input and output: it is emptied first so that
    // values of an earlier use do not take part, and the chosen patient's id is read from val1
    // afterwards.
    TzqkParam &ps = GlobalZqkParam();
    ps.EmptyValue();
    ps.val2 = false; // sealed archives are not offered
    if (TMyDataModule::ShowCaseListBox(this, &m_pUSD, ps) != 1)
        return;
    TPatientData pd;
    try {
        pd = MyDataModule()->RenYuan_DuQuDangAn(ps.val1.asInt64(), m_pUSD);
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(TMyDataModule::UserErrorText(e));
        return;
    }
    // A read that throws nothing can still bring no archive, so the id is tested before it is
    // taken over.
    if (pd.aac001.isEmpty() || pd.aac001.asInt64() <= 0) {
        TzqkFunPack::MessageBox_Error(QStringLiteral("没有提取到病人档案信息!"));
        return;
    }
    m_bingrensn = pd.aac001.asInt64();
    Edit_XingMing->setText(pd.aac003.asString().trimmed());
    Edit_XingBie->setText(pd.xb.asString().trimmed());
    // An empty birth date shows as an empty field; 3 May 1980 shows as 19800503.
    Edit_ChuShengRiQi->setText(pd.csrq.isEmpty() ? QString()
                                                 : pd.csrq.asDateTime().date().toString(QStringLiteral("yyyyMMdd")));
    Edit_ShenFenZheng->setText(pd.aac002.asString().trimmed());
    Edit_DianHua->setText(pd.lxdh.asString().trimmed());
    Edit_DiZhi->setText(pd.lxdz_txdz.asString().trimmed());
    Edit_DanWei->setText(pd.WorkPlace.asString().trimmed());
    // Both calls are needed to empty the editable combo box: the first drops the selected
    // suggestion, the second the text. The title must then be entered anew for each patient.
    ComboEdit_WenShuBiaoTi->setCurrentIndex(-1);
    ComboEdit_WenShuBiaoTi->setEditText(QString());
    Memo_BingQing->clear();
    Memo_ZhenDuanJiChuLi->clear();
    Edit_BeiZhuXinXi->clear();
    m_wenshu = -1; // a new certificate begins
}

// Stores the certificate once. The checks run from the one that ends the matter (already saved) to
// the ones the operator can put right (patient, title), and nothing is written before the
// confirmation.
void TYiXueZhengMingWenShuGuanLiFrm::Button_CunPanClick()
{
    // A positive id means the text on screen is already stored. Without this test a second click
    // would add the same certificate again.
    if (m_wenshu > 0) {
        TzqkFunPack::MessageBox_Error(
            QStringLiteral("当前文书已存盘，不能重复存盘.你可以打印文书，或者另选病人新开文书!"));
        return;
    }
    if (m_bingrensn <= 0) {
        TzqkFunPack::AppendGlowEffect(Button_XuanBingRen, 3, Qt::red);
        TzqkFunPack::MessageBox_Error(QStringLiteral("必须选择一个开证明的病人"));
        return;
    }
    const QString title = ComboEdit_WenShuBiaoTi->currentText().trimmed();
    if (title.isEmpty()) {
        TzqkFunPack::AppendGlowEffect(ComboEdit_WenShuBiaoTi, 3, Qt::red);
        TzqkFunPack::MessageBox_Error(QStringLiteral("必须输入文书标题"));
        return;
    }
    if (TzqkFunPack::MessageBox_Confirm(QStringLiteral("确认保存这个文书吗?\r\n\r\n人员姓名:%1\r\n文书标题:%2")
                                            .arg(Edit_XingMing->text(), title))
        != TzqkFunPack::mrYes)
        return;
    _YiXueWenShuRec r;
    r.BINGRENSN = m_bingrensn;
    // The writer is the user logged in, not a choice on the form. Cancelling later compares this
    // same id.
    r.SHUXIEZHESN = m_pUSD.UserSN;
    r.WENSHUBIAOTI = title;
    // The two long texts keep their leading blanks and inner line breaks, while the title and the
    // remark are trimmed on both sides.
    r.BINGQING = trailingTrimmed(Memo_BingQing->toPlainText());
    r.ZHENDUANJICHULI = trailingTrimmed(Memo_ZhenDuanJiChuLi->toPlainText());
    r.BEIZHUXINXI = Edit_BeiZhuXinXi->text().trimmed();
    const qint64 sn = MyDataModule()->YiXueWenShu_ZengJia(m_pUSD, r);
    if (sn > 0) {
        // Set only after a successful save: it opens the way to printing and blocks another save.
        // After a failure it stays unset, so the operator can try again with the text still in
        // place.
        m_wenshu = sn;
        TzqkFunPack::MessageBox_Information(QStringLiteral("存盘成功,你可以打印文书或者今后查询利用!"));
    } else {
        TzqkFunPack::MessageBox_Information(QStringLiteral("操作失败!"));
    }
}

// Prints a stored certificate by its id. Nothing is taken from the entry fields, so text changed
// after the save does not reach this call.
void TYiXueZhengMingWenShuGuanLiFrm::print(qint64 wenshu)
{
    // The frame gets this window as parent but is owned here and destroyed on return. Qt removes a
    // deleted child from its parent, so it is not deleted twice.
    std::unique_ptr<TFrame_PRN> prn(TFrame_PRN::GouZaoDaYinDuiXiang(this, kDaYinLeiBie));
    if (!prn) {
        TzqkFunPack::MessageBox_Error(QStringLiteral("本程序没有医学证明文书的打印格式"));
        return;
    }
    prn->hide();
    prn->DaYinShuJu(&m_pUSD, wenshu, {});
}

void TYiXueZhengMingWenShuGuanLiFrm::Button_DaYinClick()
{
    // Only a saved certificate has an id to print by; text that is merely typed in is refused.
    if (m_wenshu <= 0) {
        TzqkFunPack::MessageBox_Error(QStringLiteral("当前还没有开医学文书存盘,无法打印"));
        return;
    }
    print(m_wenshu);
}

void TYiXueZhengMingWenShuGuanLiFrm::Button_ChaXunClick()
{
    // The criteria are copied out of the widgets first, and the query lambda works on these
    // copies.
    const QDate from = Page.DateEdit_Dt1->date();
    const QDate to = Page.DateEdit_Dt2->date();
    const qint64 br = Edit_ZhiDingRenYuan->Tag;
    Page.ZhiXing([&] { return ChaXun(*MyDataModule(), from, to, br); },
                 {{"WENSHUJILUHAO", "文书记录号"},
                  {"SHUXIESHIJIAN", "书写时间"},
                  {"BINGRENSN", "人员ID"},
                  {"AAC003", "姓名"},
                  {"XB", "性别"},
                  {"AAC002", "身份证号"},
                  {"WENSHUBIAOTI", "文书标题"},
                  {"BINGQING", "病情"},
                  {"ZHENDUANJICHULI", "诊断及处理建议"},
                  {"CSRQ", "出生日期"},
                  {"LXDZ_TXDZ", "通讯地址"},
                  {"LXDH", "联系电话"},
                  {"SHUXIEZHEMINGCHENG", "书写者"},
                  {"BEIZHUXINXI", "备注信息"}},
                 {{QStringLiteral("CSRQ"), QStringLiteral("yyyy-MM-dd")}});
}

void TYiXueZhengMingWenShuGuanLiFrm::MenuItem_ChongDaClick()
{
    const int r = Page.Grid.currentRow();
    // No current row, as with an empty result, makes the command do nothing.
    if (r < 0)
        return;
    print(Page.ShuJu().value(r, QStringLiteral("WENSHUJILUHAO")).toLongLong());
}

void TYiXueZhengMingWenShuGuanLiFrm::MenuItem_SheJiClick()
{
    std::unique_ptr<TFrame_PRN> prn(TFrame_PRN::GouZaoDaYinDuiXiang(this, kDaYinLeiBie));
    if (!prn)
        return;
    prn->hide();
    prn->SheJiDaYinMuBan(&m_pUSD);
}

// Deletes the certificate of the current row, for its writer only, then runs the query again.
void TYiXueZhengMingWenShuGuanLiFrm::MenuItem_CheXiaoClick()
{
    const int r = Page.Grid.currentRow();
    if (r < 0)
        return;
    const fb::DataSet &ds = Page.ShuJu();
    const QString writer = Page.Grid.text(r, "SHUXIEZHEMINGCHENG");
    // Ownership is decided by user id. The writer's name serves only for the message, since names
    // need not be unique and can be null after the left join.
    if (ds.value(r, QStringLiteral("SHUXIEZHESN")).toLongLong() != m_pUSD.UserSN) {
        TzqkFunPack::MessageBox_Error(QStringLiteral("这个文书是 < %1 > 出具，你不能撤销!").arg(writer));
        return;
    }
    if (TzqkFunPack::MessageBox_Confirm(QStringLiteral("确认要撤销这个文书吗?\r\n\r\n人员姓名:%1\r\n文书标题:%2\r\n书写者:%3")
                                            .arg(Page.Grid.text(r, "AAC003"), Page.Grid.text(r, "WENSHUBIAOTI"), writer))
        != TzqkFunPack::mrYes)
        return;
    if (MyDataModule()->YiXueWenShu_ShanChu(m_pUSD, ds.value(r, QStringLiteral("WENSHUJILUHAO")).toLongLong())) {
        // The list is reloaded before the message appears, so the deleted row is already gone. The
        // query uses the criteria now in the widgets, and ds should not be read after this point.
        Button_ChaXunClick();
        TzqkFunPack::MessageBox_Information(QStringLiteral("操作成功!"));
    } else {
        TzqkFunPack::MessageBox_Information(QStringLiteral("操作失败!"));
    }
}
