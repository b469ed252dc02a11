#pragma once
// Capturing drug trace codes and UDI codes for the lines of one stock document, without a
// screen. The dialog TYaoPinZhuiSuMaCaiJiDlg (UYaoPinZhuiSuMaCaiJiDlg.h) only shows it.
//
// How a caller uses it (receipt, receipt correction, goods issue, stock-take):
//
//   TZhuiSuMaCaiJiList lst;                 // one entry per line of the caller's document
//   lst << line;                            // WeiYiJiLuHao unique, SL = most codes it may hold,
//                                           // ZHUISUMA_BASE64 = the codes it holds already
//   TYaoPinZhuiSuMaCaiJiDlg dlg(this, usd, /*receipt mode*/ true, lst, QStringLiteral("-1"));
//   if (dlg.ShowModal() == GLO_ChuangKou_DuiHuaKuang::mrOk)
//       ... lst now holds every line again, in the same order, with its new ZHUISUMA_BASE64 ...
//
// Any other result leaves `lst` untouched. Codes travel in the list encoding of
// TzqkFunPack_Text::_StrArrToBase64Str; count them with _Base64StrToStrArr. The dialog writes
// nothing to the database.
//
// Rules of a scan (the model's SaoRu):
// - the text is trimmed; blank text is ignored;
// - issue mode: when exactly one stored receipt code matches, the first line of that item becomes
//   current before the code is added;
// - a code is taken once per document: on the current line or on another line it is refused;
// - receipt mode with a stock lookup (the receipt window and the re-capture of a batch): a code
//   still in stock on a stored batch outside this document is refused, naming that batch;
// - a line holds at most SL codes;
// - an accepted code goes to the front of the line's list.

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>

class TMyDataModule;

// One line handed to the capture, fields in the order callers fill them.
struct _ZhuiSuMa_CaiJiJieDian {
    QString WeiYiJiLuHao; // the caller's key of the line, unique within the list
    qint64 MLSN = -1;
    QString MC;
    QString GG;
    qint64 SL = 0; // the most codes the line may hold (its quantity in the smallest unit)
    QString DW;
    QString CHANPINPIHAO;
    QString SCDWDZ;
    QString JX;
    QString ZHUISUMA_BASE64; // the line's codes, list-encoded; empty for none
};
using TZhuiSuMaCaiJiList = QList<_ZhuiSuMa_CaiJiJieDian>;

class TZhuiSuMaCaiJiMoXing {
public:
    // Where a scanned code already lies outside the document. Either may be left empty.
    struct ChaZhao {
        // receipt mode: a description of the stored batch holding the code in stock, empty when
        // no batch outside this document holds it
        std::function<QString(const QString &code)> zaiKu;
        // issue mode: the item of the code when exactly one stored receipt code matches, else -1
        std::function<qint64(const QString &code)> pinMu;
    };
    enum class ZhuangTai { HuLue, JieShou, ChongFu, ManLe, ZaiKu };
    struct JieGuo {
        ZhuangTai zhuangTai = ZhuangTai::HuLue;
        QString wenBen; // the refusal, empty when accepted or ignored
        int hang = -1;  // the line that took the code, or the line that already holds it
        int weiZhi = -1; // position of the code in that line's list
    };

    TZhuiSuMaCaiJiMoXing(bool ruKu, const TZhuiSuMaCaiJiList &lst, const QString &initKey = QString(),
                        ChaZhao chaZhao = {});

    bool RuKu() const { return m_ruKu; }
    int HangShu() const { return int(m_lines.size()); }
    int DangQian() const { return m_current; }
    void SheDangQian(int row);
    const _ZhuiSuMa_CaiJiJieDian &Hang(int row) const { return m_lines.at(row); }
    const QStringList &MaLieBiao(int row) const { return m_codes.at(row); }
    int MaShu(int row) const { return int(m_codes.at(row).size()); }

    JieGuo SaoRu(const QString &text);
    // The question before removing code `index` of the current line; empty when there is none.
    QString ShanChuWenTi(int index) const;
    bool ShanChu(int index);
    // Writes every line back into `lst` (emptied first); false, and `lst` untouched, without lines.
    bool QueDing(TZhuiSuMaCaiJiList &lst);
    // Codes added since opening or the last confirmation; removals do not lower it.
    int XinCaiJiShuLiang() const { return m_added; }
    // The question on closing; empty when nothing new would be lost.
    QString GuanBiWenTi() const;

    // The stored-code lookups from the clinic database. Batches whose ids are keys of `lst` (a
    // batch being re-captured) do not count as elsewhere in stock.
    static ChaZhao ShuJuKuChaZhao(TMyDataModule &dm, const TZhuiSuMaCaiJiList &lst);

private:
    bool m_ruKu;
    ChaZhao m_chaZhao;
    TZhuiSuMaCaiJiList m_lines;
    QList<QStringList> m_codes;
    int m_current = -1;
    int m_added = 0;
};
