#pragma once
// The business data module: owns the one connection to the clinic database for the run, the
// server-side helpers (sequences, one-value lookups, server time), the blob helpers, the
// pinyin cache, and every business write of the clinic. Its operations follow one pattern:
// one transaction holding every database call of the operation (key draws included), guarded
// statements, commit and success, or rollback and the failure value with the reason in
// LastErrorText(). A database error never leaves an operation as an exception.

#include "core/TValue.h"
#include "core/UmyUserSecurityData.h"
#include "data/URetryPolicy.h"
#include "data/UMainDataModule_Instance.h"
#include "data/fb/FbConnection.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <functional>
#include <initializer_list>
#include <memory>
#include <stdexcept>

class TIniCfgDataModule;
class TzqkParam;
class QWidget;

// Record types of the business writes, one header per family of operations: declared here, so
// that a change of one family's records rebuilds only that family's users; a caller includes
// the family's records header.
// @@records-begin (each family adds its declarations here)
// data/UMainDataModule_Records_Stock.h
struct _TWuPinChuKuTempRec;
using TWuPinChuKuDict = QMap<qint64, _TWuPinChuKuTempRec>;
struct _PinMuRuKuMingXiRec;
struct _PinMuShouJiaTiaoZhengRec;
struct _YaoPinYangHuMingXiRec;
struct _ZhuiSuMaRuKuMingXiRec;
struct _ZhuiSuMaChuKuMingXiRec;
// data/UMainDataModule_Records_Templates.h
struct _BiaoGeDaoChuGeShiRec;
using _BiaoGeDaoChuGeShiList = QList<_BiaoGeDaoChuGeShiRec>;
// data/UMainDataModule_Records_Clinical.h
struct _TGuaHaoDanDengJiRec;
struct _MenZhenRiZhiRec;
struct _MenZhenRiZhiMuBanRec;
struct _YiZhuMingXiRec;
using TYiZhuMingXiList = QList<_YiZhuMingXiRec>;
// data/UMainDataModule_Records_Registers.h
struct _XiaoDuMieJunRec;
struct _YiLiaoYongPinHuiSunDengJiRec;
struct _YiXueWenShuRec;
struct _ChangDiWenDuShiDuJianCe;
// data/UMainDataModule_Records_Catalogue.h
struct _T3MLRec;
struct _T3MLTiaoMaRec;
struct _TGongHuoShangRec;
// data/UMainDataModule_Records_WoDeCaiDan.h
struct _WoDeCaiDanRec;
// data/UMainDataModule_Records_Charging.h
struct _TShouFeiDanJuTempRec;
struct _TShouFeiDanJuMingXiTempRec;
using TShouFeiDanJuMingXiList = QList<_TShouFeiDanJuMingXiTempRec>;
// data/UMainDataModule_Records_Charts.h
struct _ShuJuKeShiHua;
using TShuJuKeShiHuaList = QList<_ShuJuKeShiHua>;
// data/UMainDataModule_Records_GongWeiBaoGao.h
struct _GongWeiBaoGaoRec;
#include "data/UMainDataModule_Launchers.h"
// @@records-end

// Raised inside an operation when a guarded statement did not change the rows it must; the
// operation turns it into its failure value.
class OperationError : public std::runtime_error {
public:
    explicit OperationError(const QString &text) : std::runtime_error(text.toStdString()), m_text(text) {}
    QString text() const { return m_text; }

private:
    QString m_text;
};

class TMyDataModule : public QObject {
    Q_OBJECT
public:
    enum class ConnectMode { Embedded, Network };

    explicit TMyDataModule(QObject *parent = nullptr);
    ~TMyDataModule() override;

    // The installation's mode: network when a database server is set in the local settings
    // (setting 200), embedded otherwise.
    static ConnectMode installationMode(TIniCfgDataModule &ini);
    // What the connection is opened with, from the local settings (200-206 in network mode;
    // the program folder's RIVU_DATA.FDB as sysdba in embedded mode).
    static fb::ConnectParams connectionParams(TIniCfgDataModule &ini, const QString &programFolder);

    // Opens the connection; throws fb::Error with the database's message on failure.
    void Connect(const fb::ConnectParams &params);
    void Disconnect();
signals:
    // A connection lost to a server that went away was opened again.
    void Reconnected();
    // A registration ticket was booked, accepted, refunded or given back on this workstation
    // (sent after the change is in the database).
    void GuaHaoDanChanged();
    // A charge bill was saved or revoked on this workstation (sent after the change is in the
    // database): the main window counts the bills in arrears again.
    void ShouFeiDanChanged();

public:
    bool IsConnected() const { return m_connection.isOpen(); }
    ConnectMode mode() const { return m_mode; }
    fb::Connection &FDConnection_MainFireBird() { return m_connection; }

    // Next value of a database sequence (name upper-cased). Throws std::runtime_error with
    // the text the callers show when the sequence does not exist or the call fails. Inside an
    // operation it runs in the operation's transaction (values taken are never given back).
    qint64 DBExecProc_GetSequenceValue(const QString &genname);
    // A block of `count` consecutive values of a sequence taken in one call: returns the first
    // (the block is first .. first + count - 1). Fails like DBExecProc_GetSequenceValue, and
    // for a count below 1.
    qint64 DBExecProc_ReserveSequenceValues(const QString &genname, int count);
    // First value of the first row of a SELECT, as the given type ("INTEGER", "DECIMAL",
    // "VARCHAR", "TIMESTAMP", "BOOLEAN", any case). Values reach the statement only as
    // parameters. No row, NULL or an unknown type give the empty value. Throws on failure.
    TValue DBExecProc_LookupSingleton(const QString &sqlstr, const QString &dbfieldtypestr,
                                      const fb::Params &params = {});
    // The database server's clock; throws on failure.
    QDateTime DBExecProc_GetDBServerDateTime();
    // Adds the missing per-operator rights rows; throws on failure.
    void DBExecProc_UpdateUserRights();

    // Runs one INSERT, UPDATE or DELETE in its own transaction level and returns the rows it
    // changed; throws on failure (the caller's own handler rolls back).
    qint64 APPExeDelUpdSQLWithouParam(const QString &sqlstr, const fb::Params &params = {});
    // Reads one blob column of exactly one row; false (and `ms` untouched) on no row, several
    // rows, NULL or any error.
    bool BLOB_DuShuJu(const QString &sqlstr, QByteArray &ms, const fb::Params &params = {});
    // Sets one blob parameter :BLOB of an UPDATE (NULL when `ts` is null or empty); false on
    // error, after rolling back.
    bool BLOB_GengXinShuJu(const QString &sqlstr, const QByteArray *ts, const fb::Params &params = {});

    // Text with every Chinese character replaced by its pinyin from the pinyin table.
    QString GetHanZiPinYin_ByDBLookup(const QString &hanzi);

