/*
 * Lists the suppliers of G_GONGHUOSHANG in a filterable grid and edits the current one in a form
 * beside it. One column table drives both the grid headings and the form fields, and the form is
 * refilled from the grid whenever the current row changes or the list is reloaded. Adding asks
 * only for a name, while saving writes the form back to the current row. After either succeeds,
 * the list is read again and the supplier is located anew, because row numbers do not carry over a
 * reload.
 */
#include "UGongHuoShangGuanLiFrm.h"

#include "core/UGlobalDefine.h"
#include "core/UmyUserSecurityData.h"
#include "core/UzqkFunPack.h"
#include "core/UzqkFunPack_Text.h"
#include "data/UMainDataModule.h"
#include "data/UMainDataModule_Records_Catalogue.h"
#include "widgets/UFrame_ShuJuDaoChuXuanZe.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The first string must match a column of the query in ShuaXin, and the save looks up the form
// fields by the same string. A text column added here gets a grid heading and an edit by itself,
// but is stored only once Button_CunPanClick copies it too.
const QVector<QPair<QString, QString>> kColumns = {
    {"GONGHUOSHANGSN", "供货商ID"}, {"MINGCHENG", "名称"},      {"DIZHI", "地址"},         {"DIANHUA", "电话"},
    {"LIANXIREN", "联系人"},        {"LIANXIRENDIANHUA", "联系人电话"}, {"KAIHUYINHANG", "开户行"},
    {"KAIHUMINGCHENG", "户名"},     {"KAIHUZHANGHAO", "账号"},  {"ISLOCKED", "停用"},      {"CHUANZHENHAOMA", "传真号"},
    {"DIANZIYOUJIAN", "电子邮件"},  {"BEIZHUXINXI", "备注信息"}, {"JSM", "检索码"}};
} // namespace

TGongHuoShangGuanLiFrm::TGongHuoShangGuanLiFrm(QWidget *Owner, const TmyUserSecurityData &usd)
    : GLO_ChuangKou_DuiHuaKuang(Owner), m_pUSD(usd)
{
    setWindowTitle(QStringLiteral("供货商信息管护"));
    auto *root = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    Button_ZengJia = new QPushButton(QStringLiteral("增加供货商"), this);
    Button_CunPan = new QPushButton(QStringLiteral("编辑存盘"), this);
    bar->addWidget(Button_ZengJia);
    bar->addWidget(Button_CunPan);
    auto *body = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("供货商列表："), this));
    m_list.build(this, left);
    m_list.filter->setPlaceholderText(QStringLiteral("在表格内筛选"));
    bar->addWidget(CreateDaoChuExcelButton(this, &m_pUSD, m_list.view));
    bar->addStretch();
    auto *exit = new QPushButton(QStringLiteral("退出"), this);
    bar->addWidget(exit);
    root->addLayout(bar);
    body->addLayout(left, 1);

    auto *edit = new QGroupBox(QStringLiteral("当前供货商信息"), this);
    auto *form = new QFormLayout(edit);
    for (const auto &c : kColumns) {
        // The ID is the key and the name is fixed once entered, so neither gets a field; both are
        // seen only in the grid.
        if (c.first == QLatin1String("GONGHUOSHANGSN") || c.first == QLatin1String("MINGCHENG"))
            continue;
        if (c.first == QLatin1String("ISLOCKED")) {
            CheckBox_ISLOCKED = new QCheckBox(QStringLiteral("停用"), edit);
            form->addRow(CheckBox_ISLOCKED);
            continue;
        }
        auto *e = new QLineEdit(edit);
        // The comparisons bind before the ?:, so DIZHI and BEIZHUXINXI take 100 characters and,
        // for example, JSM takes 50.
        e->setMaxLength(c.first == QLatin1String("BEIZHUXINXI") || c.first == QLatin1String("DIZHI") ? 100 : 50);
        Edits.insert(c.first, e);
        form->addRow(c.second, e);
    }
    edit->setFixedWidth(360);
    body->addWidget(edit);
    root->addLayout(body, 1);

    connect(Button_ZengJia, &QPushButton::clicked, this, &TGongHuoShangGuanLiFrm::Button_ZengJiaClick);
    connect(Button_CunPan, &QPushButton::clicked, this, &TGongHuoShangGuanLiFrm::Button_CunPanClick);
    // Leaves without saving, so text typed but not stored is dropped.
    connect(exit, &QPushButton::clicked, this, [this] { done(mrOk); });
    // Must come after the form is built, since it ends in showRow, which uses CheckBox_ISLOCKED
    // and Edits.
    ShuaXin();
    connect(m_list.view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TGongHuoShangGuanLiFrm::showRow);
    resize(1200, 620);
}

