#pragma once
// The catalogue as the pick lists search it: read once, filtered in memory on every keystroke.
// The order writer, the counter and the damaged-supplies register share it.

#include "core/Decimal.h"
#include "data/fb/DataSet.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

// One item of the catalogue snapshot the doctor searches.
struct T3MLItem {
    QString LBMC;
    qint64 MLSN = -1;
    QString MC;
    QString JX;
    QString GG;
    QString DW;
    Decimal DJ_JJ;
    Decimal DJ_SJ;
    QString YBLB;
    QString JSM;
    QString LB_3MDLB;
    QString SCDWDZ;
    bool YPSFCFY = false;
    bool YPSFJY = false;
    QString BZXX;
    QString YPCFYF1;
    QString YPCFYF2;
    qint64 KCSL = 0;
    int MRYL = 1;
    qint64 LBSN = -1;
    // upper-cased name and search code, made once so that filtering costs no allocation
    QString matchMC;
    QString matchJSM;
};

// The catalogue snapshot, filtered in memory on every keystroke: the typed text is only ever
// compared, never turned into an expression.
class T3MLSnapshot {
public:
    void Load(const fb::DataSet &ds);
    void Clear() { m_items.clear(); }
    int size() const { return int(m_items.size()); }
    const T3MLItem &at(int i) const { return m_items.at(i); }
    void append(T3MLItem item);
    // Indices of the items of the big categories `cats` (LB_3MDLB), within the checked
    // sub-categories (none checked: all), whose name or search code contains the trimmed text,
    // any case.
    QVector<int> FilterCategories(const QStringList &cats, const QSet<qint64> &lbsn, const QString &text) const;
    // Orders filtered indices by a column of the result grid (大类, 目录ID, 项目名称, 剂型, 规格,
    // 单位, 进价, 售价, 库存量, 生产单位地址, 医保, 基药, 处方药: 0..12). Equal values keep the
    // snapshot's own order (name, then 规格), whichever way the column runs.
    void Sort(QVector<int> &rows, int column, bool ascending) const;

private:
    QVector<T3MLItem> m_items;
};