    // The write pattern: runs `body` in a transaction (a savepoint when one is open), commits
    // and returns true, or rolls back, fills `error` and returns false. As the outermost
    // operation it is run again from the start, from a rolled-back transaction, as `policy`
    // says for an attempt that failed on another workstation's rows (then `body` must be safe to
    // repeat, and `error` tells the last attempt); nested, the caller's policy decides.
    bool RunOperation(const std::function<void()> &body, QString *error = nullptr);
    bool RunOperation(const RetryPolicy &policy, const std::function<void()> &body, QString *error = nullptr);
    // Why the latest operation failed, as a person is shown it: what happened and what to do
    // next, with the database's own message as detail (or the operation's refusal text). An
    // operation that starts clears it, one that succeeds leaves it empty; a nested failure the
    // operation survives is not kept. A refusal on the arguments alone (before any database
    // work) leaves it as it was.
    QString LastErrorText() const { return m_lastErrorText; }
    // Whether that reason is the database's (rather than the operation's own refusal).
    bool LastFailureFromDatabase() const { return m_lastDbError != nullptr; }
    // The message of a window whose save failed: "操作失败!" and, when known, the reason.
    QString FailureMessage() const;
    // The text a person is shown for any error that reached a window.
    static QString UserErrorText(const std::exception &e);
    // Inside an operation: a guarded statement must have changed `expected` rows.
    static void ExpectRows(qint64 actual, qint64 expected, const QString &text = QStringLiteral("Error Message"));
    static void ExpectAtLeastOneRow(qint64 actual, const QString &text = QStringLiteral("Error Message"));
    // Inside an operation: every workstation reaches the database as the same user, so the
    // operation itself refuses an operator without `right` (OperationError with the
    // NoPermitWarning text), unless an enclosing operation lent it (RightsLent). With rights
    // control off everyone has every right, as HasRight says.
    void RequireRight(const TmyUserSecurityData &usd, int right) const;
    // The same check for the first statement of an operation that is not yet inside its
    // transaction: true (and LastErrorText() the NoPermitWarning text) when it must refuse.
    bool RefuseWithoutRight(const TmyUserSecurityData &usd, int right);
    // Whether the operator holds `right` here (granted, or lent by an enclosing operation).
    bool HoldsRight(const TmyUserSecurityData &usd, int right) const;
    // While it lives, the operations called inside an operation that checked its own right do
    // not ask the operator for theirs: a stock taking books its gain as a receipt, a receipt
    // books its sale-price change.
    class RightsLent {
    public:
        RightsLent(TMyDataModule &dm, std::initializer_list<int> rights);
        ~RightsLent();
        RightsLent(const RightsLent &) = delete;
        RightsLent &operator=(const RightsLent &) = delete;

    private:
        TMyDataModule &m_dm;
        int m_count;
    };

    // The shared statements: prepared once per text and reused for the run.
    fb::Statement &Command(const QString &sql);
    fb::DataSet Query(const QString &sql, const fb::Params &params = {});
    qint64 Execute(const QString &sql, const fb::Params &params = {});

    // ---- Windows the data module opens for other windows.
    // The chart window lives above this library (charts are a tool of the program), so the
    // data module only forwards to the launcher the program installs at start-up
    // (RegisterAllModuleWindows in app/); that launcher creates the window with the main
    // window as parent and shows it modeless. The window copies the lists: the caller keeps
    // and may free its own. `shuju2` may be null (one series). Nothing opens while no
    // launcher is installed.
    using TShuJuKeShiHuaLauncher =
        std::function<void(const TmyUserSecurityData *usd, const QString &strLeiXing, const QString &strTitle,
                           const QString &strMemo, const TShuJuKeShiHuaList &shuju1, const TShuJuKeShiHuaList *shuju2)>;
    static void SetShuJuKeShiHuaLauncher(TShuJuKeShiHuaLauncher launcher);
    static void ShowShuJuKeShiHuaFrm(const TmyUserSecurityData *usd, const QString &strLeiXing, const QString &strTitle,
                                     const QString &strMemo, const TShuJuKeShiHuaList &shuju1,
                                     const TShuJuKeShiHuaList *shuju2 = nullptr);

    // The pickers and small dialogs any window runs with one call. Each creates its dialog,
    // runs it modally, frees it and returns the modal result (1 = OK; 0 when its dialog is not
    // installed). "Copy" launchers run the dialog on a private block holding the caller's
    // val1..val8 and copy all eight back afterwards, whatever the result; the others work on
    // the caller's block. The owner is the given one, none (the application), or the active
    // window, as each one's comment says.
    static TDialogLaunchers &DialogLaunchers();
    static int Show3MXXListBox(QWidget *Owner, const TmyUserSecurityData *usd, TzqkParam &ps);      // Owner, copy
    static int ShowCaoZuoYuanXuanZeFrm(const TmyUserSecurityData *usd, TzqkParam &ps);             // application, copy
    static int ShowKeShiXuanZeFrm(const TmyUserSecurityData *usd, TzqkParam &ps);                  // application, copy
    static int ShowCaseListBox(QWidget *Owner, const TmyUserSecurityData *usd, TzqkParam &ps);     // Owner, copy
    static int ShowGongHuoShangXuanZeFrm(const TmyUserSecurityData *usd, TzqkParam &ps);           // active, direct
    static int ShowICDBianMaXuanZeFrm(const TmyUserSecurityData *usd, TzqkParam &ps);              // active, direct
    static int ShowMenZhenRiZhiMuBanXuanZeFrm(const TmyUserSecurityData *usd, bool shifouzhongyi,
                                              TzqkParam &ps);                                      // active, direct
    static int ShowMenZhenRiZhiXuanZeFrm(const TmyUserSecurityData *usd, TzqkParam &ps);           // active, direct
    static int ShowYanFangXuanZeFrm(const TmyUserSecurityData *usd, TzqkParam &ps);                // active, direct
    static int ShowYiZhuXuanZeFrm(const TmyUserSecurityData *usd, qint64 bingrensn, TzqkParam &ps,
                                  bool bZhiXianShiWeiShouFei);                                     // active, direct
    static int ShowZhengDanYiZhuXuanZeFrm(const TmyUserSecurityData *usd, TzqkParam &ps);          // active, direct
    // With bShiYongShouXuan and exactly one released, enabled, preferred template of the
    // category, that one is taken without a dialog (ms = the template, param.val1 = its trimmed
    // printer, result 1); otherwise the chooser runs (active window, direct).
    int ShowDaYinMuBanXuanZeFrm(const TmyUserSecurityData *usd, const QString &fenlei, QByteArray &ms,
                                bool bShiYongShouXuan, TzqkParam &param);
    static int ShowTuPianChaKanFrm(const TmyUserSecurityData *usd, const QImage &tupian, const QString &miaosu,
                                   qint64 bingrensn);                                              // active
    static int ShowBingLiNeiRongYuSheFrm(QWidget *Owner, const TmyUserSecurityData *usd, const QString &kemu);

    // ---- Business operations, one block per family; each family is implemented in its own
    // UMainDataModule_<Family>.cpp. ----

    // @@rules-rights-begin (business rules row, rights catalogue)
    // Reads (bRead) or writes the business rules: the first row of G_AC01 and five local
    // settings. Errors reach the caller as exceptions. Writing needs right 10060 of `usd`
    // (refused with its NoPermitWarning text, nothing written); reading needs none.
    void DuXieGuiZeCanShuPeiZhi(const TmyUserSecurityData &usd, bool bRead,
                                TmyUserSecurityData::_TXiTongGuiZeCanShuRecord &_rec);
    // Replaces the rights catalogue table with the program's catalogue; failures leave the
    // old catalogue and are not reported.
    void UpdateSystemRights();
    // Grants or withdraws one right of an operator; guarded on the value shown, so a change made
    // meanwhile by another workstation makes it fail (false) and change nothing. Only an
    // operator who may manage rights (right 10020) changes them; anyone else is refused.
    bool QuanXian_BianGeng(const TmyUserSecurityData &usd, qint64 usersn, int quanxiansn, bool shifoushouquan);
    // @@rules-rights-end

