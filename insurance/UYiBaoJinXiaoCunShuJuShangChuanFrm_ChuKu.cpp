// The issue tabs of the inventory upload window: "上传出库数据" and the three withdrawal tabs of
// "撤回已上传的出库数据". The lists and their loaders are the window's own.
#include "UYiBaoJinXiaoCunShuJuShangChuanFrm.h"

#include "core/UzqkFunPack.h"

#include <QDateTime>

namespace {

// Lets the operator send issue records to the insurance platform or withdraw reported ones. An
// upload click asks for confirmation, then passes through one shared method that hands rows to
// m_luoJi, shows the resulting text and reloads the list. A withdrawal click instead passes the
// selected row and the confirm callback to m_luoJi, which returns the text to show.
QString chuKuWenTi(const fb::DataSet &ds, int row)
{
    auto t = [&](const char *n) { return ds.value(row, QString::fromLatin1(n)).toString().trimmed(); };
    // Each line is filled before joining, so a percent sign in a name cannot be taken as a later
    // placeholder; quantity 10 and unit 盒 give "数量:10   (盒)".
    return QStringLiteral("确认要将该品目的本次出库明细数据上传医保吗?") +
           QStringLiteral("\r\n出库时间:%1").arg(ds.value(row, QStringLiteral("HUAJIASHIJIAN")).toDateTime().toString(
               QStringLiteral("yyyy-MM-dd HH:mm"))) +
           QStringLiteral("\r\n名称:%1").arg(t("MC")) + QStringLiteral("\r\n数量:%1   (%2)").arg(t("SL"), t("DW")) +
           QStringLiteral("\r\n厂家:%1").arg(t("SCDWDZ")) + QStringLiteral("\r\n供货商:%1").arg(t("GONGHUOSHANGMINGCHENG"));
}

const QString kMeiYouChuKu = QStringLiteral("没有等待上传的出库数据,请先查询本机出库明细!");

} // namespace

int TYiBaoJinXiaoCunShuJuShangChuanFrm::ShangChuanChuKuMingXi(int maxcount, bool bFromCurrentRow, QString &errormsg)
{
    const fb::DataSet &ds = dataSet(LieBiao::ChuKuMingXi);
    // The lambda captures locals by reference, so it must not outlive this call; its row numbers
    // index ds.
    return runLoop(LieBiao::ChuKuMingXi, maxcount, bFromCurrentRow,
                   [&](int row, QString &e) { return m_luoJi.ShangChuanChuKuHang(ds, row, e); }, errormsg);
}

void TYiBaoJinXiaoCunShuJuShangChuanFrm::Button_ChuKuMingXi_DanGeShangChuanClick()
{
    if (visibleRows(LieBiao::ChuKuMingXi) == 0) {
        tiShi(kMeiYouChuKu);
        return;
    }
    // The earlier empty check matters here: selectedRow gives -1 when nothing is shown.
    if (!confirm(chuKuWenTi(dataSet(LieBiao::ChuKuMingXi), selectedRow(LieBiao::ChuKuMingXi))))
        return;
    QString e;
    ShangChuanChuKuMingXi(1, true, e);
    tiShi(e);
    reload(LieBiao::ChuKuMingXi);
}

void TYiBaoJinXiaoCunShuJuShangChuanFrm::Button_ChuKuMingXi_PiLiangShangChuanClick()
{
    if (visibleRows(LieBiao::ChuKuMingXi) == 0) {
        tiShi(kMeiYouChuKu);
        return;
    }
    if (!confirm(QStringLiteral("确认要将该品目的本次出库明细数据批量上传30条到医保吗?")))
        return;
    QString e;
    // Keep this 30 equal to the number in the question above.
    ShangChuanChuKuMingXi(30, false, e);
    tiShi(e);
    reload(LieBiao::ChuKuMingXi);
}

void TYiBaoJinXiaoCunShuJuShangChuanFrm::Button_ChuKu_3505_CheHuiClick()
{
    const int row = selectedRow(LieBiao::ChuKu_3505);
    const QString msg = m_luoJi.CheHuiXiaoShou(dataSet(LieBiao::ChuKu_3505), row, &confirm);
    // With no row selected there is nothing to refresh; msg is held locally, so it outlasts the
    // reload.
    if (row >= 0)
        reload(LieBiao::ChuKu_3505);
    tiShi(msg);
}

void TYiBaoJinXiaoCunShuJuShangChuanFrm::Button_ChuKu_3504_CheHuiClick()
{
    const int row = selectedRow(LieBiao::ChuKu_3504);
    const QString msg = m_luoJi.CheHuiTuiHuo(dataSet(LieBiao::ChuKu_3504), row, &confirm);
    if (row >= 0)
        reload(LieBiao::ChuKu_3504);
    tiShi(msg);
}

void TYiBaoJinXiaoCunShuJuShangChuanFrm::Button_ChuKu_QiTa_3502_CheHuiClick()
{
    const int row = selectedRow(LieBiao::ChuKu_QiTa_3502);
    const QString msg = m_luoJi.CheHuiQiTaChuKu(dataSet(LieBiao::ChuKu_QiTa_3502), row, &confirm);
    if (row >= 0)
        reload(LieBiao::ChuKu_QiTa_3502);
    tiShi(msg);
}
