#pragma once
// The print service: one print frame per document category. A frame gathers its document into
// in-memory tables (FR_MT_A one row; FR_MT_B, FR_MT_C details), binds them to the report
// datasets with its aliases, obtains the category's template and prints, previews or opens
// the designer. Frames are created by category text, used once and freed by the caller.

#include "core/TValue.h"
#include "data/fb/DataSet.h"

#include <QHash>
#include <QList>
#include <QStringList>
#include <QWidget>
#include <functional>

class TmyUserSecurityData;

class TFrame_PRN : public QWidget {
    Q_OBJECT
public:
    explicit TFrame_PRN(QWidget *owner = nullptr);
    ~TFrame_PRN() override;

    // Prints the document `dayin_danjuhao` of the frame's category. False when the document
    // is not found, no template was obtained, nothing was sent to a printer (cancelled, or only
    // previewed) or the engine failed (after its message).
    virtual bool DaYinShuJu(const TmyUserSecurityData *usd, qint64 dayin_danjuhao, const QList<TValue> &ext_val) = 0;
    // Opens the category's template in the designer with one dummy row per table.
    virtual bool SheJiDaYinMuBan(const TmyUserSecurityData *usd) = 0;

    // A new frame for the category text (exact comparison), owned by `Owner`; null for a text
    // that is no category, or a category whose frame is not part of this program build.
    static TFrame_PRN *GouZaoDaYinDuiXiang(QWidget *Owner, const QString &leibie);
    // The installed printers' names, trimmed, in the system's order. Filled on first use; while
    // empty every call asks the system again.
    static const QStringList &KeYongDaYinJiLieBiao();
    // The document categories in the factory's order.
    static const QStringList &DaYinLeiBieLieBiao();
    // Frame classes register how they are made, once, at start-up.
    using Creator = std::function<TFrame_PRN *(QWidget *owner)>;
    static void ZhuCeDaYinLeiBie(const QString &leibie, Creator creator);

    fb::DataSet FR_MT_A, FR_MT_B, FR_MT_C;

    // One field of a frame's table: its name, type, the width a text is cut to (0: not cut)
    // and its alias entry ("NAME=别名"; the name part may differ from the field's in case).
    struct TZiDuan {
        const char *name;
        fb::FieldType type;
        int width;
        const char *alias;
    };

protected:
    virtual QString DaYinLeiBie() const = 0;
    // Connects the frame's tables to F_A (F_B, F_C) and sets their alias lists.
    virtual void BangDingShuJuJi() = 0;
    void BangDing(const QStringList &aliasesA, const QStringList &aliasesB = {}, const QStringList &aliasesC = {},
                  bool withB = false, bool withC = false);

    // Table building: recreates a table with the given fields ("NAME" typed).
    static void ChongJianBiao(fb::DataSet &t, const QVector<QPair<QString, fb::FieldType>> &fields);
    static QVector<QPair<QString, fb::FieldType>> ZiDuanLieBiao(const QVector<TZiDuan> &fields);
    static QStringList BieMingLieBiao(const QVector<TZiDuan> &fields);
    // Sets the fields of row `row` that `values` names (by field name); texts are cut to their
    // width, a null stays null. Names missing from `values` keep what they hold.
    static void TianZhi(fb::DataSet &t, int row, const QVector<TZiDuan> &fields, const QHash<QString, QVariant> &values);
    // The values of row `row` of `ds` for the fields its columns name alike; texts trimmed.
    static QHash<QString, QVariant> DuHang(const fb::DataSet &ds, int row, const QVector<TZiDuan> &fields);
    // The extra value at `index`; a missing one is the caller's error and raises.
    static const TValue &CanShu(const QList<TValue> &ext_val, int index);
    // The shared blocks of FR_MT_A row 0 (their fields must exist in FR_MT_A).
    void TianJiGouXinXi(const TmyUserSecurityData *usd);          // institution
    void TianZhiFuErWeiMa();                                      // payment and service codes
    void TianQianMingTuPian(qint64 writerUserSN);                  // doctor's signature
    static QVector<QPair<QString, fb::FieldType>> JiGouZiDuan();   // fields of the institution block
    static QStringList JiGouBieMing();
    static QVector<QPair<QString, fb::FieldType>> ErWeiMaZiDuan();
    static QStringList ErWeiMaBieMing();
    // The order header block of the order documents (prescription, infusion, treatment, exam
    // request, decoction card): patient, order and print date, from one query on the order.
    // A frame declares the fields it prints (a subset of these, in this order) and the block
    // fills those present in FR_MT_A row 0. False when there is no such order.
    static QVector<QPair<QString, fb::FieldType>> YiZhuTouZiDuan();
    static QStringList YiZhuTouBieMing();
    // The same without the fields named in `without`; `captions` gives some fields another
    // caption (field name -> caption).
    static QVector<QPair<QString, fb::FieldType>> YiZhuTouZiDuan(const QStringList &without);
    static QStringList YiZhuTouBieMing(const QStringList &without, const QHash<QString, QString> &captions = {});
    bool TianYiZhuTou(qint64 yizhujilusn);

    // Steps shared by every print once the tables are filled: template, printer, preview or
    // print, the engine's message on failure.
    bool YunXingDaYin(const TmyUserSecurityData *usd);
    // The design flow once the dummy rows are in place.
    bool YunXingSheJi(const TmyUserSecurityData *usd);
};

// Installs the print-template chooser as the data module's template dialog
// (TMyDataModule::ShowDaYinMuBanXuanZeFrm runs the preferred-template rule, then this dialog).
void InstallDaYinMuBanXuanZeDlg();

// The text shown for a failure of the report engine.
QString DaYinYinQingCuoWu(const QString &message);

// Registers the frame of every document category this program prints; once at start-up.
void RegisterAllPrintFrames();
