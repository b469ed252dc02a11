/*
 * Lets the user pick one ICD-10 code: the constructor shows a first list, each change of the
 * search text replaces it through m_query, and WriteChoice copies the chosen row into the
 * parameter object.
 */
#include "UICDBianMaXuanZeDlg.h"

#include "core/UGlobalDefine.h"

TICDBianMaXuanZeDlg::TICDBianMaXuanZeDlg(QWidget *AOwner, const TmyUserSecurityData *usd, TzqkParam &ps)
    : TXuanZeDlg(AOwner, usd, ps)
{
    setWindowTitle(QStringLiteral("ICD编码选择"));
    SetTitle(QStringLiteral("选择国际疾病统一编码"));
    resize(760, 560);
    SetColumns({{QStringLiteral("ICD10BIANMA"), QStringLiteral("疾病ICD编码")},
                {QStringLiteral("MINGCHENG"), QStringLiteral("疾病名称")}});
    TSouSuoKuang *box = AddSearchBox(false, TSouSuoKuang::Trigger::TextChange);
    connect(box, &TSouSuoKuang::Search, this, [this](const QString &text) { ShowQuery(m_query.List(text)); });
    ShowQuery(m_query.First());
    box->setFocus();
}

void TICDBianMaXuanZeDlg::WriteChoice(const fb::DataSet &rows, int row)
{
    // Both values are trimmed, so padding around the stored text does not reach the caller.
    m_param.val1 = TValue(rows.value(row, QStringLiteral("ICD10BIANMA")).toString().trimmed());
    m_param.val2 = TValue(rows.value(row, QStringLiteral("MINGCHENG")).toString().trimmed());
}
