#pragma once
// The catalogue list of the catalogue window: every item column with its sub-category name and
// barcode, narrowed by the range (not withdrawn, withdrawn, all) and by the typed search text
// on name, search code and barcode. The window opens on the first 200 items in database
// order; a search shows up to 300 by name.

#include "data/fb/DataSet.h"
#include "data/fb/FbConnection.h"

#include <QString>

class TMyDataModule;

class TF3MLGuanLiChaXun {
public:
    enum class FanWei { WeiXiaJia, YiXiaJia, QuanBu };

    struct Sql {
        QString text;
        fb::Params params;
    };

    // The statement of a search; `typed` is what the person typed (cleaned and upper-cased here).
    static Sql LieBiao(FanWei fanwei, const QString &typed);
    // The opening list and the whole catalogue (for export).
    static Sql KaiChuang();
    static Sql QuanBu();

    // Distinct non-empty manufacturers in order, for the manufacturer list.
    static Sql ChangJia();
    // Items not withdrawn other than `mlsn` (-1: none) that hold the barcode, for the duplicate
    // warning.
    static Sql ChongFuTiaoMa(const QString &tiaoxingma, qint64 mlsn);

    static fb::DataSet run(TMyDataModule &dm, const Sql &sql);
};
