/*
 * Runs the insurance catalogue and dictionary downloads and stores what they bring. A catalogue
 * run reads the last version from the registry, asks the platform for data after it, fetches the
 * resulting archive, imports it, moves the registry on and repeats until nothing newer comes. A
 * dictionary run fetches one type after another and replaces the stored entries of each in one
 * operation. Runs share a process-wide flag, so a second one is refused while the first goes on.
 * Rights are checked before the flag is taken, and the flag is taken before the registry or the
 * platform is touched.
 */
#include "UYiBaoMuLuXiaZai.h"

#include "core/URightsCatalogue.h"
#include "core/UzqkFunPack.h"
#include "data/UMainDataModule.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

// Plain bool without locking: it guards against re-entry through the event loop while message
// boxes or callbacks let the window repaint, so runs belong on one thread.
bool g_running = false;

// Marks the program's one download or import as running for its lifetime.
class Running {
public:
    // The old value is read before it is overwritten. A second object finds true, gets m_ok false
    // and merely writes true over true.
    Running() : m_ok(!g_running) { g_running = true; }
    ~Running()
    {
        // Just the object that took the flag gives it back; otherwise a refused second attempt
        // would clear it under the run still going on.
        if (m_ok)
            g_running = false;
    }
    bool ok() const { return m_ok; }

private:
    bool m_ok;
};

// Both texts end a run that really started. The second covers a cancel, an error and the pass
// limit alike, since the particular reason was shown before it.
QString finalText(bool complete)
{
    return complete ? QStringLiteral("本目录全部成功下载完成！") : QStringLiteral("本次下载结束！");
}

// The platform's refusal when a file download brought an answer in place of an archive.
QString refusalInstead(const QByteArray &body)
{
    // Looks at no more than the first 1,048,576 bytes, which keeps a large broken archive from
    // being decoded whole. Anything that is not a JSON object gives an empty string, and the
    // caller then reports the unzip error instead.
    const auto json = TYbJson::parse(QString::fromUtf8(body.left(1 << 20)));
    if (!json || !json->isObject())
        return QString();
    const TYbJson *code = json->find(QStringLiteral("infcode"));
    const TYbJson *msg = json->find(QStringLiteral("err_msg"));
    if (!code)
        return QString();
    // Without err_msg the code itself is shown, so a recognised refusal never comes back as an
    // empty text.
    return QStringLiteral("【医保接口】调用9102下载目录文件返回错误，接口返回的错误信息是:\r\n")
        + (msg ? msg->textForm() : code->textForm());
}

} // namespace

// RefuseWithoutRight answers true when the right is missing, so the sense is turned round here:
// true means go on. The refusal is shown at once, and callers just return.
bool TYiBaoMuLuXiaZai::mayDownload()
{
    TMyDataModule &dm = *MyDataModule();
    if (!dm.RefuseWithoutRight(m_usd, Right::InsuranceCatalogueDownload))
        return true;
    TzqkFunPack::MessageBox_Error(dm.LastErrorText());
    return false;
}

bool TYiBaoMuLuXiaZai::ZhengZaiYunXing()
{
    return g_running;
}

QString TYiBaoMuLuXiaZai::ZhengZaiYunXingWenBen()
{
    return QStringLiteral("另一项医保目录或字典的下载(导入)正在进行，请等它结束后再操作。");
}