    // @@operators-begin (operators and departments)
    // Fills the operator's identity, department, pictures and stored password into `usd`;
    // false when there is no such operator. Database errors reach the caller.
    bool CaoZuoYuan_TiQuXinXi(qint64 usersn, TmyUserSecurityData &usd);
    // Operators and departments are kept under rights 10020 and 10030 of `usd`; a refused
    // operator changes nothing and LastErrorText() holds the NoPermitWarning text.
    // New operator; the new USERSN or -1.
    qint64 CaoZuoYuan_ZengJia(const TmyUserSecurityData &usd, const TValue &xm, const TValue &xb,
                              const TValue &mima_miwen, const TValue &bumenbianhao, const TValue &dianhua,
                              const TValue &shenfenzheng, const TValue &shifoujinyong, const TValue &hushijiaose,
                              const TValue &yishengjiaose, const TValue &caozuoyuanjiaose, const TValue &yaofangjiaose,
                              const TValue &shoufeijiaose, const TValue &jianchajiaose, const TValue &jianyanjiaose,
                              const TValue &houqinjiaose, const TValue &touxiang, const TValue &zhiwu,
                              const TValue &zhicheng, const TValue &zhenduanshi, const TValue &guahaofeisn,
                              const TValue &guahaodanqianzhui, const TValue &qianmingtupian);
    // Changes the given (non-empty) values of an operator; false when nothing was changed. An
    // operator changing only his own password needs no right.
    bool CaoZuoYuan_XiuGai(const TmyUserSecurityData &usd, qint64 usersn, const TValue &xm, const TValue &xb,
                           const TValue &mima_miwen, const TValue &bumenbianhao, const TValue &dianhua,
                           const TValue &shenfenzheng, const TValue &shifoujinyong, const TValue &hushijiaose,
                           const TValue &yishengjiaose, const TValue &caozuoyuanjiaose, const TValue &yaofangjiaose,
                           const TValue &shoufeijiaose, const TValue &jianchajiaose, const TValue &jianyanjiaose,
                           const TValue &houqinjiaose, const TValue &touxiang, const TValue &zhiwu,
                           const TValue &zhicheng, const TValue &zhenduanshi, const TValue &guahaofeisn,
                           const TValue &guahaodanqianzhui, const TValue &qianmingtupian);
    // New department; the new DEPTSN or -1 (also for a name that is taken).
    qint64 KeShiBuMen_ZengJia(const TmyUserSecurityData &usd, const QString &mc, const QString &fenlei,
                              bool shifoujinyong, const QString &guahaodanqianzhui);
    // Changes the given values of a department; false when no department was changed.
    bool KeShiBuMen_XiuGai(const TmyUserSecurityData &usd, qint64 deptsn, const TValue &mc, const TValue &fenlei,
                           const TValue &shifoujinyong, const TValue &guahaodanqianzhui);
    // @@operators-end

    // @@catalogue-begin (catalogue writes)
    // Sub-categories, items and barcodes need right 10010 of `usd`, special prices 10632.
    // Sub-categories: the new LBSN or -1.
    qint64 SanDaMuluXiaoLeiBie_ZengJia(const TmyUserSecurityData &usd, const QString &mc, bool shifouxitongguanli);
    bool SanDaMuluXiaoLeiBie_XiuGai(const TmyUserSecurityData &usd, qint64 lbsn, const QString &mc,
                                    bool shifouxitongguanli);
    // Inserts the item when its MLSN is new, else changes every field but the key.
    bool SanDaMulu_JiChuXinXiZengJiaHuoXiuGai(const TmyUserSecurityData &usd, const _T3MLRec &_rec);
    // True only when the item was deleted: never a system item nor one any document, preset,
    // barcode or insurance match still names.
    bool SanDaMulu_JiChuXinXiShanChu(const TmyUserSecurityData &usd, qint64 mlsn);
    // False for a barcode shorter than 2 characters, a per-scan quantity below 1, an unknown
    // item or a failed write.
    bool SanDaMulu_TiaoXingMaZengJiaHuoXiuGai(const TmyUserSecurityData &usd, qint64 mlsn, int dancishuliang,
                                              const QString &tiaoxingma);
    bool SanDaMulu_TiaoXingMaShanChu(const TmyUserSecurityData &usd, qint64 mlsn);
    // The catalogue window's save: the item row and its barcode change in one transaction, so a
    // failed barcode write leaves the item as it was. `duQuShiJian` is the item's
    // R_LASTMODIFYTIME when the window read it (invalid for a new item): a row changed since at
    // another workstation, or a system-managed one, is refused with the reason in
    // LastErrorText(). A barcode shorter than 2 characters is not stored (the item is).
    bool SanDaMulu_PinMuCunPan(const TmyUserSecurityData &usd, const _T3MLRec &_rec, const QDateTime &duQuShiJian,
                               const _T3MLTiaoMaRec &tiaoma);
    bool SanDaMulu_YiBaoFuMaXinXiDengJi(const TmyUserSecurityData &usd, qint64 mlsn, const QString &guojia_bm,
                                        const QString &shengji_bm, const QString &yibao_list_type_value, const QString &yibao_list_type_label,
                                        const QString &jiwei_bm, const QString &beizhuxinxi);
    bool SanDaMulu_YiBaoFuMaXinXiCeXiao(const TmyUserSecurityData &usd, qint64 mlsn);
    // A special price is above 0; 0 or less is refused like a start after the end.
    bool SanDaMulu_TeJiaZengJia(const TmyUserSecurityData &usd, qint64 MINGXIJILUSN, qint64 mlsn,
                                const QDateTime &kaishishijian, const QDateTime &jiezhishijian, const Decimal &yuanjia, const Decimal &tejia,
                                const QString &beizhuxinxi);
    // Suppliers. A new one by its name (unique, trimmed): the new id, or -1 with the reason in
    // LastErrorText() (no name, a name already taken, also by a workstation adding it at the
    // same moment).
    qint64 GongHuoShang_ZengJia(const TmyUserSecurityData &usd, const QString &mingcheng, const QString &jsm);
    // Changes every field but the name, guarded on the R_LASTMODIFYTIME the window read; a
    // system-managed supplier or one changed meanwhile is refused.
    bool GongHuoShang_XiuGai(const TmyUserSecurityData &usd, const _TGongHuoShangRec &rec, const QDateTime &duQuShiJian);
    // MINGXIJILUSN > 0 stops that special price (right 10632); <= 0 moves every expired one to
    // the history (no right: it changes no price in force).
    bool SanDaMulu_TeJiaTingZhi(const TmyUserSecurityData &usd, qint64 MINGXIJILUSN);
    // The special price in force at the server's time, or -1 (also when it cannot be read).
    Decimal SanDaMulu_TeJiaHuoQuJinE(qint64 mlsn);
    // Regenerates search codes with `pinyinCode` (the helper pack's pinyin initials); each
    // row commits by itself, an error stops the run and raises.
    void PiLiangDaoRu_ShengChengJianSuoMa(const TmyUserSecurityData &usd, bool bRenYuanXinXi, bool bMuLuXinXi,
                                          bool bHuLueYiYou,
                                          const std::function<QString(const QString &)> &pinyinCode);
    // @@catalogue-end

