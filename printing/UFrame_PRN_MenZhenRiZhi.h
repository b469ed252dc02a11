#pragma once
// The outpatient log ("门诊登记日志"): one log with its patient, the writer's name and
// signature, the institution and its codes, all in the one row of FR_MT_A. The patient and
// log fields and their rules are shared with the log register.

#include "UFrame_PRN.h"

struct TPatientData;

class TFrame_PRN_MenZhenRiZhi : public TFrame_PRN {
    Q_OBJECT
public:
    explicit TFrame_PRN_MenZhenRiZhi(QWidget *owner = nullptr);

    // Prints the log `dayin_danjuhao` (MENZHENJILUSN of G_MR_A1); ext_val[0] is the patient as
    // a TPatientData record (an empty value prints no patient; another kind raises
    // TValueCastError). False when there is no such log.
    bool DaYinShuJu(const TmyUserSecurityData *usd, qint64 dayin_danjuhao, const QList<TValue> &ext_val) override;
    bool SheJiDaYinMuBan(const TmyUserSecurityData *usd) override;

    // The patient and log fields from the patient's name to the weight; the register's
    // alias of the visit kind reads "初诊复诊" where the log's reads "出诊复诊".
    static QVector<TZiDuan> BingRenRiZhiZiDuan(bool dengJiBiao);
    // The patient values (texts as given) and the age at the visit.
    static QHash<QString, QVariant> BingRenZhi(const TPatientData &pd, const QDateTime &menZhenShiJian);
    // The log values of row `row` of `ds` (the log's columns and the writer's name SHUXIEZHE):
    // short texts trimmed, paragraphs right-trimmed, vital signs as printed texts.
    static QHash<QString, QVariant> RiZhiZhi(const fb::DataSet &ds, int row);
    // A vital sign as printed: below 0 (not measured) or missing gives the empty text.
    // `field` is one of TiWen, XueYa1, XueYa2, XueTang, TiZhong.
    static QString TiZhengWenBen(const QString &field, const QVariant &value);
    // The text without its trailing blanks and line breaks; leading indentation stays.
    static QString YouXiuJian(const QString &text);
    // The age at `at`; empty for a patient without a birth date.
    static QString NianLing(const QDateTime &csrq, const QDateTime &at);

protected:
    QString DaYinLeiBie() const override;
    void BangDingShuJuJi() override;

private:
    void ChongJianBiaoGe();
};
