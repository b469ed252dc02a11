#pragma once
// The contact dialog: a turning cube bearing the product's short name (Qt Quick 3D, or a plain
// panel where 3D cannot render), the supplier's QR-code picture and two contact lines from the
// installation's content, and the renderer status label. "复制信息" copies the two lines.

#include "core/UGlo_ChuangKouJiLei.h"

class QLabel;
class QPushButton;

// The GUI renderer switches the label reports. This program draws through Qt, which has none of
// them, so each reads OFF.
struct TXuanRanKaiGuan {
    bool dx = false;
    bool dxSoftware = false;
    bool dxInDX9Mode = false;
    bool direct2D = false;
    bool gdiPlusClearType = false;
    bool gpuCanvas = false;
};

class TLianXiZuoZheFrm : public GLO_ChuangKou_DuiHuaKuang {
    Q_OBJECT
public:
    // `keYi3D`: whether the platform can render Qt Quick 3D (the plain panel otherwise).
    TLianXiZuoZheFrm(QWidget *Owner, bool keYi3D);

    void Button1Click(); // "复制信息"

    // "Render:DX:OFF;DXSoftware:OFF;DXInDX9Mode:OFF" CR LF ";Direct2D:OFF;GDIPlusClearType:OFF;GPUCanvas:OFF"
    static QString XuanRanZhuangTai(const TXuanRanKaiGuan &k);
    // The installation's contact content: <program folder>/content/lianxizuozhe.txt (two lines,
    // UTF-8) and lianxizuozhe.png beside it.
    static QString NeiRongMuLu();

    QLabel *Label_LianXi1 = nullptr;
    QLabel *Label_LianXi2 = nullptr;
    QLabel *Label_ErWeiMa = nullptr;
    QLabel *Label_Render = nullptr;
    QWidget *Viewport3D1 = nullptr; // the 3D view or the plain panel
    QPushButton *Button1 = nullptr;
    QPushButton *Button_Exit = nullptr;
};