    // @@patients-begin (patient master file, members, attachments, health data, families)
    // Patients: the new AAC001 or -1 (name and sex required).
    // `right` is the right of the window the record is made or changed from (the desk's
    // registration, the workbench's acceptance).
    qint64 RenYuan_ZengJiaDangAn(const TPatientData &pd, const TmyUserSecurityData &pusd, int right);
    // Changes the given fields; False for an empty or unknown aac001 or a failed write.
    bool RenYuan_XiuGaiDangAn(const TPatientData &pd, const TmyUserSecurityData &pusd, int right);
    // The empty record (aac001 empty) when there is no such patient; a database error raises.
    TPatientData RenYuan_DuQuDangAn(qint64 aac001, const TmyUserSecurityData &pusd);
    // Seals (bIfLock) or unseals a patient's file; needs right 11000.
    bool RenYuan_FengCunHuoJieFengCunDangAn(qint64 aac001, bool bIfLock, const TmyUserSecurityData &pusd);
    bool RenYuan_TouXiangDuQu(const TmyUserSecurityData &usd, qint64 aac001, QByteArray &ms);
    // A null or empty picture clears the portrait.
    bool RenYuan_TouXiangXiuGai(const TmyUserSecurityData &usd, qint64 aac001, const QByteArray *ts);
    // Membership: "(非会员)" and 100 percent for a patient without an active membership.
    void HuiYuan_HuoQuGeRenXinXi(qint64 aac001, QString &huiyuanleixingmingcheng, QString &huiyuanleixinghao,
                                 Decimal &shoufeibili);
    bool HuiYuan_XinDengJiHuoDaKai(const TmyUserSecurityData &usd, qint64 aac001, const QString &huiyuanleixinghao,
                                   const QString &beizhuxinxi);
    bool HuiYuan_XiuGaiXinXi(const TmyUserSecurityData &usd, qint64 aac001, const TValue &huiyuanleixinghao, const TValue &beizhuxinxi);
    bool HuiYuan_GuanBi(const TmyUserSecurityData &usd, qint64 aac001);
    // Joins the caller's transaction when one is open (the charge-bill write).
    bool HuiYuan_ShuaXinJiFen(qint64 aac001);
    // Changes a membership type: only the values given (an empty value keeps the stored one).
    // A blank display name and a price ratio outside 0.01 to 500 percent are refused.
    // Needs right 10060 of `usd` (the membership types are part of the business rules).
    bool HuiYuanGuiZe_XiuGai(const TmyUserSecurityData &usd, const QString &huiyuanleixinghao,
                             const TValue &shifoushiyong, const TValue &xianshimingcheng,
                             const TValue &shoufeibili);
    static bool HuiYuanShouFeiBiLi_HeFa(const Decimal &bili);
    // Attachments, health measurements, families.
    qint64 FuJianTuPian_ZengJia(const TmyUserSecurityData &usd, qint64 aac001, const QByteArray &neirong, const QString &guanlianleixing,
                                const QString &yuanshiwenjianming, const QString &zhaiyaoxinxi);
    // Only the importer (usd.UserSN) may correct the summary; anyone else is refused.
    bool FuJianTuPian_XiuGai(const TmyUserSecurityData &usd, qint64 liushuisn, const QString &zhaiyaoxinxi);
    // Deleting one's own attachment needs right 10950, someone else's 10960.
    bool FuJianTuPian_ShanChu(const TmyUserSecurityData &usd, qint64 liushuisn);
    bool JianKangJianCe_ZengJia(const TmyUserSecurityData &usd, qint64 MINGXIJILUSN, qint64 BINGRENSN, const QString &JIANCEXIANGMU,
                                const QString &JIANCEBEIZHU, const Decimal &JIEGUO1, const Decimal &JIEGUO2,
                                const QDateTime &jianceshijian);
    // True only when exactly one row went. Deleting one's own measurement needs right 10980,
    // someone else's 10990.
    bool JianKangJianCe_ShanChu(const TmyUserSecurityData &usd, qint64 MINGXIJILUSN);
    // A new family; with a patient (chengyuansn > 0) he becomes its first member in the same
    // write, so a failed join leaves no empty family behind. A number any family already
    // carries (members or not) is refused.
    qint64 JiaTingDangAn_ChuangJian(const TmyUserSecurityData &usd, const QString &jiatingbianhao,
                                    qint64 chengyuansn = -1);
    bool JiaTingDangAn_XiuGaiChengYuan(const TmyUserSecurityData &usd, bool bShiFouZengJia, qint64 jiatingsn, qint64 chengyuansn);
    // @@patients-end

    // @@templates-begin (print-template rows, export layouts, backlog items, personal notes)
    // Print templates. `usd` is the signed-in operator; every write needs right 10040. Only rows
    // with KAIFABAO = 1 are read or changed; a template made preferred clears the flag on the
    // others of its category.
    qint64 DaYinMuBan_ZengJia(const TmyUserSecurityData &usd, const QString &mingcheng, const QString &fenlei,
                              const QString &dayinji, const QByteArray &neirong, bool shifoushouxuan,
                              bool shifouneizhi);
    bool DaYinMuBan_XiuGai(const TmyUserSecurityData &usd, qint64 liushuisn, const QString &mingcheng,
                           const QString &fenlei, const QString &dayinji, bool shifoushouxuan, bool shifouneizhi,
                           bool islocked);
    // Built-in templates are deleted only with `shanchuneizhi`.
    bool DaYinMuBan_ShanChu(const TmyUserSecurityData &usd, qint64 liushuisn, bool shanchuneizhi);

    // Grid-export layouts: saving under an existing name of the same operator, window and grid
    // replaces that layout. Layout number or -1.
    qint64 BiaoGeDaoChuGeShi_BaoCun(const TmyUserSecurityData &usd, const QString &geshimingcheng,
                                    const QString &rongqileixingmingcheng, const QString &biaogemingcheng,
                                    const _BiaoGeDaoChuGeShiList &liebiao);
    // Deletes one of the operator's own layouts; false for another operator's.
    bool BiaoGeDaoChuGeShi_ShanChu(const TmyUserSecurityData &usd, qint64 danjuhao);

    // Backlog items: push, withdraw (archived as deleted) and handle (archived as handled).
    // Withdraw and handle nest as a savepoint inside the caller's transaction.
    bool DaiBan_TuiSong(qint64 gldjh, qint64 sendersn, qint64 acceptersn, const QString &lx,
                        const QString &zhaiyao, const QString &mingxi);
    bool DaiBan_CheXiao(qint64 djh, const TmyUserSecurityData &usd);
    bool DaiBan_XiangYingChuLi(qint64 djh, const TmyUserSecurityData &usd);

    // Personal notes of the operator; change and delete do not check the owner or the row.
    qint64 GeRenBiJi_ZengJia(const TmyUserSecurityData &usd, const QString &zhaiyao, const QString &neirong);
    bool GeRenBiJi_XiuGai(const TmyUserSecurityData &usd, qint64 liushuisn, const QString &zhaiyao,
                          const QString &neirong);
    bool GeRenBiJi_ShanChu(const TmyUserSecurityData &usd, qint64 liushuisn);
    // The audit line of a statement the back-office console runs that changes data or structure:
    // the operator, the server time, the kind and the statement. Written and committed before
    // the statement runs; false (with the reason in LastErrorText) when it cannot be written
    // or the operator no longer holds the console's right, and the statement must then not run.
    bool HouTai_ShenJiJiLu(const TmyUserSecurityData &usd, const QString &leixing, const QString &yuju);
    // @@templates-end

    // @@tickets-begin (registration tickets)
    // Books ticket `danjuhao` (drawn by the caller from SEQ_G_GUAHAO_A1_DANJUHAO) and gives it
    // the next queue number of its priority, department, day and doctor, from the counter in
    // the queue's row of G_GUAHAO_PAIXU raised under that row's lock: desks booking into the
    // same queue at once never share a number, and refunded, accepted or moved tickets keep
    // theirs without changing the next one.
    bool GuaHaoDan_DengJi(qint64 danjuhao, const TmyUserSecurityData &usd, const _TGuaHaoDanDengJiRec &ghRec);
    // Accepts an open ticket under right 10830: a ticket booked for a doctor only by him, a
    // department ticket by a user of the department, one that names neither by anyone. The
    // accepting user is recorded as the accepting doctor.
    bool GuaHaoDan_QueRenJieZhen(qint64 danjuhao, const TmyUserSecurityData &usd);
    // Moves an accepted or refunded ticket back to the open tickets with its queue number and
    // records who did it. Needs right 10820 (the ticket desk), or 10830 for a ticket the
    // operator accepted himself (the workbench).
    bool GuaHaoDan_CheXiaoJieZhen(qint64 danjuhao, const TmyUserSecurityData &usd);
    // Refunds an open ticket (no money moves here); `bzxx` is stored as given. Needs right 10820.
    bool GuaHaoDan_TuiHaoTuiFei(qint64 danjuhao, const TmyUserSecurityData &usd, const QString &bzxx);
    // Counts one print of an open or closed ticket; false for an unknown ticket.
    // `right` is that of the window that prints (the desk's registration, the ticket desk's).
    bool GuaHaoDan_ZengJiaDaYinCiShu(qint64 danjuhao, const TmyUserSecurityData &usd, int right);
    // @@tickets-end

