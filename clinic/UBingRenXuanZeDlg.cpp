/*
 * Fills the base chooser's grid with patients and writes the chosen one back into the caller's
 * parameter block. The constructor shows the recent patients, and from then on the search box's
 * signal starts a scan or a text search. These all pass through ShowSearch, which runs the query,
 * adds the text columns and hands the rows to the base.
 */
#include "UBingRenXuanZeDlg.h"

#include "core/UGlobalDefine.h"
#include "core/UzqkFunPack.h"
#include "data/UDataAccess.h"
#include "data/UMainDataModule_Instance.h"

#include <QCheckBox>

TBingRenXuanZeDlg::TBingRenXuanZeDlg(QWidget *AOwner, const TmyUserSecurityData *usd, TzqkParam &ps)
    : TXuanZeDlg(AOwner, usd, ps), m_search(*MyDataModule())
{
    setWindowTitle(QStringLiteral("人员选择窗口"));
    resize(1180, 600);
    SetTitle(TitleFrom(ps, QStringLiteral("选择人员")));
    // Read here because WriteChoice later puts the name into val2. An unset val2 counts as false.
    m_displaylockcase = !ps.val2.isEmpty() && ps.val2.asBoolean();
    TSouSuoKuang *box = AddSearchBox(true);
    connect(box, &TSouSuoKuang::Search, this, &TBingRenXuanZeDlg::Search);
    SetColumns({{QStringLiteral("HUIYUANZHUANGTAI"), QStringLiteral("会员")},
                {QStringLiteral("AAC001"), QStringLiteral("个人编号")},
                {QStringLiteral("AAC003"), QStringLiteral("姓名")},
                {QStringLiteral("XB"), QStringLiteral("性别")},
                {QStringLiteral("NIANLING"), QStringLiteral("年龄")},
                {QStringLiteral("AAC002"), QStringLiteral("身份证号")},
                {QStringLiteral("LXDZ_TXDZ"), QStringLiteral("通讯地址")},
                {QStringLiteral("LXDH"), QStringLiteral("联系电话")},
                {QStringLiteral("CARD_HYK"), QStringLiteral("会员卡号")},
                {QStringLiteral("ISLOCKED"), QStringLiteral("封存")},
                {QStringLiteral("ZUIJINJIUZHEN"), QStringLiteral("最近就诊")},
                {QStringLiteral("BM1"), QStringLiteral("自定编码1")},
                {QStringLiteral("BM2"), QStringLiteral("自定编码2")}});
    ShowSearch([this] { return m_search.recent(m_displaylockcase); });
    box->FocusAndSelect();
}

fb::DataSet TBingRenXuanZeDlg::WithShownColumns(fb::DataSet rows)
{
    rows = PatientSearch::withAgeColumn(std::move(rows));
    fb::Field text;
    text.type = fb::FieldType::String;
    text.name = QStringLiteral("ZUIJINJIUZHEN");
    // addField returns the index of the new column, which setValue needs below.
    const int seen = rows.addField(text);
    for (int r = 0; r < rows.rowCount(); ++r) {
        const QVariant last = rows.value(r, QStringLiteral("ZUIJINJIUZHENSHIJIAN"));
        // For a patient without a visit time the new column is not written.
        if (last.isValid())
            rows.setValue(r, seen, last.toDateTime().toString(QStringLiteral("yyyy-MM-dd")));
    }
    return rows;
}

void TBingRenXuanZeDlg::Search(const QString &text)
{
    // a scan looks for the exact card or own code; typing for the text anywhere
    if (SearchBox()->IsScanMode())
        ShowSearch([this, text] { return m_search.scan(text, m_displaylockcase); });
    else
        ShowSearch([this, text] { return m_search.contains(text, m_displaylockcase); });
}

// The query comes as a function so that it runs inside the try block. When it throws, ShowRows is
// not reached and the grid keeps its former rows.
void TBingRenXuanZeDlg::ShowSearch(const std::function<fb::DataSet()> &run)
{
    try {
        ShowRows(WithShownColumns(run()));
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(dataaccess::userErrorText(e));
    }
}

void TBingRenXuanZeDlg::WriteChoice(const fb::DataSet &rows, int row)
{
    m_param.val1 = TValue(rows.value(row, QStringLiteral("AAC001")).toLongLong());
    m_param.val2 = TValue(rows.value(row, QStringLiteral("AAC003")).toString().trimmed());
    // CSRQ is not among the grid's columns, so the searches must go on selecting it. It is passed
    // on as a typed value, not as trimmed text.
    m_param.val3 = rows.tvalue(row, QStringLiteral("CSRQ"));
    m_param.val4 = TValue(rows.value(row, QStringLiteral("XB")).toString().trimmed());
    m_param.val5 = TValue(rows.value(row, QStringLiteral("LXDZ_TXDZ")).toString().trimmed());
}
