#pragma once
// The two lists of the patient master file's administration: the sealed archives and the
// memberships of unsealed patients, each searched by the patients' "contains" search, and the
// lookups of membership types the retyping needs.

#include "data/fb/DataSet.h"

#include <QStringList>

class TMyDataModule;

class TDangAnHuiYuanChaXun {
public:
    static constexpr int kHuiYuanRows = 200; // cap of the member list

    explicit TDangAnHuiYuanChaXun(TMyDataModule &dm) : m_dm(dm) {}

    // Sealed patients whose searched columns contain `text` (all for an empty text), by name,
    // with the sealing operator FENGCUNZHE, the creator JIANDANGZHE and the age NIANLING.
    fb::DataSet FengCunDangAn(const QString &text);
    // Memberships of unsealed patients (active first, then by patient number) whose patient
    // contains `text`, the first `cap` (cap < 0: all), with the type name, the registrar's
    // name DENGJIRENXINGMING and the age NIANLING.
    fb::DataSet HuiYuan(const QString &text, int cap = kHuiYuanRows);
    // Names of the membership types in use, by type number.
    QStringList LeiXingMingCheng();
    // The number of the type named `name`; empty when there is none.
    QString LeiXingHao(const QString &name);

private:
    TMyDataModule &m_dm;
};