    // @@logs-begin (outpatient logs and log templates)
    // Inserts a new log or overwrites an unsigned one. False when the number was deleted
    // before (archived), when the log is signed, or when it changed meanwhile. Overwriting keeps
    // the writer and records the user as XIUGAIZHESN; another writer's log needs right 10890.
    bool MenZhenRiZhi_ZengJiaHuoFuGai(const TmyUserSecurityData &usd, const _MenZhenRiZhiRec &menzhenrizhishuju);
    // Signs an unsigned log (true) or removes the signature (false); a signature is removable
    // while MyContainDays(signing time, now) does not exceed the user's GLO_TS_CHEXIAOMENZHENRIZHISHENQIAN.
    bool MenZhenRiZhi_ShenQian(const TmyUserSecurityData &usd, qint64 MENZHENJILUSN, bool shifoushenqian);
    // Clones a log as a new unsigned return visit of the user: the new number, or -1.
    qint64 MenZhenRiZhi_KeLong(const TmyUserSecurityData &usd, qint64 MENZHENJILUSN);
    // Archives and deletes an unsigned log and withdraws its backlog item. One's own log needs
    // right 10880, another writer's 10890.
    bool MenZhenRiZhi_ShanChu(const TmyUserSecurityData &usd, qint64 MENZHENJILUSN,
                              const QString &shanchubeizhuxinxi);
    // Pushes the user's own unsigned log to the backlog.
    bool MenZhenRiZhi_SheZhiDaiBanZhuangTai(const TmyUserSecurityData &usd, qint64 MENZHENJILUSN);
    bool MenZhenRiZhiMuBan_ZengJia(const TmyUserSecurityData &usd, const _MenZhenRiZhiMuBanRec &menzhenrizhimuban);
    // Only the owner's templates change or go.
    bool MenZhenRiZhiMuBan_XiuGai(const TmyUserSecurityData &usd, const _MenZhenRiZhiMuBanRec &menzhenrizhimuban);
    bool MenZhenRiZhiMuBan_ShanChu(const TmyUserSecurityData &usd, qint64 liushuisn);
    // @@logs-end

    // @@presets-begin (the users' record-content presets, G_GERENDINGZHI_A1)
    // A new private preset of subject `dingzhikemu` with the placeholder text
    // "输入内容供以后快捷选择使用": its number, or -1.
    qint64 BingLiNeiRongYuShe_ZengJia(const TmyUserSecurityData &usd, const QString &dingzhikemu);
    // Rewrites the shared flag, the categories and the text of one of the user's own presets;
    // false for another user's preset or one deleted meanwhile.
    bool BingLiNeiRongYuShe_XiuGai(const TmyUserSecurityData &usd, qint64 liushuisn, bool gongxiang,
                                   const QString &dalei, const QString &zhonglei, const QString &xiaolei,
                                   const QString &neirong);
    // Deletes one of the user's own presets; false for another user's.
    bool BingLiNeiRongYuShe_ShanChu(const TmyUserSecurityData &usd, qint64 liushuisn);
    // @@presets-end

    // @@followups-begin (follow-up appointments)
    // Books a follow-up: the new number (SEQ_KB02), or -1.
    qint64 MenZhenSuiFang_YuYueDengJi(const TmyUserSecurityData &usd, qint64 bingrensn, qint64 usersn_k1,
                                      const QDate &yuyueriqi, const QString &suifangfangshi_k1,
                                      const QString &suifangyuanyin, const QString &yuyuebeizhu);
    // The three below fail when the follow-up is not (or no longer) where they expect it.
    bool MenZhenSuiFang_YuYueShanChu(const TmyUserSecurityData &usd, qint64 jiluhao);
    bool MenZhenSuiFang_YuYueZhiXing(const TmyUserSecurityData &usd, qint64 jiluhao, qint64 suifangzhesn,
                                     qint64 usersn_k2, const QDate &suifangriqi, const QString &suifangjieguo,
                                     const QString &suifangfangshi_k2);
    bool MenZhenSuiFang_YuYueCheXiaoZhiXing(const TmyUserSecurityData &usd, qint64 jiluhao);
    // @@followups-end

    // @@orders-begin (orders and prescriptions, recipes, common orders, favourite orders)
    // Inserts or overwrites a whole order (header and all lines) while it is uncharged; false
    // for an archived number or a charged order.
    bool MenZhenYiZhu_ZengJiaHuoFuGai(const TmyUserSecurityData &usd, qint64 yizhujilusn, qint64 yizhuzhesn,
                                      qint64 bingrensn, const QDateTime &yizhushijian,
                                      const QString &yongyaoyizhu, const QString &linchuangzhenduan,
                                      const QString &icdbianma, const QString &yongyaoleixing, bool SHIFOUDAIBAN,
                                      const TYiZhuMingXiList &shujubiao);
    // Copies an order under a new number (drawn by the caller), lines of withdrawn items left
    // out; `shifouyuanjia` false prices every line at the catalogue's current sale price.
    bool MenZhenYiZhu_KeLong(const TmyUserSecurityData &usd, qint64 old_yizhujilusn, qint64 new_yizhujilusn,
                             qint64 bingrensn, bool shifouyuanjia);
    // Archives and deletes an uncharged order; the writer needs 10920, anyone else 10930.
    // Throws OperationError with the message to show when it cannot.
    bool MenZhenYiZhu_ShanChu(const TmyUserSecurityData &usd, qint64 yizhujilusn, const QString &shanchubeizhuxinxi);
    bool MenZhenYiZhu_SheZhiDaiBanZhuangTai(const TmyUserSecurityData &usd, qint64 yizhujilusn);
    bool MenZhenYiZhu_GengXinJianChaHuaYan_BingShiZhaiYao(const TmyUserSecurityData &usd, qint64 yizhujilusn,
                                                          const QString &bingshizhaiyao);
    // Recomputes the granule dispensing data of the order's herbal part. Runs in the caller's
    // transaction when one is open; errors are swallowed.
    void MenZhenYiZhu_GengXinKeLiPeiYaoXinXi(const TmyUserSecurityData &usd, qint64 yizhujilusn);

