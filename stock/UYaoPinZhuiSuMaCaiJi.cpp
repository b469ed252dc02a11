/*
 * Collects the trace codes of the packages in one document and decides for each scan whether it is
 * taken. Each document line has its own list of codes: m_lines and m_codes run in parallel, and
 * m_current names the line that receives the next code. SaoRu checks a scan in a fixed order and
 * reports the outcome with the line and position concerned. The lookups in ChaZhao connect it to
 * stock, and QueDing writes the codes back into the caller's list.
 */
#include "UYaoPinZhuiSuMaCaiJi.h"

#include "core/UzqkFunPack_Text.h"

TZhuiSuMaCaiJiMoXing::TZhuiSuMaCaiJiMoXing(bool ruKu, const TZhuiSuMaCaiJiList &lst, const QString &initKey,
                                           ChaZhao chaZhao)
    : m_ruKu(ruKu), m_chaZhao(std::move(chaZhao)), m_lines(lst)
{
    for (const _ZhuiSuMa_CaiJiJieDian &l : lst) {
        QStringList codes;
        // a damaged list counts as none rather than keeping half of it
        if (TzqkFunPack_Text::_Base64StrToStrArr(l.ZHUISUMA_BASE64.trimmed(), codes) < 0)
            codes.clear();
        // One entry is added for every line, even an empty one, because m_codes is read with the
        // same index as m_lines.
        m_codes << codes;
    }
    if (!m_lines.isEmpty())
        m_current = 0;
    // A key that matches no line leaves the first line current.
    if (!initKey.isEmpty())
        for (int r = 0; r < m_lines.size(); ++r)
            if (m_lines[r].WeiYiJiLuHao == initKey) {
                m_current = r;
                break;
            }
}

void TZhuiSuMaCaiJiMoXing::SheDangQian(int row)
{
    if (row >= 0 && row < m_lines.size())
        m_current = row;
}

TZhuiSuMaCaiJiMoXing::JieGuo TZhuiSuMaCaiJiMoXing::SaoRu(const QString &text)
{
    JieGuo j;
    const QString code = text.trimmed();
    if (m_lines.isEmpty() || code.isEmpty())
        return j;
    // On the way out of stock, a known code can tell which drug it belongs to, so the first line
    // of that drug becomes current. An unknown code, or a drug not in the document, leaves the
    // current line alone.
    if (!m_ruKu && m_chaZhao.pinMu) {
        const qint64 mlsn = m_chaZhao.pinMu(code);
        if (mlsn > 0)
            for (int r = 0; r < m_lines.size(); ++r)
                if (m_lines[r].MLSN == mlsn) {
                    m_current = r;
                    break;
                }
    }
    // Taken only after the current line may have moved, so the messages and the quantity check
    // concern the right line.
    const _ZhuiSuMa_CaiJiJieDian &cur = m_lines[m_current];
    // one code, one package: never twice in one document
    for (int r = 0; r < m_lines.size(); ++r) {
        const int at = int(m_codes[r].indexOf(code));
        if (at < 0)
            continue;
        // The line and position returned are those of the code already held, not of the scan.
        j.zhuangTai = ZhuangTai::ChongFu;
        j.hang = r;
        j.weiZhi = at;
        j.wenBen = r == m_current
                       ? QStringLiteral("当前品目 %1 已有追溯码 %2 ,一物一码不允许重复").arg(cur.MC, code)
                       : QStringLiteral("品目 %1 (批号 %2) 已有追溯码 %3 ,一物一码不允许重复")
                             .arg(m_lines[r].MC, m_lines[r].CHANPINPIHAO, code);
        return j;
    }
    // Asked only for codes coming into stock, and after the document's own lists, so a repeat
    // within the document costs no query.
    if (m_ruKu && m_chaZhao.zaiKu) {
        const QString where = m_chaZhao.zaiKu(code);
        if (!where.isEmpty()) {
            j.zhuangTai = ZhuangTai::ZaiKu;
            j.hang = m_current;
            j.wenBen = QStringLiteral("追溯码 %1 已在库存中: %2 ,一物一码不允许重复入库").arg(code, where);
            return j;
        }
    }
    const int have = MaShu(m_current);
    // A line takes at most as many codes as its quantity: with SL 2 and two codes held, the third
    // scan is refused.
    if (have >= cur.SL) {
        j.zhuangTai = ZhuangTai::ManLe;
        j.hang = m_current;
        j.wenBen = QStringLiteral("当前品目 %1 收费数量 %2 (%3),已有追溯码 %4 个,追溯码个数不能超过计费数量!")
                       .arg(cur.MC)
                       .arg(cur.SL)
                       .arg(cur.DW)
                       .arg(have);
        return j;
    }
    // The newest code goes to the front, which is why the accepted position is 0.
    m_codes[m_current].prepend(code);
    ++m_added;
    j.zhuangTai = ZhuangTai::JieShou;
    j.hang = m_current;
    j.weiZhi = 0;
    return j;
}

