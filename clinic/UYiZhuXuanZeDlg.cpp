/*
 * Lets the user pick one outpatient order from a list and hands back its number, its writer, the
 * patient and the time. The class supplies the columns, the two queries, the age column, the
 * detail fields and the result values, and leaves the running of the list to its base dialog.
 * RunYiZhuXuanZeDlg is the way in: it checks the right to search across patients before it opens
 * the dialog.
 */
#include "UYiZhuXuanZeDlg.h"

#include "core/UGlobalDefine.h"
#include "core/UmyUserSecurityData.h"
#include "core/UzqkFunPack.h"
#include "data/fb/DataSetModel.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

TYiZhuXuanZeDlg::TYiZhuXuanZeDlg(QWidget *AOwner, const TmyUserSecurityData *usd, qint64 bingrensn, TzqkParam &ps,
                                 bool bZhiXianShiWeiShouFei)
    : TXuanZeMingXiDlg(AOwner, usd, ps)
{
    setWindowTitle(QStringLiteral("门诊处方医嘱选择"));
    SetTitle(QStringLiteral("门诊处方医嘱选择"));
    SetListCaption(QStringLiteral("门诊处方医嘱列表："));
    // ListQuery builds on these two filters, so they are set before Start.
    m_query.bingRenSN = bingrensn;
    m_query.zhiXianShiWeiShouFei = bZhiXianShiWeiShouFei;
    auto *form = new QFormLayout;
    // The detail fields only display: they are read-only and take no focus, so the Tab key passes
    // them by. The dialog is their parent and deletes them.
    auto field = [this, form](const QString &name, const QString &caption) {
        auto *e = new QLineEdit(this);
        e->setObjectName(name);
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
        form->addRow(caption, e);
        return e;
    };
    Edit_LXDH = field(QStringLiteral("Edit_LXDH"), QStringLiteral("联系电话"));
    Edit_HuiYuanKa = field(QStringLiteral("Edit_HuiYuanKa"), QStringLiteral("会员卡号"));
    Edit_ZhenDuan = field(QStringLiteral("Edit_ZhenDuan"), QStringLiteral("临床诊断"));
    Edit_DiZhi = field(QStringLiteral("Edit_DiZhi"), QStringLiteral("联系地址"));
    SideLayout()->addLayout(form);
    // PrepareRows writes the NIANLING column. The fields read elsewhere, such as CSRQ and
    // YIZHUZHESN, are not shown here, yet the list query still has to deliver them.
    SetColumns({{QStringLiteral("AAC003"), QStringLiteral("病人名")},
                {QStringLiteral("XB"), QStringLiteral("性别")},
                {QStringLiteral("NIANLING"), QStringLiteral("年龄")},
                {QStringLiteral("USERNAME"), QStringLiteral("医嘱者")},
                {QStringLiteral("YIZHUSHIJIAN"), QStringLiteral("开具时间")},
                {QStringLiteral("BINGRENSN"), QStringLiteral("病人编号")},
                {QStringLiteral("LINCHUANGZHENDUAN"), QStringLiteral("临床诊断")},
                {QStringLiteral("SHOUFEIBIAOZHI"), QStringLiteral("收费")},
                {QStringLiteral("YONGYAOLEIXING"), QStringLiteral("处方类型")},
                {QStringLiteral("YIZHUJILUSN"), QStringLiteral("医嘱单号")}});
    Model()->setDateTimeFormat(QStringLiteral("YIZHUSHIJIAN"), QStringLiteral("yyyy-MM-dd HH:mm"));
    // Comes last, when the fields and columns exist. Called from this constructor and not from the
    // base's, its virtual calls can reach the overrides below.
    Start(LineColumns());
}

// The price shown is DANJIA_K2, the one charged after any discount or special price, not the list
// price DANJIA_K1.
QList<QPair<QString, QString>> TYiZhuXuanZeDlg::LineColumns()
{
    return {{QStringLiteral("FENLEI"), QStringLiteral("分类")},
            {QStringLiteral("SHIFOUZIBEI"), QStringLiteral("自备")},
            {QStringLiteral("MC"), QStringLiteral("名称")},
            {QStringLiteral("YONGLIANG"), QStringLiteral("用量")},
            {QStringLiteral("DW"), QStringLiteral("单位")},
            {QStringLiteral("GG"), QStringLiteral("规格")},
            {QStringLiteral("DANJIA_K2"), QStringLiteral("单价")},
            {QStringLiteral("PINDU"), QStringLiteral("频度")},
            {QStringLiteral("TIANSHU"), QStringLiteral("天(副)数")},
            {QStringLiteral("YONGFA"), QStringLiteral("用法")},
            {QStringLiteral("CAOYAOPAOZHI"), QStringLiteral("炮制")},
            {QStringLiteral("LINCHUANGYONGLIANG"), QStringLiteral("临床用量")}};
}