    // The order writer's save: the whole order as MenZhenYiZhu_ZengJiaHuoFuGai (a stored order
    // of another doctor is refused), and with
    // `tuisongdaiban` the order is flagged and, unless one is there already, an item is pushed
    // into the doctor's own backlog with `zhaiyao` -- all in one transaction.
    bool MenZhenYiZhu_CunPan(const TmyUserSecurityData &usd, qint64 yizhujilusn, qint64 bingrensn,
                             const QDateTime &yizhushijian, const QString &yongyaoyizhu,
                             const QString &linchuangzhenduan, const QString &icdbianma,
                             const QString &yongyaoleixing, bool tuisongdaiban, const QString &zhaiyao,
                             const TYiZhuMingXiList &shujubiao);
    // Whether the order has been charged (false for an unknown number); throws on failure.
    bool MenZhenYiZhu_YiShouFei(qint64 yizhujilusn);
    // The lines of an order (or, with `zhengdan`, of a favourite whole order) for the order
    // writer, joined to the catalogue (LB_3MDLB, QT_YONGFA1, QT_YONGFA2, TEJIA_DANGQIAN = the
    // item's current special price or 0). `xinmingxihao` draws new line ids, `muluxinxi` takes
    // YPSFJY and YBLB from the catalogue, `dangqianjiage` prices at the current sale price,
    // `baohanxiajia` keeps lines of withdrawn items. Throws on failure.
    fb::DataSet MenZhenYiZhu_DuQuMingXi(bool zhengdan, qint64 sn, bool xinmingxihao, bool muluxinxi,
                                        bool dangqianjiage, bool baohanxiajia);
    // ICDBIANMA, YONGYAOYIZHU, YONGYAOLEIXING, LINCHUANGZHENDUAN, YIZHUSHIJIAN of an order.
    fb::DataSet MenZhenYiZhu_DuQuTouXinXi(qint64 yizhujilusn);
    // The order writer's catalogue snapshot: unlocked items with their sub-category name;
    // `zhixianshiyoukucun` leaves out drugs, herbs and consumables without stock.
    fb::DataSet MenZhenYiZhu_DuQuMuLu(bool zhixianshiyoukucun);
    // The lines of a proven recipe or common order item, joined to its header and to the
    // catalogue, withdrawn items left out, in their order.
    fb::DataSet YanFangChangYongYiZhu_DuQuMingXi(qint64 liushuisn);

    // Proven recipes, common order items and favourite whole orders.
    qint64 YanFangChangYongYiZhu_YanFang_ZengJia(const TmyUserSecurityData &usd, const QString &dalei,
                                                 const QString &zhonglei, const QString &xiaolei, const QString &mc,
                                                 const QString &jsm, const QString &shiyongzhenduan,
                                                 const QString &zhuyishixiang);
    bool YanFangChangYongYiZhu_YanFang_XiuGai(const TmyUserSecurityData &usd, qint64 sn, const TValue &mc,
                                              const TValue &dalei, const TValue &zhonglei, const TValue &xiaolei,
                                              const TValue &yongfa, const TValue &shifougongxiang,
                                              const TValue &bzxx, const TValue &shiyongzhenduan,
                                              const TValue &zhuyishixiang, const TValue &jsm);
    bool YanFangChangYongYiZhu_YanFang_ShanChu(const TmyUserSecurityData &usd, qint64 sn);
    // Adds an herb, replacing the recipe's line of the same item; a withdrawn or unknown item
    // is refused and the recipe stays as it was.
    bool YanFangChangYongYiZhu_YanFang_TianJiaCaoYao(const TmyUserSecurityData &usd, qint64 yanfangsn, qint64 mlsn,
                                                     int yongliang, const QString &paozhi);
    bool YanFangChangYongYiZhu_YanFang_ShanChuCaoYao(const TmyUserSecurityData &usd, qint64 yanfangsn,
                                                     qint64 mingxijilusn);
    // Copies the herbal lines of an order into a recipe: their count (0 = none, nothing
    // changed), or -1.
    qint64 YanFangChangYongYiZhu_YanFang_DaoRuYiZhuCaoYao(const TmyUserSecurityData &usd, qint64 yanfangsn,
                                                          qint64 yizhuliushuisn);
    // A common order item: returns the id of its line, or -1.
    qint64 YanFangChangYongYiZhu_ZengJiaChangYongYiZhu(const TmyUserSecurityData &usd, const QString &yizhumingcheng,
                                                        const QString &dalei, const QString &yizhufenlei,
                                                        const QString &yongfa, const QString &jsm, const QString &mc,
                                                        const QString &gg, const QString &dw, qint64 mlsn, int yl);
    bool YanFangChangYongYiZhu_ShanChuChangYongYiZhu(const TmyUserSecurityData &usd, qint64 sn);
    qint64 YanFangChangYongYiZhu_ZhengDanYiZhu_ZengJia(const TmyUserSecurityData &usd, qint64 yuanyizhujilusn,
                                                        const QString &yizhumingcheng, const QString &dalei,
                                                        const QString &zhonglei, const QString &xiaolei,
                                                        const QString &jsm);
    bool YanFangChangYongYiZhu_ZhengDanYiZhu_XiuGai(const TmyUserSecurityData &usd, qint64 sn, const TValue &mc,
                                                    const TValue &dalei, const TValue &zhonglei,
                                                    const TValue &xiaolei, const TValue &shifougongxiang,
                                                    const TValue &bzxx);
    bool YanFangChangYongYiZhu_ZhengDanYiZhu_ShanChu(const TmyUserSecurityData &usd, qint64 jilusn);
    // @@orders-end

    // @@registers-begin (register writes)
    // An empty list is refused; one failing row rolls back the whole list.
    bool XiaoDuMieJun_ZengJia(const TmyUserSecurityData &usd, const QList<_XiaoDuMieJunRec> &shujubiao);
    bool XiaoDuMieJun_ShanChu(const TmyUserSecurityData &usd, qint64 mingxijilusn);
    bool YiLiaoYongPinHuiSunDengJi_ZengJia(const TmyUserSecurityData &usd,
                                           const QList<_YiLiaoYongPinHuiSunDengJiRec> &shujubiao);
    bool YiLiaoYongPinHuiSunDengJi_ShanChu(const TmyUserSecurityData &usd, qint64 mingxijilusn);
    // The number comes from SEQ_G_YIXUEZHENGMINGWENSHU_SN: the new number, or -1.
    qint64 YiXueWenShu_ZengJia(const TmyUserSecurityData &usd, const _YiXueWenShuRec &wenshushuju);
    bool YiXueWenShu_ShanChu(const TmyUserSecurityData &usd, qint64 wenshujiluhao);
    bool WenShiDuJianCe_ZengJia(const TmyUserSecurityData &usd, const _ChangDiWenDuShiDuJianCe &shuju);
    // Cancels a check that is not cancelled yet; the row stays.
    bool WenShiDuJianCe_CheXiao(const TmyUserSecurityData &usd, const QString &bzxx, qint64 mingxijilusn);
    // @@registers-end

    // @@report-forms-begin (public-health report forms: G_CRBBGK, G_YPBLFYBGB)
    // The message of a save refused because the stored report changed or went meanwhile.
    static const QString GongWeiBaoGao_YiBianGengText;
    // Saves one report form as a whole row of `table` (one of the two report tables). A new
    // report (key < 0) takes its key from SEQ_KB01 and a new GUID; a stored one is replaced,
    // key and GUID kept, but only while its R_LASTMODIFYTIME is still rec.R_LASTMODIFYTIME:
    // a report changed by another workstation meanwhile is refused (GongWeiBaoGao_YiBianGengText)
    // and nothing changes. A stored report deleted meanwhile is written again under its key.
    // DELETE and INSERT are one transaction. On success rec holds the key, GUID and new version.
    bool GongWeiBaoGao_BaoCun(const TmyUserSecurityData &usd, const QString &table, _GongWeiBaoGaoRec &rec);
    // Deletes one report; true also when it was gone already.
    bool GongWeiBaoGao_ShanChu(const TmyUserSecurityData &usd, const QString &table, qint64 liushuisn);
    // @@report-forms-end

