#pragma once
// Corrections of a stored receipt batch (入库纠错): the six value corrections, the cancellation of
// an untouched batch and the re-capture of its trace codes not yet issued. Each goes through
// the right, the receipt type and the day limit, then checks the typed value against the
// batch as stored now (not as a grid showed it earlier), and is written by the data module,
// which checks the stored values once more inside its transaction. Also the queries of the
// receipt detail window and of the correction log.

#include "UYaoPinZhuiSuMaCaiJi.h"
#include "core/Decimal.h"
#include "core/TValue.h"
#include "data/fb/DataSet.h"

#include "data/fb/FbConnection.h"

#include <QDate>
#include <QDateTime>
#include <memory>

class TMyDataModule;
class TmyUserSecurityData;

class TWuPinRuKuJiuCuo {
public:
    enum class Lei { JinJia, PiHao, ShengChanRiQi, YouXiaoRiQi, RuKuRiQi, ShuLiang, CheXiao, ChongCai };

    // One stored batch with its document, as read for a correction.
    struct PiCi {
        qint64 RUKUDANJUHAO = -1, MINGXIJILUSN = -1, MLSN = -1;
        QString MC, GG, DW, JX, SCDWDZ, RUKUDANLEIXING, CHANPINPIHAO;
        QDateTime DENGJISHIJIAN, RUKUSHIJIAN;
        qint64 RUKUSHULIANG = 0, SHENGYUSHULIANG = 0;
        Decimal JJ;
        QDate SHENGCHANRIQI, YOUXIAORIQI;
    };
    // The batch as stored now; false when it is gone.
    static bool DuQu(TMyDataModule &dm, qint64 mingxijilusn, PiCi &p);

    // The refusal before any input (right, receipt type, day limit); empty when allowed.
    static QString QianZhi(Lei lei, const PiCi &p, const TmyUserSecurityData &usd, const QDateTime &serverNow);
    // Input box: kind, prompt and initial value of each value correction.
    static int ShuRuLeiXing(Lei lei);
    static QString TiShi(Lei lei, const PiCi &p);
    static TValue ChuShiZhi(Lei lei, const PiCi &p);
    // The typed value's refusal; empty when it may be written.
    static QString JiaoYan(Lei lei, const PiCi &p, const TValue &xin);
    static QString QueRen(Lei lei, const PiCi &p, const TValue &xin);
    // The refusal of a cancellation of a batch already issued from; empty when untouched.
    static QString CheXiaoJuJue(const PiCi &p);
    static QString CheXiaoQueRen(const PiCi &p);
    // Writes one value correction or the cancellation.
    static bool ZhiXing(TMyDataModule &dm, const TmyUserSecurityData &usd, Lei lei, const PiCi &p, const TValue &xin);

    // Re-capture: the one line of the batch with its codes not yet issued; and the write-back.
    static TZhuiSuMaCaiJiList ChongCaiLieBiao(TMyDataModule &dm, const PiCi &p);
    static bool ChongCaiBaoCun(TMyDataModule &dm, const TmyUserSecurityData &usd, const PiCi &p,
                               const TZhuiSuMaCaiJiList &lst);

    // Receipt batches of documents received within the whole days [from, to].
    struct GuoLv {
        QDate from, to;
        qint64 mlsn = -1;
        QString daLeiBie;  // empty: all
        QString leiXing;   // empty: all
        qint64 gongHuoShang = -1;
    };
    // The list shows at most this many lines, the latest receipts first.
    static constexpr int kShangXian = 20000;
    static QString MingXiWenBen(const GuoLv &g, fb::Params &p);
    static fb::DataSet MingXi(TMyDataModule &dm, const GuoLv &g);
    // The same statement prepared for a grid that streams it.
    static std::unique_ptr<fb::Statement> MingXiLieBiao(TMyDataModule &dm, const GuoLv &g);
    // The count and amount of every line of `g`, by the database, with the note when the list is cut.
    static QString MingXiShuWenBen(TMyDataModule &dm, const GuoLv &g);
    // Correction log rows written within the whole days [from, to], of an item and a corrector (-1: all).
    static fb::DataSet JiuCuoJiLu(TMyDataModule &dm, const QDate &from, const QDate &to, qint64 mlsn,
                                  qint64 caozuoyuan);
};
