// The issue tabs of the inventory upload window: "上传出库数据" and the three withdrawal tabs of
// "撤回已上传的出库数据". The lists and their loaders are the window's own.
#include "UYiBaoJinXiaoCunShuJuShangChuanFrm.h"

#include "core/UzqkFunPack.h"

void TYiBaoJinXiaoCunShuJuShangChuanFrm::Button_ChuKuMingXi_DanGeShangChuanClick() {}

void TYiBaoJinXiaoCunShuJuShangChuanFrm::Button_ChuKuMingXi_PiLiangShangChuanClick() {}

int TYiBaoJinXiaoCunShuJuShangChuanFrm::ShangChuanChuKuMingXi(int maxcount, bool bFromCurrentRow, QString &errormsg)
{
    Q_UNUSED(maxcount);
    Q_UNUSED(bFromCurrentRow);
    errormsg.clear();
    return 0;
}

void TYiBaoJinXiaoCunShuJuShangChuanFrm::Button_ChuKu_3505_CheHuiClick() {}

void TYiBaoJinXiaoCunShuJuShangChuanFrm::Button_ChuKu_3504_CheHuiClick() {}

void TYiBaoJinXiaoCunShuJuShangChuanFrm::Button_ChuKu_QiTa_3502_CheHuiClick() {}