TXuanZeChaXun TYiZhuXuanZeDlg::ListQuery(const QString &typed) const
{
    return m_query.List(typed);
}

TXuanZeChaXun TYiZhuXuanZeDlg::LinesQuery(const fb::DataSet &rows, int row) const
{
    // The row has to be a real one; unlike ShowDetails, this does not test for a negative row.
    return TYiZhuXuanZeChaXun::Lines(rows.value(row, QStringLiteral("YIZHUJILUSN")).toLongLong());
}

// The age the patient had when the order was written.
void TYiZhuXuanZeDlg::PrepareRows(fb::DataSet &rows) const
{
    for (int r = 0; r < rows.rowCount(); ++r) {
        // A missing or unreadable value turns into an invalid date, which the test below catches,
        // so the age stays blank instead of being worked out from a wrong day.
        const QDate birth = rows.value(r, QStringLiteral("CSRQ")).toDate();
        const QDate at = rows.value(r, QStringLiteral("YIZHUSHIJIAN")).toDateTime().date();
        rows.setValue(r, QStringLiteral("NIANLING"),
                      birth.isValid() && at.isValid() ? TzqkFunPack::zqkConvertBirthdayToAgeByDate(birth, at) : QString());
    }
}

void TYiZhuXuanZeDlg::ShowDetails(const fb::DataSet &rows, int row)
{
    // A negative row means no order is selected; all four fields are then emptied, so that no
    // earlier patient's details stay on view.
    auto text = [&](const char *f) {
        return row < 0 ? QString() : rows.value(row, QString::fromLatin1(f)).toString().trimmed();
    };
    Edit_LXDH->setText(text("LXDH"));
    Edit_HuiYuanKa->setText(text("CARD_HYK"));
    Edit_ZhenDuan->setText(text("LINCHUANGZHENDUAN"));
    Edit_DiZhi->setText(text("LXDZ_TXDZ"));
}

void TYiZhuXuanZeDlg::WriteChoice(const fb::DataSet &rows, int row)
{
    // The caller reads the choice by position: val1 the order, val2 its writer, val3 the patient,
    // val4 the time. Changing the order here changes the meaning for whoever opened the dialog.
    m_param.val1 = TValue(rows.value(row, QStringLiteral("YIZHUJILUSN")).toLongLong());
    m_param.val2 = TValue(rows.value(row, QStringLiteral("YIZHUZHESN")).toLongLong());
    m_param.val3 = TValue(rows.value(row, QStringLiteral("BINGRENSN")).toLongLong());
    m_param.val4 = TValue(rows.value(row, QStringLiteral("YIZHUSHIJIAN")).toDateTime());
}

int RunYiZhuXuanZeDlg(QWidget *owner, const TmyUserSecurityData *usd, qint64 bingrensn, TzqkParam &ps,
                      bool bZhiXianShiWeiShouFei)
{
    // The right is needed only for a search not tied to one patient: 0 without OrderQuery is
    // refused, while a patient number of 57 goes through without the check. A null usd counts as
    // having no right, and the order of the tests keeps it from being dereferenced.
    if (bingrensn <= 0 && !(usd && usd->HasRight(Right::OrderQuery))) {
        TzqkFunPack::MessageBox_Error(usd ? usd->NoPermitWarning(Right::OrderQuery)
                                          : QStringLiteral("操作失败!"));
        // The same code as a cancelled dialog, so callers need one test for "nothing chosen"; ps
        // has not been written to at this point.
        return GLO_ChuangKou_DuiHuaKuang::mrCancel;
    }
    return execModalDialog<TYiZhuXuanZeDlg>({}, owner, usd, bingrensn, ps, bZhiXianShiWeiShouFei);
}