// Fetches one archive in two calls: the catalogue query names a file through qury, and 9102 turns
// that key into bytes. The archive is handed back unopened, because JieXuXiaZai also has to
// inspect it for a refusal. Each failure is shown here, so the caller stops without a message of
// its own.
bool TYiBaoMuLuXiaZai::XiaZaiYiGeWenJian(const TYiBaoMuLu &mulu, const QString &ver, const QDateTime &t,
                                         QByteArray &archive, QDateTime &dld_endtime)
{
    const QString inf_time = TYiBaoJiXianBan::_DateTimeToStr_1(t);
    // Both requests carry the same time t, while each gets its own message id from Create_msgid.
    QString request = m_yb.JSON_13xx_InputMakeString(mulu.infno, ver, m_yb.Create_msgid(false, t), inf_time);
    QString answer, error;
    if (m_yb.Call_InterfaceService(request, answer, error) != 0) {
        TzqkFunPack::MessageBox_Error(error);
        return false;
    }
    _Rec_Output_Head head;
    QString qury, filename;
    int cnt = 0;
    // Three separate failures are told apart: the call did not go through, the answer could not be
    // read, and a readable answer whose infcode is not 0. The qury value is used only after all
    // three have been ruled out.
    if (!m_yb.JSON_13xx_Output(mulu.infno, answer, head, qury, filename, dld_endtime, cnt, error)) {
        TzqkFunPack::MessageBox_Error(error);
        return false;
    }
    if (head.infcode != 0) {
        TzqkFunPack::MessageBox_Error(QStringLiteral("【医保接口】调用") + mulu.infno + QStringLiteral("获取")
                                      + mulu.messageName
                                      + QStringLiteral("信息返回错误，接口返回的错误信息是:\r\n") + head.err_msg);
        return false;
    }
    request = m_yb.JSON_9102_InputMakeString(qury, QString(), ver, m_yb.Create_msgid(false, t), inf_time);
    if (m_yb.Call_InterfaceService9102(request, archive, error) != 0) {
        TzqkFunPack::MessageBox_Error(error);
        return false;
    }
    return true;
}

// Continues a catalogue from its registered version. Each pass asks with ver, imports the file and
// takes the file's highest version as the next ver. For example, ver 100 and a file reaching 250
// move the registry to 250 and ask again with 250; if that file also ends at 250, the catalogue is
// complete. WeiKaiShi is returned only before the loop's try block; from there on the run ends
// with a closing message and WanCheng or JieShu.
TYiBaoMuLuXiaZai::JieGuo TYiBaoMuLuXiaZai::JieXuXiaZai(const TYiBaoMuLu &mulu)
{
    if (!mayDownload())
        return JieGuo::WeiKaiShi;
    const THuNanYB::OperatorScope scope(m_yb, m_usd, Right::InsuranceCatalogueDownload);
    // Must be a named local: it lives until the method returns, so the flag stays set through the
    // question, all passes and the closing message.
    const Running running;
    if (!running.ok()) {
        TzqkFunPack::MessageBox_Error(ZhengZaiYunXingWenBen());
        return JieGuo::WeiKaiShi;
    }
    if (!mulu.question.isEmpty() && TzqkFunPack::MessageBox_Confirm(mulu.question) != TzqkFunPack::mrYes)
        return JieGuo::WeiKaiShi;
    // Stays false unless the loop finds proof that nothing newer exists, so every other way out
    // reports an early end.
    bool complete = false;
    try {
        // The registry row has to exist before DuQu reads the version from it. A first download
        // therefore starts at startVersion().
        if (!TYiBaoJiXianBan::XiaZaiDengJi_CunZai(mulu.infno))
            m_yb.XiaZaiDengJi_ChuShiHua(m_usd, mulu.infno, mulu.infname, mulu.startVersion());
        // Taken once from the database server, so the passes of a run share one request time and
        // one registered download time, whatever the workstation clock says.
        const QDateTime t = MyDataModule()->DBExecProc_GetDBServerDateTime();
        QString ver;
        QDateTime last, end;
        m_yb.XiaZaiDengJi_DuQu(mulu.infno, ver, last, end);
        // Starting from the marker lets a registered version equal to it end the run as complete
        // before any request. After a pass the two cannot be equal, because ver moves on only to a
        // greater value.
        QString prev = mulu.marker;
        QByteArray archive;
        for (int pass = 0;; ++pass) {
            if (prev == ver) {
                complete = true;
                break;
            }
            // Tested after the completeness check. With maxPasses 500, passes 0 to 499 may fetch a
            // file and the next one stops here; the registry keeps its progress, so a new run
            // carries on from there.
            if (pass >= maxPasses) {
                TzqkFunPack::MessageBox_Error(
                    QStringLiteral("本次已连续下载 %1 个文件，平台仍有更新的数据，下载暂停。请再点击\"接续下载目录\"继续下载。")
                        .arg(maxPasses));
                break;
            }
            // Not called before the first pass. The total of 0 tells the window that the number of
            // passes is unknown; a false answer stops before the next request, keeping what
            // earlier passes stored.
            if (pass > 0 && onStep && !onStep(pass, 0, ver))
                break;
            prev = ver;
            QDateTime dld_endtime;
            if (!XiaZaiYiGeWenJian(mulu, ver, t, archive, dld_endtime))
                break;
            TZipDiYiGeWenJian entry(archive, YiBaoMuLuZuiDaJieYaZiJie);
            QString error;
            // An archive that will not open may be the platform's JSON refusal sent in its place.
            // That text says more than the unzip error, so it is preferred when there is one.
            if (!entry.open(error)) {
                const QString refusal = refusalInstead(archive);
                TzqkFunPack::MessageBox_Error(refusal.isEmpty()
                                                  ? QStringLiteral("【HIS】对下载的Zip文件解压缩失败,错误信息是:") + error
                                                  : refusal);
                break;
            }
            if (onVersion)
                onVersion(ver);
            const TYiBaoMuLuDaoRuJieGuo r = TYiBaoMuLuDaoRu::DaoRu(m_usd, mulu, entry, onProgress);
            // Releases the compressed data once the import has finished reading the entry, before
            // the next pass fetches another file.
            archive.clear();
            if (r.cancelled)
                break;
            // An empty file without problems means the platform has nothing after ver. The
            // registry is left as it was.
            if (r.rows == 0 && r.clean()) {
                complete = true;
                break;
            }
            // the registry only ever moves forward, and never past a line that was not stored
            if (!r.maxVersion.isEmpty() && r.maxVersion >= ver)
                m_yb.XiaZaiDengJi_GengXin(m_usd, mulu.infno, r.maxVersion, t, dld_endtime);
            // Comes after the registry update on purpose: lines stored ahead of the problem count
            // as progress, and the next run asks from there instead of from the old version.
            if (!r.clean()) {
                TzqkFunPack::MessageBox_Error(r.problemText(mulu.infno));
                break;
            }
            // Versions are compared as text, character by character, so they must share one
            // fixed-width form: "99" would rank above "250". Requiring a strictly greater version
            // also keeps the loop from asking twice with the same one.
            if (r.maxVersion <= ver) {
                complete = true; // nothing newer than what was asked
                break;
            }
            ver = r.maxVersion;
        }
    } catch (const std::exception &e) {
        // Versions registered by earlier passes stay, so a later run resumes after the last one
        // recorded.
        TzqkFunPack::MessageBox_Error(TMyDataModule::UserErrorText(e));
        complete = false;
    }
    TzqkFunPack::MessageBox_Information(finalText(complete));
    return complete ? JieGuo::WanCheng : JieGuo::JieShu;
}

