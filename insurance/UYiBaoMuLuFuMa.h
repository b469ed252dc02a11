#pragma once
// The rules of the code-matching window, testable without a screen: the list and finder
// queries, the checks before a matching is registered, the upload of one or a batch of pending
// matchings (3301), the revocation of one (3302, then the local cancellation) and the walk over
// the platform's record of the matchings (1317).

#include "insurance/gateway/UYBJK_HuNan.h"
#include "insurance/gateway/UYBJK_HuNan_FuMa.h"
#include "data/fb/DataSet.h"

class TMyDataModule;
class TmyUserSecurityData;

class TYiBaoMuLuFuMa {
public:
    TYiBaoMuLuFuMa(TMyDataModule &dm, THuNanYB &yb) : m_dm(dm), m_yb(yb) {}

    // The matching list: the 200 latest matchings of items not withdrawn, or (when the cleaned
    // search text is not empty) those whose name, search code or national code contain it, by
    // name. The typed text reaches SQL only as an escaped LIKE pattern.
    static constexpr int SouSuoZuiDaChangDu = 10;
    fb::DataSet LieBiao(const QString &typed);
    // The items not withdrawn, for the item search (category name, number, name, …).
    fb::DataSet PinMuLieBiao();
    // The current matching of an item (national code, list type value and label); empty when
    // it has none.
    fb::DataSet DangQianFuMa(qint64 mlsn);
    // The matchings whose national code one of the six downloaded catalogues marks as no longer
    // valid.
    fb::DataSet TingYongFuMa();

    // The refusal of matching an item of big category `dalei` to list type `list_type`; empty
    // when allowed.
    static QString LeiBieJianCha(const QString &mingcheng, const QString &dalei, const QString &list_type);

    // Sends the pending matching of `mlsn` (> 0), or the first page of pending matchings (-1).
    // True when the platform accepted them or nothing was pending (`sent` empty); false with
    // the text to show.
    bool ShangChuan_3301(qint64 mlsn, QString &errormsg, QList<qint64> &sent);

    // One upload then the flags of the items sent. The outcome says what to show.
    enum class JieGuo { ChengGong, ShiBai, JiXu };
    // ChengGong: "单个赋码对照上传成功!"; ShiBai: `msg` is the refusal.
    JieGuo DanGeShangChuan(const TmyUserSecurityData &usd, qint64 mlsn, QString &msg);
    // ChengGong: everything pending went ("三大目录对码信息上传成功!"); JiXu: a full batch went
    // and more may be pending (nothing to show); ShiBai: `msg`.
    JieGuo PiLiangShangChuan(const TmyUserSecurityData &usd, QString &msg);

    // Revokes the matching of `mlsn`: with the platform first (3302) when it was uploaded, then
    // the local archive and delete. ChengGong: "单个撤销赋码对照成功!"; ShiBai: `msg`, also
    // when the platform revoked it and the local cancellation failed (it says so).
    JieGuo CheXiao(const TmyUserSecurityData &usd, qint64 mlsn, QString &msg);

    // The platform's record of the institution's matchings: pages of `page_size` until a shorter
    // page; false with the text to show on the first failing page (rows of earlier pages stay).
    bool ChaXun1317(_Rec_1317In in, QList<_Rec_1317Out_item> &rows, QString &errormsg, int page_size = 1000);

private:
    QDateTime fuWuQiShiJian();
    TMyDataModule &m_dm;
    THuNanYB &m_yb;
};
