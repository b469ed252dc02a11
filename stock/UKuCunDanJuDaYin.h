#pragma once
// Printing a stock document from a window: the category's frame made hidden, used once, freed.

#include <QString>

class QWidget;
class TmyUserSecurityData;

namespace KuCunDanJuDaYin {
// Prints document `danjuhao` of `leibie` (e.g. "药材调价单"); false when nothing was printed.
bool DaYin(QWidget *owner, const TmyUserSecurityData *usd, const QString &leibie, qint64 danjuhao);
// Opens the category's template in the designer.
void SheJi(QWidget *owner, const TmyUserSecurityData *usd, const QString &leibie);
} // namespace KuCunDanJuDaYin