// Puts the registry back to the start version and hands over to JieXuXiaZai, which then reads that
// version as its starting point. Stored catalogue rows are not touched here.
TYiBaoMuLuXiaZai::JieGuo TYiBaoMuLuXiaZai::ChongXinXiaZai(const TYiBaoMuLu &mulu)
{
    if (!mayDownload())
        return JieGuo::WeiKaiShi;
    // Looks at the flag without taking it: JieXuXiaZai creates its own Running and would be
    // refused if one were already held here. The look must come before the reset, or the registry
    // would be set back under a run in progress.
    if (ZhengZaiYunXing()) {
        TzqkFunPack::MessageBox_Error(ZhengZaiYunXingWenBen());
        return JieGuo::WeiKaiShi;
    }
    try {
        const QDateTime t = MyDataModule()->DBExecProc_GetDBServerDateTime();
        // An existing row is updated and a missing one created; either way the registry ends at
        // startVersion().
        if (TYiBaoJiXianBan::XiaZaiDengJi_CunZai(mulu.infno))
            m_yb.XiaZaiDengJi_GengXin(m_usd, mulu.infno, mulu.startVersion(), t, t);
        else
            m_yb.XiaZaiDengJi_ChuShiHua(m_usd, mulu.infno, mulu.infname, mulu.startVersion());
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(TMyDataModule::UserErrorText(e));
        return JieGuo::WeiKaiShi;
    }
    return JieXuXiaZai(mulu);
}

