#pragma once
// One drug maintenance (养护) document being registered: the drugs inspected in one round with
// where they are kept, the room's temperature and humidity, their state and the conclusion. The
// rules of adding a drug live here; the register window shows it. Also the reads of the
// register's search and of the maintenance query.

#include "core/Decimal.h"
#include "data/UMainDataModule_Records_Stock.h"
#include "data/fb/DataSet.h"

#include <QDate>
#include <QList>
#include <QString>
#include <functional>

class TMyDataModule;
class TmyUserSecurityData;

class TYaoPinYangHuDan {
public:
    // What the operator typed for one drug.
    struct ShuRu {
        qint64 MLSN = -1; // -1: no drug chosen
        QString MC, GG, DW;
        QString CUNFANGWEIZHI, WAIGUAN, BAOZHUANG, CHUCUNQINGKUANG, YANGHUJIELUN;
        QString WENDU, SHIDU; // as typed
    };
    // A refusal and the field it belongs to ("", "Append", "JianSuo", "MC", "WENDU", "SHIDU",
    // "YANGHUJIELUN"); an empty field means accepted.
    struct JieGuo {
        QString ziDuan;
        QString wenBen;
    };

    static const QString YiCunPanWenBen;
    static const QString QingXuanYaoPinWenBen;
    static const QString ChongFuWenBen;
    static const QString WenDuWenBen;
    static const QString WenDuKongWenBen;
    static const QString ShiDuWenBen;
    static const QString ShiDuKongWenBen;
    static const QString JieLunWenBen;

    // Checks one drug against the document; on acceptance `line` holds the line (without its id).
    JieGuo JiaoYan(const ShuRu &in, _YaoPinYangHuMingXiRec &line) const;
    // Checks and appends; the line id comes from `nextId` (called only when accepted).
    JieGuo TianJia(const ShuRu &in, const std::function<qint64()> &nextId);
    JieGuo TiChu(int row);

    // Saves the document under a new number from SEQ_KB01; false (and unsaved) on failure.
    bool CunPan(TMyDataModule &dm, const TmyUserSecurityData &usd);

    bool YiCunPan() const { return m_danJuHao > 0; }
    qint64 DanJuHao() const { return m_danJuHao; }
    const QList<_YaoPinYangHuMingXiRec> &Hangs() const { return m_hangs; }

    // Drugs the register offers: western, herbal and patent medicines that are not withdrawn.
    static fb::DataSet YaoPin(TMyDataModule &dm);
    // Recorded maintenance lines of a period, optionally of one drug, newest first.
    static fb::DataSet ChaXun(TMyDataModule &dm, const QDate &from, const QDate &to, qint64 mlsn);

private:
    QList<_YaoPinYangHuMingXiRec> m_hangs;
    qint64 m_danJuHao = -1;
};
