/*
 * Lists catalogue items, narrows them by typed text and finds a single one by its barcode. The
 * query object lives as long as the dialog: the constructor sets its filters once from the
 * parameter block, and the typed searches reuse them. A scan takes two steps, from the code to the
 * item's number and from the number to its row.
 */
#include "UF3MLXuanZeDlg.h"

#include "core/UGlobalDefine.h"
#include "core/UzqkFunPack.h"
#include "data/UDataAccess.h"
#include "data/UMainDataModule_Instance.h"
#include "data/fb/DataSetModel.h"

TF3MLXuanZeDlg::TF3MLXuanZeDlg(QWidget *AOwner, const TmyUserSecurityData *usd, TzqkParam &ps)
    : TXuanZeDlg(AOwner, usd, ps)
{
    setWindowTitle(QStringLiteral("三大目录选择"));
    SetTitle(TitleFrom(ps, QStringLiteral("选择项目")));
    SetListCaption(QStringLiteral("项目列表："));
    // Both filters must be set before the first List() below, and read before WriteChoice reuses
    // val2 and val3 for the name and the specification.
    m_query.includeWithdrawn = ps.val2.asBoolean();
    m_query.category = ps.val3.asString().trimmed();
    SetColumns({{"MLSN", QStringLiteral("目录ID")},
                {"LB_3MDLB", QStringLiteral("大类别")},
                {"LBMC", QStringLiteral("小类别")},
                {"MC", QStringLiteral("项目名称")},
                {"GG", QStringLiteral("规格")},
                {"DW", QStringLiteral("单位")},
                {"DJ_SJ", QStringLiteral("单价")},
                {"YBLB", QStringLiteral("医保类别")},
                {"SCDWDZ", QStringLiteral("生产单位地址")},
                {"ISLOCKED", QStringLiteral("下架")},
                {"YPSFCFY", QStringLiteral("处方药")},
                {"YPSFJY", QStringLiteral("基药")},
                {"YPSFJK", QStringLiteral("进口")},
                {"MC_K1", QStringLiteral("別名")},
                {"BZXX", QStringLiteral("备注信息")}});
    // Three decimals keep prices such as 0.125 and 0.128 apart on screen.
    Model()->setDecimals("DJ_SJ", 3);
    TSouSuoKuang *box = AddSearchBox(true);
    connect(box, &TSouSuoKuang::Search, this, &TF3MLXuanZeDlg::search);
    ShowQuery(m_query.List());
}

void TF3MLXuanZeDlg::search(const QString &text)
{
    if (!SearchBox()->IsScanMode()) {
        ShowQuery(m_query.List(text));
        return;
    }
    // a code no item carries leaves the list as it was
    try {
        // The lookup goes to the database from here, so its errors are caught here. A negative
        // number means that no item was found; 0 still counts as one.
        const qint64 mlsn = TF3MLXuanZeChaXun::LookupBarcode(*MyDataModule(), text);
        if (mlsn >= 0)
            ShowQuery(m_query.Item(mlsn));
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(dataaccess::userErrorText(e));
    }
}

void TF3MLXuanZeDlg::WriteChoice(const fb::DataSet &rows, int row)
{
    m_param.val1 = TValue(rows.value(row, "MLSN").toLongLong());
    m_param.val2 = TValue(rows.value(row, "MC").toString().trimmed());
    m_param.val3 = TValue(rows.value(row, "GG").toString().trimmed());
    m_param.val4 = TValue(rows.value(row, "DW").toString().trimmed());
    m_param.val5 = TValue(rows.value(row, "LB_3MDLB").toString().trimmed());
}