// Imports a local file through the same DaoRu as a download, but with the plain file in place of a
// zip entry and without any platform call. The result is true only for an import without problems.
bool TYiBaoMuLuXiaZai::DaoRuKaoBeiWenJian(const QString &path)
{
    if (!mayDownload())
        return false;
    const Running running;
    if (!running.ok()) {
        TzqkFunPack::MessageBox_Error(ZhengZaiYunXingWenBen());
        return false;
    }
    // The result is dereferenced directly, so 1306 has to stay in the catalogue table.
    const TYiBaoMuLu &mulu = *YiBaoMuLu(QStringLiteral("1306"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        TzqkFunPack::MessageBox_Error(QStringLiteral("无法读取文件: %1\r\n%2").arg(path, file.errorString()));
        return false;
    }
    const TYiBaoMuLuDaoRuJieGuo r = TYiBaoMuLuDaoRu::DaoRu(m_usd, mulu, file, onProgress);
    // A cancel returns without a message and leaves the registry alone.
    if (r.cancelled)
        return false;
    // An error ends the import here. Problems without an error are shown below, and the method
    // still goes on to the registry, returning false at the end.
    if (!r.error.isEmpty()) {
        TzqkFunPack::MessageBox_Error(r.problemText(mulu.infno));
        return false;
    }
    if (!r.clean())
        TzqkFunPack::MessageBox_Error(r.problemText(mulu.infno));
    try {
        // the copied file is a whole catalogue: a later download starts again from the start
        const QDateTime t = MyDataModule()->DBExecProc_GetDBServerDateTime();
        // With no registry row there is nothing to set back: the first download creates one at the
        // start version anyway.
        if (TYiBaoJiXianBan::XiaZaiDengJi_CunZai(mulu.infno))
            m_yb.XiaZaiDengJi_GengXin(m_usd, mulu.infno, mulu.startVersion(), t, t);
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(TMyDataModule::UserErrorText(e));
        return false;
    }
    TzqkFunPack::MessageBox_Information(QStringLiteral("耗材目录导入完成！"));
    return r.clean();
}

// ---------------------------------------------------------------- dictionary

const QStringList &TYiBaoMuLuXiaZai::MenZhenZiDianLeiXing()
{
    static const QStringList types = {
        "fixmedins_type", "psn_cert_type", "gend", "naty", "lmt_used_flag", "prodplac_type", "bas_medn_flag",
        "chrgitm_lv", "clr_type", "pay_loc", "med_type", "insutype", "vali_flag", "mdtrt_cert_type",
        "list_sp_item_flag", "clr_way", "med_chrgitm_type", "hosp_appr_flag", "cvlserv_flag", "psn_type",
        "fund_pay_type", "list_type", "rx_flag", "hi_feesetl_type", "out_flag", "drug_dosform", "tcmpat_flag",
        "sp_lmtpric_drug_flag", "sp_drug_flag", "servitem_type", "transaction_type", "psn_idet_type", "caty",
        "rgst_type_code", "rgst_way_code", "exam_test_type", "diag_type", "opter_type", "prfs", "mdcs_type",
        "acct_used_flag", "rx_chk_stas_codg", "psn_setlway", "matn_type", "birctrl_type", "trt_chk_type",
        "trt_enjymnt_flag", "hosp_lv", "lmtpric_hosp_lv", "turnaround_hosp_lv", "inv_chg_type", "trdn_flag",
        "hosp_prep_flag", "tcmdrug_used_way", "hi_nego_drug_flag", "chld_medc_flag", "etip_flag", "dscg_tkdrug_flag",
        "matn_fee_flag", "prod_geay_flag", "inv_data_type", "medins_psn_type", "prac_psn_type", "hi_dr_flag",
        "refd_setl_flag", "stmt_rslt", "flxempe_flag", "nwb_flag", "dedc_hosp_lv", "matn_stas", "drt_reim_flag",
        "drord_dr_profttl", "dr_pro_tech_duty", "phar_pro_tech_duty", "ipt_dise_type_code", "vola_bhvr_type",
        "sev_deg", "vola_amt_stas", "med_mdtrt_type", "reim_flag", "out_setl_flag", "maindiag_flag", "drord_type",
        "psn_insu_stas", "cum_type_code", "biz_appy_type"};
    return types;
}

namespace {
// The row number comes from a database sequence, so callers never supply one.
const QString kInsertEntry = QStringLiteral(
    "INSERT INTO G_BA01_B1901 (MINGXIJILUSN, F_TYPE, F_LABEL, F_VALUE, F_PARENT_VALUE, F_SORT, F_VALI_FLAG, "
    "F_CREATE_USER, F_CREATE_DATE, F_VERSION, TEMP_FLAG) VALUES (NEXT VALUE FOR SEQ_KB02, :F_TYPE, :F_LABEL, "
    ":F_VALUE, :F_PARENT_VALUE, :F_SORT, :F_VALI_FLAG, :F_CREATE_USER, :F_CREATE_DATE, :F_VERSION, NULL)");

// Shared by the bulk replacement and the single entry, so both store the same form: "psn_type "
// becomes "PSN_TYPE". The deletes compare with the upper-case type; a row stored otherwise could
// escape them and remain beside its replacement. An invalid creation date is written as NULL.
void insertEntry(TMyDataModule &dm, const _Rec_1901Out_listitem &e)
{
    dm.Execute(kInsertEntry, {{QStringLiteral("F_TYPE"), e.f_type.trimmed().toUpper()},
                              {QStringLiteral("F_LABEL"), e.f_label.trimmed()},
                              {QStringLiteral("F_VALUE"), e.f_value.trimmed()},
                              {QStringLiteral("F_PARENT_VALUE"), e.f_parent_value},
                              {QStringLiteral("F_SORT"), e.f_sort},
                              {QStringLiteral("F_VALI_FLAG"), e.f_vali_flag},
                              {QStringLiteral("F_CREATE_USER"), e.f_create_user},
                              {QStringLiteral("F_CREATE_DATE"), e.f_create_date.isValid() ? QVariant(e.f_create_date)
                                                                                        : QVariant()},
                              {QStringLiteral("F_VERSION"), e.f_version}});
}
} // namespace

// Deletes and inserts inside one RunOperation, so a failing insert does not leave a type half
// replaced. An empty list is a valid input: the old entries go and 0 is returned, which differs
// from the failure value -1.
int TYiBaoMuLuXiaZai::BaoCunZiDian(const TmyUserSecurityData &usd, const QString &f_type,
                                   const QList<_Rec_1901Out_listitem> &list, QString &errormsg)
{
    TMyDataModule &dm = *MyDataModule();
    int stored = 0;
    const bool ok = dm.RunOperation(
        [&] {
            // Checked again inside the operation because this static method can be called without
            // the checks of a run.
            dm.RequireRight(usd, Right::InsuranceCatalogueDownload);
            // A blank type clears the whole table, entries typed in by hand included, because the
            // list then stands for the full dictionary.
            if (f_type.trimmed().isEmpty())
                dm.Execute(QStringLiteral("DELETE FROM G_BA01_B1901"));
            else
                dm.Execute(QStringLiteral("DELETE FROM G_BA01_B1901 WHERE F_TYPE = :F_TYPE"),
                           {{QStringLiteral("F_TYPE"), f_type.trimmed().toUpper()}});
            // Reset inside the body, so the count would still be right if the body were run more
            // than once.
            stored = 0;
            for (const _Rec_1901Out_listitem &e : list) {
                insertEntry(dm, e);
                ++stored;
            }
        },
        &errormsg);
    return ok ? stored : -1;
}

// Fetches and stores one type without showing messages; the caller gathers errors over many types.
// `transport` turns true only when the call itself fails, so a refusal, an unreadable answer or a
// failed save lets the caller go on with the next type.
bool TYiBaoMuLuXiaZai::XiaZaiDanLeiZiDian(const QString &f_type, QString &errormsg, bool &transport)
{
    transport = false;
    if (MyDataModule()->RefuseWithoutRight(m_usd, Right::InsuranceCatalogueDownload)) {
        errormsg = MyDataModule()->LastErrorText();
        return false;
    }
    const QDateTime t = MyDataModule()->DBExecProc_GetDBServerDateTime();
    const QString request = m_yb.JSON_1901_InputMakeString(f_type, TYiBaoJiXianBan::_DateToStr_1(t.date()),
                                                           m_yb.Create_msgid(false, t),
                                                           TYiBaoJiXianBan::_DateTimeToStr_1(t));
    QString answer;
    if (m_yb.Call_InterfaceService(request, answer, errormsg) != 0) {
        transport = true;
        return false;
    }
    _Rec_Output_Head head;
    QList<_Rec_1901Out_listitem> list;
    if (!m_yb.JSON_1901_Output(answer, head, list, errormsg))
        return false;
    if (head.infcode != 0) {
        errormsg = QStringLiteral("【医保接口】调用1901获取字典表返回错误，接口返回的错误信息是:\r\n") + head.err_msg;
        return false;
    }
    // Compared with < 0 because 0 stored entries is a success.
    if (BaoCunZiDian(m_usd, f_type, list, errormsg) < 0) {
        errormsg = QStringLiteral("保存医保字典失败:\r\n") + errormsg;
        return false;
    }
    return true;
}

// Works through the types one at a time, so a failed type keeps its old entries while the others
// are renewed. Failures are collected and shown once at the end, which avoids a message box for
// each type.
bool TYiBaoMuLuXiaZai::XiaZaiZiDian(bool bAll)
{
    if (!mayDownload())
        return false;
    const THuNanYB::OperatorScope scope(m_yb, m_usd, Right::InsuranceCatalogueDownload);
    const Running running;
    if (!running.ok()) {
        TzqkFunPack::MessageBox_Error(ZhengZaiYunXingWenBen());
        return false;
    }
    const QString infno = QStringLiteral("1901");
    // The full download is a list holding one empty type: the loop runs once, and the empty string
    // means all types both in the request and in BaoCunZiDian.
    const QStringList types = bAll ? QStringList{QString()} : MenZhenZiDianLeiXing();
    QStringList failed;
    QString firstError;
    bool storedAny = false;
    bool cancelled = false;
    try {
        if (!TYiBaoJiXianBan::XiaZaiDengJi_CunZai(infno))
            m_yb.XiaZaiDengJi_ChuShiHua(m_usd, infno, QStringLiteral("字典表下载"), m_yb.HuoQuMuLuXiaZaiChuShiHuaBanBenHao());
        for (int i = 0; i < types.size(); ++i) {
            // Asked before every type, the first included. On a cancel the types already stored
            // remain.
            if (onStep && !onStep(i, int(types.size()), types[i])) {
                cancelled = true;
                break;
            }
            QString error;
            bool transport = false;
            if (XiaZaiDanLeiZiDian(types[i], error, transport)) {
                storedAny = true;
                continue;
            }
            failed << (types[i].isEmpty() ? QStringLiteral("全部字典") : types[i]);
            // Only the first error text is kept; the names of all failed types go into `failed`.
            if (firstError.isEmpty())
                firstError = error;
            if (transport) {
                // the platform cannot be reached: the remaining types would only fail the same way
                for (int j = i + 1; j < types.size(); ++j)
                    failed << types[j];
                break;
            }
        }
        // Done after a partial or cancelled run too, as soon as one type was stored.
        if (storedAny)
            TYiBaoJiXianBan::JiaZaiYiBaoZiDian(true);
        // The registered time moves only when every type succeeded. The version stays at the
        // initial value, since dictionary requests use the date and not a registered version.
        if (failed.isEmpty() && !cancelled) {
            const QDateTime t = MyDataModule()->DBExecProc_GetDBServerDateTime();
            m_yb.XiaZaiDengJi_GengXin(m_usd, infno, m_yb.HuoQuMuLuXiaZaiChuShiHuaBanBenHao(), t, t);
        }
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(TMyDataModule::UserErrorText(e));
        return false;
    }
    if (!failed.isEmpty()) {
        QString text = firstError;
        // The count is filled in first and the two texts together, so a percent sign inside the
        // names or the error text is not taken for a placeholder.
        if (!bAll)
            text = QStringLiteral("以下 %1 类字典未能下载，原来保存的这些字典保持不变，其余字典已下载保存:\r\n%2\r\n\r\n第一个错误:\r\n%3")
                       .arg(failed.size())
                       .arg(failed.join(QStringLiteral(", ")), firstError);
        TzqkFunPack::MessageBox_Error(text);
    }
    TzqkFunPack::MessageBox_Information(cancelled ? QStringLiteral("字典表下载已取消，已下载的字典已保存。")
                                                  : QStringLiteral("字典表下载完毕！"));
    return failed.isEmpty() && !cancelled;
}

QString TYiBaoMuLuXiaZai::LuRuGeShiCuoWuWenBen()
{
    return QStringLiteral("输入格式错误，请输入字典类型,字典键值,字典标签3个字段，中间用 | 分割.\r\n形如: psn_type|11|在职 ");
}

// Stores one typed entry, replacing any with the same type and value. "psn_type|11|在职" becomes
// type PSN_TYPE, value 11, label 在职.
bool TYiBaoMuLuXiaZai::LuRuDanGeZiDian(const TmyUserSecurityData &usd, const QString &input)
{
    TMyDataModule &dm = *MyDataModule();
    if (dm.RefuseWithoutRight(usd, Right::InsuranceCatalogueDownload)) {
        TzqkFunPack::MessageBox_Error(dm.LastErrorText());
        return false;
    }
    const QString text = input.trimmed();
    const QStringList parts = text.split(u'|');
    // Exactly two bars are needed. Type and value must not be blank, since they form the key of
    // the delete below; the label may be.
    if (parts.size() != 3 || parts[0].trimmed().isEmpty() || parts[1].trimmed().isEmpty()) {
        TzqkFunPack::MessageBox_Error(LuRuGeShiCuoWuWenBen());
        return false;
    }
    const bool ok = dm.RunOperation([&] {
        dm.RequireRight(usd, Right::InsuranceCatalogueDownload);
        const QString type = parts[0].trimmed().toUpper();
        const QString value = parts[1].trimmed();
        // Counted before the delete, so a replaced entry is included: with 40 rows in the table
        // the new one gets sort and version 41.
        const int n = dm.Query(QStringLiteral("SELECT COUNT(*) FROM G_BA01_B1901")).value(0, 0).toInt();
        dm.Execute(QStringLiteral("DELETE FROM G_BA01_B1901 WHERE F_TYPE = :F_TYPE AND F_VALUE = :F_VALUE"),
                   {{QStringLiteral("F_TYPE"), type}, {QStringLiteral("F_VALUE"), value}});
        _Rec_1901Out_listitem e;
        e.f_type = type;
        e.f_value = value;
        e.f_label = parts[2].trimmed();
        e.f_parent_value = QStringLiteral("1");
        e.f_sort = n + 1;
        e.f_vali_flag = QStringLiteral("1");
        e.f_create_user = usd.UserName;
        e.f_create_date = dm.DBExecProc_GetDBServerDateTime().date();
        e.f_version = n + 1;
        insertEntry(dm, e);
    });
    TzqkFunPack::MessageBox_Information(ok ? QStringLiteral("导入单个  ") + text + QStringLiteral("  字典成功")
                                           : QStringLiteral("导入单个  ") + text
                                                 + QStringLiteral("  字典失败,请检查输入是否符合规则!"));
    return ok;
}

// An empty choice stays empty so the caller can see it. "dict.txt" is kept, while "dict.csv"
// becomes "dict.csv.TXT".
QString TYiBaoMuLuXiaZai::DaoChuWenJianMing(const QString &chosen)
{
    const QString name = chosen.trimmed();
    if (name.isEmpty() || name.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive))
        return name;
    return name + QStringLiteral(".TXT");
}

// Builds the text in memory and writes it through QSaveFile, which replaces the target only on
// commit. A failed write therefore leaves an earlier file of that name as it was.
bool TYiBaoMuLuXiaZai::DaoChuZiDian(const QString &path, const QList<QStringList> &rows, QString &errormsg)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        errormsg = f.errorString();
        return false;
    }
    // The byte-order mark lets text editors recognise the encoding of the Chinese labels.
    QByteArray out("\xEF\xBB\xBF");
    for (const QStringList &row : rows) {
        QStringList fields;
        for (const QString &v : row)
            fields << QString(v.trimmed()).replace(u'|', QChar(0xFF5C));
        out += fields.join(u'|').toUtf8() + "\r\n";
    }
    // commit() has to succeed as well: until then nothing has appeared under the chosen name.
    if (f.write(out) != out.size() || !f.commit()) {
        errormsg = f.errorString();
        return false;
    }
    return true;
}