    // @@tv-calllog-menu-begin (TV display settings and app flags, insurance call log, own menu rows)
    // TV display and app flags (colours are ARGB). The flag and settings writes report nothing.
    // Every write here needs right 10070 of `usd`.
    void TVAPP_PADAPP_BiaoZhiGengXin(const TmyUserSecurityData &usd);
    void TVZhanShiPingGuiZe_BaoCun(const TmyUserSecurityData &usd, const QString &xianshifangshi, const QString &jiaohao_1,
                                   const QString &jiaohao_2, const QString &jiaohao_xm, int jiaohao_zihao,
                                   quint32 jiaohao_yanse, int jiaohao_zuijinshuliang, bool jiaohaobiao_xingming,
                                   bool jiaohaobiao_yishengkeshi, bool jiaohaobiao_zhenduanshi,
                                   bool jiaohaobiao_touxiang, bool jiaohaobiao_disejiaoti, int wenzi_zihao,
                                   quint32 wenzi_yanse1, quint32 wenzi_yanse2, int zuokongbai, int youkongbai);
    // A null or empty package clears it.
    void TVZhanShiPingGuiZe_ShangChuanTVAPPShengJiBao(const TmyUserSecurityData &usd, const QByteArray *ms);
    qint64 TVZhanShiPingGuiZe_ShangChuanZhanShiTuPian(const TmyUserSecurityData &usd, const QByteArray &ms);
    bool TVZhanShiPingGuiZe_ShanChuZhanShiTuPian(const TmyUserSecurityData &usd, qint64 mingxijilusn);
    qint64 TVZhanShiPingGuiZe_ShangChuanZhanShiWenZi(const TmyUserSecurityData &usd, const QString &str);
    bool TVZhanShiPingGuiZe_ShanChuZhanShiWenZi(const TmyUserSecurityData &usd, qint64 mingxijilusn);
    // Insurance call log and own menu rows; none of them reports failure.
    void YBJK_JiLuRiZhi(const QString &INFNO, const QString &MSGID, const QString &RUCAN, const QString &CHUCAN);
    void WoDeCaiDan_ChongXinBaoCun(const TmyUserSecurityData &pusd, const QList<_WoDeCaiDanRec> &actionlist);
    // The clinic's insurance sign-in of the day, shared by all workstations through the
    // configuration row: stored after a sign-in (a null time stays NULL), cleared after a
    // sign-out. The sign-in is stored under the right of the path that signed in: the sign-in
    // window's, or the right of the window or flow (an enquiry, a settlement, a reconciliation)
    // that signed in by itself because the day's sign-in was missing; a path that names none needs the sign-in
    // right. Signing out needs the sign-in right. False with LastErrorText() on a refusal or a database error.
    bool YBJK_BaoCunQianDaoXinXi(const TmyUserSecurityData &usd, int right, const QString &sign_no,
                                 const QDateTime &sign_time);
    bool YBJK_QingChuQianDaoXinXi(const TmyUserSecurityData &usd);
    void WoDeCaiDan_ShanChuWuXiaoXiangMu(const TmyUserSecurityData &pusd, const QStringList &actionnamelist);
    // @@tv-calllog-menu-end

    // @@ai-begin (the clinic-wide switch of the AI assistant)
    // Whether the clinic has switched the AI assistant on; false when it cannot be read.
    bool RenGongZhiNeng_ShiFouQiYong();
    // Switches it on or off for every workstation; only an operator with right 13010.
    bool RenGongZhiNeng_SheZhiQiYong(const TmyUserSecurityData &usd, bool qiyong);
    // @@ai-end

    // @@stock-begin (stock issue, receipts, revocation, price changes, clearing, maintenance, trace codes)
    // Stock issue. `usd` is the signed-in operator. Runs as one operation, a
    // savepoint level when the caller has a transaction open (the charge-bill write).
    // Automatic allocation: per item nearest expiry first (batches without an expiry date
    // last), then smallest remainder. A shortage rolls the whole call back; _dict is then
    // keyed by MLSN with FH_IsEnough false and the shortage text on the short items. On
    // success _dict holds one entry per batch taken, keyed by issue line id.
    bool WuPinChuKu_DengJi_1(const TmyUserSecurityData &usd, TWuPinChuKuDict &_dict, const QString &chukudanleixing,
                             bool bCheckEnoughOnly, bool bUseExpiredFirst, const TValue &bingrensn, const TValue &xm,
                             const TValue &xb, const TValue &peisongyuansn, const TValue &peisongshijian,
                             bool bAllInOne);
    // Issue from the batches the caller names; _dict keyed by batch id.
    bool WuPinChuKu_DengJi_2(const TmyUserSecurityData &usd, TWuPinChuKuDict &_dict, const QString &chukudanleixing,
                             const TValue &bingrensn, const TValue &xm, const TValue &xb, const TValue &peisongyuansn,
                             const TValue &peisongshijian, bool bAllInOne);
    // "OK" or the printable list of short items; writes nothing.
    QString WuPinChuKu_KuCunBuZuJianShi(const TmyUserSecurityData &usd, TWuPinChuKuDict &_dict);

    // Receipt of a whole document (right 10310); a purchase price that differs sets the catalogue's,
    // a sale price that differs books a price change document as well. The batches' trace codes, when
    // given, are stored in the same transaction (as ZhuiSuMa_RuKuFuGaiDengJi): a refused code
    // fails the whole receipt.
    bool WuPinRuKu_DengJi(const TmyUserSecurityData &usd, qint64 djh, qint64 gonghuoshangsn, const QString &rukuleixing,
                          const QDateTime &rukushijian, const QList<_PinMuRuKuMingXiRec> &shujubiao,
                          const QList<_ZhuiSuMaRuKuMingXiRec> &zhuisuma_shujubiao = {});
    // Corrects one batch (each non-empty value) or deletes it; every call leaves a log row.
    // Needs right 10312.
    bool WuPinRuKu_JiuZhengRuKuMingXiJiLu(const TmyUserSecurityData &usd, qint64 rukudanjuhao, qint64 mingxijilusn,
                                          bool bDeleted, const TValue &n_sl, const TValue &n_jj, const TValue &n_ph,
                                          const TValue &n_scrq, const TValue &n_yxrq, const TValue &n_rkrq,
                                          const QString &xiugaibeizhu);
    // Revokes one issue document: quantities back to their batches, document archived.
    bool WuPinChuKu_CheXiao(const TmyUserSecurityData &usd, qint64 chukudanjuhao, const QString &chexiaobeizhuxinxi);
    // A sale-price change document (right 10630); each line's DJ2 becomes the item's sale price. With
    // bJiaoYanYuanJia each line's DJ1 must still be the item's price (the price-change window:
    // a price changed meanwhile at another workstation fails the whole document).
    bool WuPinShouJiaTiaoZheng_DengJi(const TmyUserSecurityData &usd, qint64 djh, const QString &beizhuxinxi,
                                      const QList<_PinMuShouJiaTiaoZhengRec> &shujubiao,
                                      bool bJiaoYanYuanJia = false);
    // Deletes every stock row of the clinic and sets every stock count to 0. Refused without
    // right 10061 and while a document still waits for its stock (YaoCaiKuCun_WeiWanChengDanJu).
    bool YaoCaiKuCun_QingKong(const TmyUserSecurityData &usd);
    // What stops a stock clearing now: charge bills saved "仅收费不出库" whose goods are still to be
    // issued (their issue would find no stock). Empty when nothing is open; throws on failure.
    QString YaoCaiKuCun_WeiWanChengDanJu();
    bool YaoPinYangHu_DengJi(const TmyUserSecurityData &usd, qint64 djh,
                             const QList<_YaoPinYangHuMingXiRec> &shujubiao);
    bool YaoPinYangHu_ShanChuMingXi(const TmyUserSecurityData &usd, qint64 djh, qint64 mingxijiluhao);
    // Trace codes: set a batch's list, drop the lists of batches, record issued codes,
    // release the codes of a revoked issue document. A batch's list refuses a code that another
    // batch still holds in stock (one code, one package).
    bool ZhuiSuMa_RuKuFuGaiDengJi(const TmyUserSecurityData &usd, bool shanchuyishiyong,
                                  const QList<_ZhuiSuMaRuKuMingXiRec> &zhuisuma_shujubiao);
    bool ZhuiSuMa_CheXiaoRuKuDengJi(const TmyUserSecurityData &usd, const QList<qint64> &rukumingxi_shujubiao);
    bool ZhuiSuMa_ChuKuDengJi(const TmyUserSecurityData &usd, const QList<_ZhuiSuMaChuKuMingXiRec> &zhuisuma_shujubiao);
    bool ZhuiSuMa_CheXiaoChuKuDengJi(const TmyUserSecurityData &usd, qint64 chukudanjuhao);
    // @@stock-end

