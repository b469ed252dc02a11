#pragma once
// The trace-code enquiry without a screen: the conditions of each tab, their check, the request
// record they make, and the enquiry itself (one call to the platform, nothing stored).

#include "insurance/gateway/UYBJK_HuNan_ZhuiSuMa.h"

#include <QDate>
#include <QList>
#include <QString>

class THuNanYB;

// Conditions of the receipt tab (3512) and the sales tab (3513). `mlsn` is the chosen local
// item, -1 for none; texts are as typed.
struct TZhuiSuMaTiaoJian {
    QDate dt1, dt2;
    qint64 mlsn = -1;
    QString med_list_codg;
    QString drug_trac_codg;
    QString mdtrt_id; // sales only
    QString certno;   // sales only
};

namespace TYiBaoZhuiSuMaChaXun {
// Empty when the conditions are enough, else the refusal to show. A trace code alone is not.
QString JianCha3512(const TZhuiSuMaTiaoJian &t);
QString JianCha3513(const TZhuiSuMaTiaoJian &t);
// The request records; `fixmedins_code` is the institution code of the configuration.
_Rec_3512_In QingQiu3512(const TZhuiSuMaTiaoJian &t, const QString &fixmedins_code);
_Rec_3513_In QingQiu3513(const TZhuiSuMaTiaoJian &t, const QString &fixmedins_code);
// The enquiry at the database server's time: true with the codes, or false with the text to
// show (the transport's or parser's, or the refusal text followed by the platform's message).
bool ChaXun3512(THuNanYB &yb, const TZhuiSuMaTiaoJian &t, QList<_Rec_3512_Out> &list, QString &error);
bool ChaXun3513(THuNanYB &yb, const TZhuiSuMaTiaoJian &t, QList<_Rec_3513_Out> &list, QString &error);
} // namespace TYiBaoZhuiSuMaChaXun