void TGongHuoShangGuanLiFrm::ShuaXin()
{
    // SHIFOUXITONGGUANLI and R_LASTMODIFYTIME have no entry in kColumns; they are fetched for
    // Button_CunPanClick, which reads them from the data set.
    m_list.model->setDataSet(MyDataModule()->Query(QStringLiteral(
        "SELECT GONGHUOSHANGSN, MINGCHENG, DIZHI, DIANHUA, LIANXIREN, LIANXIRENDIANHUA, KAIHUYINHANG, KAIHUMINGCHENG, "
        "KAIHUZHANGHAO, ISLOCKED, CHUANZHENHAOMA, DIANZIYOUJIAN, BEIZHUXINXI, JSM, SHIFOUXITONGGUANLI, "
        "R_LASTMODIFYTIME FROM G_GONGHUOSHANG ORDER BY GONGHUOSHANGSN")));
    m_list.showColumns(kColumns);
    showRow();
}

// Overwrites the whole form, including unsaved typing. With no current row (-1) it blanks the
// edits and unticks the box.
void TGongHuoShangGuanLiFrm::showRow()
{
    const int row = m_list.currentRow();
    for (auto it = Edits.begin(); it != Edits.end(); ++it)
        it.value()->setText(row < 0 ? QString() : m_list.text(row, it.key().toLatin1().constData()));
    CheckBox_ISLOCKED->setChecked(row >= 0 && m_list.model->dataSet().value(row, QStringLiteral("ISLOCKED")).toBool());
}

void TGongHuoShangGuanLiFrm::Button_ZengJiaClick()
{
    // The parameter object is global, so it is emptied before the prompt, which leaves the entered
    // name in val1.
    TzqkParam &ps = GlobalZqkParam();
    ps.EmptyValue();
    if (TzqkFunPack::DoInputBox(eIT_Text, TValue(QString()), TValue(QString()),
                                QStringLiteral("输入供货商名称(之后不能更改)"), ps) != TzqkFunPack::mrOk)
        return;
    const QString name = ps.val1.asString().trimmed();
    if (name.isEmpty())
        return TzqkFunPack::MessageBox_Error(QStringLiteral("必须录入供货商名称"));
    TMyDataModule &dm = *MyDataModule();
    const qint64 id = dm.GongHuoShang_ZengJia(m_pUSD, name, TzqkFunPack_Text::zqkGetHZPinYin(name));
    // Clearing the filter keeps it from hiding the supplier that is located next, be it the new
    // one or the one already there.
    m_list.filter->clear();
    ShuaXin();
    if (id < 0) {
        // the one already there becomes current
        m_list.locate(QStringLiteral("MINGCHENG"), name);
        return TzqkFunPack::MessageBox_Error(dm.LastErrorText());
    }
    m_list.locate(QStringLiteral("GONGHUOSHANGSN"), id);
}

void TGongHuoShangGuanLiFrm::Button_CunPanClick()
{
    const int row = m_list.currentRow();
    if (row < 0)
        return;
    const fb::DataSet &ds = m_list.model->dataSet();
    if (ds.value(row, QStringLiteral("SHIFOUXITONGGUANLI")).toBool()) {
        showRow(); // the edit is given up
        return TzqkFunPack::MessageBox_Error(
            QStringLiteral("<%1> 是系统内置管理项目,不允许修改!").arg(m_list.text(row, "MINGCHENG")));
    }
    // MINGCHENG is left unset, as the name is not editable here.
    _TGongHuoShangRec r;
    r.GONGHUOSHANGSN = ds.value(row, QStringLiteral("GONGHUOSHANGSN")).toLongLong();
    r.DIZHI = Edits.value("DIZHI")->text();
    r.DIANHUA = Edits.value("DIANHUA")->text();
    r.LIANXIREN = Edits.value("LIANXIREN")->text();
    r.LIANXIRENDIANHUA = Edits.value("LIANXIRENDIANHUA")->text();
    r.KAIHUYINHANG = Edits.value("KAIHUYINHANG")->text();
    r.KAIHUMINGCHENG = Edits.value("KAIHUMINGCHENG")->text();
    r.KAIHUZHANGHAO = Edits.value("KAIHUZHANGHAO")->text();
    r.CHUANZHENHAOMA = Edits.value("CHUANZHENHAOMA")->text();
    r.DIANZIYOUJIAN = Edits.value("DIANZIYOUJIAN")->text();
    r.BEIZHUXINXI = Edits.value("BEIZHUXINXI")->text();
    r.JSM = Edits.value("JSM")->text();
    r.ISLOCKED = CheckBox_ISLOCKED->isChecked();
    // The R_LASTMODIFYTIME passed along is the one read with the list, not a fresh one, so it
    // belongs to the values the user saw.
    TMyDataModule &dm = *MyDataModule();
    // a failed save keeps what was typed
    if (!dm.GongHuoShang_XiuGai(m_pUSD, r, ds.value(row, QStringLiteral("R_LASTMODIFYTIME")).toDateTime()))
        return TzqkFunPack::MessageBox_Error(dm.FailureMessage());
    // Replaces the data set behind ds and row, so the locate below relies on the key copied into
    // r. It also fetches the R_LASTMODIFYTIME that the next save will pass.
    ShuaXin();
    m_list.locate(QStringLiteral("GONGHUOSHANGSN"), r.GONGHUOSHANGSN);
}
