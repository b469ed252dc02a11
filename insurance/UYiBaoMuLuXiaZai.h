#pragma once
// What the catalogue download window does, without a screen: the continue and restart
// sequences of the fifteen catalogues, the import of a consumables file copied from the
// insurance bureau, and the dictionary download with its single entry and text export. The
// messages go through the helper pack; the window supplies the progress display.
//
// Only one download or import runs in the program at a time: a second one is refused while the
// first goes on (the first lets the windows repaint, so a second click is possible).

#include "core/UmyUserSecurityData.h"
#include "insurance/gateway/UYBJK_HuNan.h"
#include "UYiBaoMuLu.h"
#include "UYiBaoMuLuDaoRu.h"

#include <QStringList>
#include <functional>

class TYiBaoMuLuXiaZai {
public:
    // Every run, import and dictionary write is `usd`'s under the catalogue download right:
    // without it the run is refused (the message shown) before anything leaves or is written.
    TYiBaoMuLuXiaZai(THuNanYB &yb, const TmyUserSecurityData &usd) : m_yb(yb), m_usd(usd) {}

    // ---- what the window sees while a run goes on
    // The version a file was asked with, before it is imported (the window shows it in the
    // tab's time box).
    std::function<void(const QString &ver)> onVersion;
    // Lines read so far, every 1000 lines of an import; false cancels (the file is kept out).
    TYiBaoMuLuDaoRu::Progress onProgress;
    // Between the passes of a download and the calls of a dictionary download (the window
    // repaints); for the dictionary also the type being fetched, its number and the total.
    // False cancels before the next call.
    std::function<bool(int done, int total, const QString &what)> onStep;
    // More passes than this in one run stop it (a platform that never says "nothing newer").
    int maxPasses = 500;

    enum class JieGuo {
        WeiKaiShi, // not started: refused or not confirmed; nothing changed
        WanCheng,  // the catalogue is complete ("本目录全部成功下载完成！")
        JieShu,    // the run ended early ("本次下载结束！"); what was recorded stays
    };

    // "接续下载目录": from the registry's version until the platform has nothing newer.
    JieGuo JieXuXiaZai(const TYiBaoMuLu &mulu);
    // "重新开始下载": the registry back to the start version, then continue.
    JieGuo ChongXinXiaZai(const TYiBaoMuLu &mulu);
    // "导入医保拷贝文件": a consumables file in the 1306 layout. True when it was imported (a
    // refusal, a cancel or an unreadable file give false; the message was shown).
    bool DaoRuKaoBeiWenJian(const QString &path);

    // ---- the dictionary
    // The outpatient dictionary types, in the order they are fetched.
    static const QStringList &MenZhenZiDianLeiXing();
    // All types in one call (bAll) or the outpatient types one call each. False when any type
    // failed or the run was refused or cancelled (the messages were shown).
    bool XiaZaiZiDian(bool bAll);
    // Replaces the stored entries of `f_type` (empty: every entry) by `list`, in one
    // transaction; the number stored, or -1 (nothing changed, `errormsg` says why).
    static int BaoCunZiDian(const TmyUserSecurityData &usd, const QString &f_type,
                            const QList<_Rec_1901Out_listitem> &list, QString &errormsg);
    // "录入单个字典值": "type|value|label" entered by `usd`; the messages are shown.
    static bool LuRuDanGeZiDian(const TmyUserSecurityData &usd, const QString &input);
    static QString LuRuGeShiCuoWuWenBen();
    // The export file's name: the chosen name with ".TXT" added unless it ends in ".txt".
    static QString DaoChuWenJianMing(const QString &chosen);
    // One line per entry (type, value, label, validity flag); a "|" inside a value is written
    // as the full-width "｜" so that every line keeps four fields. UTF-8 with byte-order mark.
    static bool DaoChuZiDian(const QString &path, const QList<QStringList> &rows, QString &errormsg);

    // Whether a download or import is running in the program.
    static bool ZhengZaiYunXing();
    static QString ZhengZaiYunXingWenBen();

private:
    // One pass's file: asks, fetches and opens it; false with the message shown.
    bool XiaZaiYiGeWenJian(const TYiBaoMuLu &mulu, const QString &ver, const QDateTime &t, QByteArray &archive,
                           QDateTime &dld_endtime);
    // One dictionary call: stores the entries of `f_type` (empty: all). `transport` tells a
    // failure to reach the platform from a refusal.
    bool XiaZaiDanLeiZiDian(const QString &f_type, QString &errormsg, bool &transport);
    // False (the refusal shown) without the catalogue download right.
    bool mayDownload();
    THuNanYB &m_yb;
    const TmyUserSecurityData m_usd;
};
