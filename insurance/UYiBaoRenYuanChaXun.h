#pragma once
// What the enquiry windows of the counter share without a screen: one platform transaction run
// in the fixed calling order, the texts the windows show for the answers of 2001, 5301, 1201,
// 5101 and 5102, the in-memory tables of 5205 and 5302, and a grid model that shows coded
// columns by their dictionary labels.

#include "insurance/gateway/UYBJK_HuNan.h"
#include "widgets/UCheckColumnModel.h"
#include "data/fb/DataSet.h"

#include <QHash>
#include <functional>

class QComboBox;

class TYiBaoChaXunJiaoYi {
public:
    using Builder = std::function<QString(const QString &msgid, const QString &inf_time)>;
    using Parser = std::function<bool(const QString &answer, _Rec_Output_Head &head, QString &error)>;

    // msgid and inf_time from `dt`, the request from `build`, one call, the answer through
    // `parse`. True when the platform accepted and the answer was read; otherwise false with
    // `error` holding what to show: the transport's or the parser's text, or `refusal`
    // followed by the platform's err_msg. Never throws.
    static bool ZhiXing(THuNanYB &yb, const QDateTime &dt, const Builder &build, const Parser &parse,
                        const QString &refusal, QString &error);
    // As above at the database server's time now; the failure shown in an error box.
    static bool ZhiXing(THuNanYB &yb, const Builder &build, const Parser &parse, const QString &refusal);
    // The database server's time; false with the error text when it cannot be read.
    static bool FuWuQiShiJian(QDateTime &dt, QString &error);
};

namespace TYiBaoChaXunWenBen {
// The label of "member|value" from the dictionary, or that key as written when the dictionary
// lacks it.
QString BiaoQian(const QString &member, const QString &value);
inline QString BiaoQian(const char *member, const QString &value)
{
    return BiaoQian(QString::fromLatin1(member), value);
}
// The memo texts; lines end in CR LF as the platform's other texts do.
QString DaiYuJianCha(const QList<_Rec_2001_Out_item> &list);
QString ManBingBeiAn(const QList<_Rec_5301_Out_item> &list);
QString JiGouXinXi(const QList<_Rec_1201_Out_item> &list);
QString KeShiXinXi(const QList<_Rec_5101_Out_item> &list);
QString YiZhiRenYuan(const QList<_Rec_5102_Out_item> &list);
// The texts above as a plain-text widget shows them (line feeds only).
QString XianShi(const QString &text);

// The valid entries of a dictionary type, in dictionary order, into a combo box: each item the
// label (with two blanks and the value when `withValue`) carrying the value; the first
// selected. False when the type has no valid entry.
bool TianChongXiaLa(QComboBox *box, const QString &f_type, bool withValue);
} // namespace TYiBaoChaXunWenBen

// The in-memory tables the grids of the medication records and of the designated institutions
// show. A later answer is added to the rows already there; the rows stay in the order the
// windows list them by (time of the fee, rank of the institution).
namespace TYiBaoChaXunBiao {
fb::DataSet ManBingYongYao();
// Stores med_type, chrgitm_lv, list_type and med_chrgitm_type by their dictionary labels.
void TianJiaManBingYongYao(fb::DataSet &ds, const QList<_Rec_5205_Out_item> &list);
fb::DataSet DingDianXinXi();
// Keeps insutype as the code (the grid shows its label) and the first 200 characters of memo.
void TianJiaDingDianXinXi(fb::DataSet &ds, const QList<_Rec5302_Out_item> &list);
} // namespace TYiBaoChaXunBiao

// A grid model showing the listed fields by the dictionary label of "field|trimmed code"; the
// stored code stays as it is.
class TYiBaoZiDianLieModel : public TCheckColumnModel {
    Q_OBJECT
public:
    using TCheckColumnModel::TCheckColumnModel;
    void setZiDianLie(const QString &field) { m_coded.insert(field.toUpper()); }
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    QSet<QString> m_coded;
};