QString TZhuiSuMaCaiJiMoXing::ShanChuWenTi(int index) const
{
    if (m_current < 0 || index < 0 || index >= m_codes[m_current].size())
        return QString();
    return QStringLiteral("确认删除品目 %1 的追溯码 %2 吗?").arg(m_lines[m_current].MC, m_codes[m_current][index]);
}

// The index refers to the current line's list, newest first. An index out of range changes nothing
// and returns false.
bool TZhuiSuMaCaiJiMoXing::ShanChu(int index)
{
    if (m_current < 0 || index < 0 || index >= m_codes[m_current].size())
        return false;
    m_codes[m_current].removeAt(index);
    return true;
}

// Replaces the caller's list with the lines and their codes. With no lines it returns false and
// leaves that list untouched. Trimming is done on a copy, so the model's own lines stay as they
// were.
bool TZhuiSuMaCaiJiMoXing::QueDing(TZhuiSuMaCaiJiList &lst)
{
    if (m_lines.isEmpty())
        return false;
    lst.clear();
    for (int r = 0; r < m_lines.size(); ++r) {
        _ZhuiSuMa_CaiJiJieDian l = m_lines[r];
        for (QString *t : {&l.WeiYiJiLuHao, &l.MC, &l.GG, &l.DW, &l.CHANPINPIHAO, &l.SCDWDZ, &l.JX})
            *t = t->trimmed();
        // A line without codes gets an empty string instead of an encoded empty list.
        l.ZHUISUMA_BASE64 = m_codes[r].isEmpty() ? QString() : TzqkFunPack_Text::_StrArrToBase64Str(m_codes[r]);
        lst << l;
    }
    m_added = 0;
    return true;
}

// An empty answer means the window may close without asking. m_added returns to 0 in QueDing, so
// codes already handed over raise no question.
QString TZhuiSuMaCaiJiMoXing::GuanBiWenTi() const
{
    if (m_added <= 0)
        return QString();
    return QStringLiteral("本次有新采集 的%1 个追溯码尚未存盘,退出窗口将丢失它们!\r\n确认退出吗?").arg(m_added);
}

// Builds both lookups on the database. They keep a pointer to dm, so dm must outlive them, while
// the set of own line numbers is copied.
TZhuiSuMaCaiJiMoXing::ChaZhao TZhuiSuMaCaiJiMoXing::ShuJuKuChaZhao(TMyDataModule &dm, const TZhuiSuMaCaiJiList &lst)
{
    QSet<qint64> own;
    for (const _ZhuiSuMa_CaiJiJieDian &l : lst) {
        bool ok = false;
        const qint64 id = l.WeiYiJiLuHao.toLongLong(&ok);
        if (ok)
            own.insert(id);
    }
    ChaZhao c;
    TMyDataModule *pdm = &dm;
    c.zaiKu = [pdm, own](const QString &code) -> QString {
        const fb::DataSet ds = pdm->Query(
            QStringLiteral("SELECT FIRST 20 A.RUKU_MINGXIJILUSN, B.MC, B.CHANPINPIHAO, B.RUKUDANJUHAO FROM G_KC_R3 A "
                           "LEFT JOIN G_KC_R2 B ON B.MINGXIJILUSN = A.RUKU_MINGXIJILUSN "
                           "WHERE A.ZHUISUMA = :ZSM AND NOT A.SHIFOUSHIYONG"),
            {{"ZSM", code}});
        for (int r = 0; r < ds.rowCount(); ++r) {
            // Codes stored under this document's own lines are passed over, so opening it again
            // does not report them as duplicates. Line keys that are not numbers never entered the
            // set.
            if (own.contains(ds.value(r, 0).toLongLong()))
                continue;
            return QStringLiteral("品目 %1 批号 %2 (入库单号 %3,入库明细记录号 %4)")
                .arg(ds.value(r, 1).toString().trimmed(), ds.value(r, 2).toString().trimmed(),
                     ds.value(r, 3).toString(), ds.value(r, 0).toString());
        }
        return QString();
    };
    c.pinMu = [pdm](const QString &code) -> qint64 {
        const fb::DataSet ds = pdm->Query(
            QStringLiteral("SELECT FIRST 2 MLSN FROM G_KC_R3 WHERE ZHUISUMA = :ZSM"), {{"ZSM", code}});
        // Two rows are requested just to tell a unique match from an ambiguous one: one row gives
        // its drug, none or two give -1, and SaoRu then keeps the current line.
        return ds.rowCount() == 1 && !ds.isNull(0, 0) ? ds.value(0, 0).toLongLong() : qint64(-1);
    };
    return c;
}
