#include "UTuPianGeShi.h"

TTuPianGeShi TuPianGeShi_AnNeiRong(const QByteArray &bytes)
{
    static const QByteArray jpg("\xFF\xD8\xFF", 3);
    static const QByteArray png("\x89PNG\r\n\x1A\n", 8);
    if (bytes.startsWith(jpg))
        return TTuPianGeShi::JPG;
    if (bytes.startsWith(png))
        return TTuPianGeShi::PNG;
    return TTuPianGeShi::WeiZhi;
}

const char *TuPianGeShi_MingCheng(TTuPianGeShi geshi)
{
    switch (geshi) {
    case TTuPianGeShi::JPG:
        return "JPG";
    case TTuPianGeShi::PNG:
        return "PNG";
    case TTuPianGeShi::WeiZhi:
        break;
    }
    return "";
}
