/*
 * Builds a supplier picker on the shared selection dialog. The constructor sets the captions and
 * grid columns, each search signal reruns the query with the typed text, and the row finally
 * chosen is written into the parameter object that came in with the constructor.
 */
#include "UGongHuoShangXuanZeDlg.h"

#include "core/UGlobalDefine.h"

TGongHuoShangXuanZeDlg::TGongHuoShangXuanZeDlg(QWidget *AOwner, const TmyUserSecurityData *usd, TzqkParam &ps)
    : TXuanZeDlg(AOwner, usd, ps)
{
    setWindowTitle(QStringLiteral("供货商选择"));
    SetTitle(QStringLiteral("选择供货商"));
    SetListCaption(QStringLiteral("供货商列表："));
    SetColumns({{"GONGHUOSHANGSN", QStringLiteral("供货商ID")},
                {"MINGCHENG", QStringLiteral("供货商名称")},
                {"DIZHI", QStringLiteral("地址")},
                {"DIANHUA", QStringLiteral("电话")},
                {"LIANXIREN", QStringLiteral("联系人")},
                {"LIANXIRENDIANHUA", QStringLiteral("联系人电话")},
                {"CHUANZHENHAOMA", QStringLiteral("传真号")},
                {"DIANZIYOUJIAN", QStringLiteral("电子邮件")},
                {"BEIZHUXINXI", QStringLiteral("备注信息")}});
    TSouSuoKuang *box = AddSearchBox(false, TSouSuoKuang::Trigger::TextChange);
    connect(box, &TSouSuoKuang::Search, this, [this](const QString &text) { ShowQuery(m_query.List(text)); });
    // Fills the grid before anything is typed; the handler above runs only on a search signal.
    ShowQuery(m_query.List());
}

void TGongHuoShangXuanZeDlg::WriteChoice(const fb::DataSet &rows, int row)
{
    m_param.val1 = TValue(rows.value(row, "GONGHUOSHANGSN").toLongLong());
    // Outer blanks are cut from the name here, while the grid rows keep the stored text.
    m_param.val2 = TValue(rows.value(row, "MINGCHENG").toString().trimmed());
}