    // @@charging-begin (charge bills, revocation, extra issue, correction, arrears, prepayment, ledger)
    // Charge bill: header, lines and the links to its issue document, order and prepayment
    // deduction, in one operation (a savepoint level inside the charging flow's transaction).
    // A link number <= 0 means none. Text is stored as given.
    bool ShouFeiDan_XieShouFeiDan(const _TShouFeiDanJuTempRec &djrec, const TShouFeiDanJuMingXiList &mxlist,
                                  qint64 guanlian_chukudanjuhao, qint64 guanlian_yizhujiluhao,
                                  qint64 guanlian_kouyufufeimingxijiluhao);
    // Revokes a bill as a whole: its issue document revoked, its order uncharged, the prepayment
    // deductions that paid it or its repayments deleted, repayments and write-offs deleted, the
    // bill archived (shifoujiaruchexiao) and deleted. The caller checks right, day limit and
    // insurance settlement.
    bool ShouFeiDan_CheXiaoShouFeiDan(const TmyUserSecurityData &usd, qint64 shoufeidanjuhao,
                                      const QString &beizhuxinxi, bool shifoujiaruchexiao);
    // What a bill's cancellation or correction waits on, tested in this order: the right
    // (10611 cancel, 10609 correct), for a doctor or department correction that the bill did not
    // charge an order, the day limit GLO_TS_CHEXIAOSHOUFEIDAN counted against the server's clock,
    // and for a cancellation that no insurance settlement of the bill still stands. Returns the
    // refusal text to show, empty when the bill may be changed.
    enum class TShouFeiDanWeiHu { CheXiao, JiuZheng, JiuZhengYiShengKeShi };
    QString ShouFeiDan_WeiHuJuJueYuanYin(const TmyUserSecurityData &usd, qint64 shoufeidanjuhao,
                                        TShouFeiDanWeiHu kind);
    // A corrected charge time may not lie after the server's now nor further back than the day
    // limit allows; the refusal text, empty when the time is accepted.
    QString ShouFeiDan_JiuZhengShouFeiShiJianCuoWu(const TmyUserSecurityData &usd, const QDateTime &shoufeishijian);
    // Issues the goods of a bill saved "仅收费不出库" and marks it "同步出库"; shortages are listed
    // in errormsg and nothing changes.
    bool ShouFeiDan_BuChongChuKu(const TmyUserSecurityData &usd, qint64 shoufeidanjuhao, QString &errormsg);
    // Corrects the given (non-empty) header values of a bill and logs before and after.
    bool ShouFeiDan_JiuZhengDanJuXinXi(const TmyUserSecurityData &usd, qint64 shoufeidanjuhao,
                                       const TValue &shoufeishijian, const TValue &caozuoyuan,
                                       const TValue &kaidanyisheng, const TValue &kaidankeshi,
                                       const TValue &gerenfukuanfangshi, const TValue &sanfangfukuanfangshi);
    // Arrears: a repayment of at most the arrears the caller showed (which must still be the
    // bill's), paid from the prepayment account with "预付费抵扣" (right 10650); a write-off of the
    // whole arrears (right 10660).
    bool ShouFeiDan_GeRenQianFeiHuiKuan(const TmyUserSecurityData &usd, qint64 bingrensn, qint64 shoufeidanjuhao,
                                        const Decimal &yuanqianfeijine, const Decimal &huikuanjine,
                                        const QString &jiaofeifangshi);
    bool ShouFeiDan_GeRenQianFeiHeXiao(const TmyUserSecurityData &usd, qint64 shoufeidanjuhao,
                                       const Decimal &hexiaojine);
    // Prepayment accounts. The account totals are recomputed from the rows that are not void
    // after every change. A deduction locks the account row and re-checks the balance in its own
    // transaction, so two workstations deducting at once never overdraw it. Opening, locking,
    // deposits and their voiding are done by `usd` and need right 10640.
    bool YuFuKuanZhangHu_KaiHu(const TmyUserSecurityData &usd, qint64 bingrensn);
    bool YuFuKuanZhangHu_SuoDingHuoJieSuo(const TmyUserSecurityData &usd, qint64 bingrensn, bool bSuoDing);
    bool YuFuKuanZhangHu_YuFuFeiJiaoKuan(const TmyUserSecurityData &usd, qint64 bingrensn, const Decimal &je,
                                         const QString &jiaofeifangshi, const QString &bz);
    bool YuFuKuanZhangHu_ZuoFeiYuFuFeiJiaoKuan(const TmyUserSecurityData &usd, qint64 bingrensn,
                                               qint64 mingxijiluhao);
    // The new deduction id; 0 when the balance is too low and overdraft is not allowed; -1 for
    // every other refusal (no unlocked account, amount not positive, database error).
    qint64 YuFuKuanZhangHu_KouYuFuFei(const TmyUserSecurityData &usd, qint64 bingrensn, const Decimal &je,
                                      const QString &koukuanfangshi, const QString &bz, bool yunxutouzhi);
    bool YuFuKuanZhangHu_CheXiaoYuFuFeiKouKuan(const TmyUserSecurityData &usd, qint64 mingxijiluhao,
                                               bool bshanchujilu);
    // Income (G_AE30) and expense (G_AE31) journals: booking returns the entry id or -1;
    // voiding succeeds once per entry.
    qint64 CaiWuShouZhi_ShouRuDengZhang(const TmyUserSecurityData &usd, const Decimal &jine,
                                        const QDateTime &caiwushijian, const QString &mingcheng,
                                        const QString &bzxx);
    qint64 CaiWuShouZhi_ZhiChuDengZhang(const TmyUserSecurityData &usd, const Decimal &jine,
                                        const QDateTime &caiwushijian, const QString &mingcheng,
                                        const QString &bzxx);
    bool CaiWuShouZhi_ShouRuZuoFei(const TmyUserSecurityData &usd, qint64 mingxijiluhao);
    bool CaiWuShouZhi_ZhiChuZuoFei(const TmyUserSecurityData &usd, qint64 mingxijiluhao);
    // @@charging-end

private:
    bool runAttempt(const std::function<void()> &body, QString *error);
    void noteFailure(const std::exception &e);

    fb::Connection m_connection;
    QString m_lastErrorText;
    std::shared_ptr<fb::Error> m_lastDbError; // codes of the last failure, kept for rethrowing
    // why the outermost operation's attempt failed, noted where the failure arose (also in a
    // nested operation whose failure the caller turned into a refusal of its own)
    RetryPolicy::Reason m_retryReason = RetryPolicy::Reason::None;
    ConnectMode m_mode = ConnectMode::Embedded;
    QHash<QString, std::shared_ptr<fb::Statement>> m_statements;
    quint64 m_statementsOpenCount = 0; // the connection's open the cached statements belong to
    // Statements of a connection opened again: a caller may still hold one by reference, so
    // they are kept (unusable) until the next disconnect.
    std::vector<std::shared_ptr<fb::Statement>> m_retiredStatements;
    QHash<QString, QString> m_HanZiPinYinDictionary;
    QList<int> m_rightsLent; // a stack: RightsLent pushes and pops its own
};

