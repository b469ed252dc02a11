#pragma once
// The family record of the workbench: the members of the current patient's family, a new
// family for a patient who has none, a member added from the patient list or taken out. A
// patient belongs to at most one family; adding him here takes him out of any other.

#include "UFrame_BingRen.h"
#include "widgets/UCheckColumnModel.h"
#include "data/fb/DataSet.h"

class QPushButton;
class TMyDataModule;

// The reads of the family frame; values reach the statements only as parameters.
class TJiaTingDangAnChaXun {
public:
    explicit TJiaTingDangAnChaXun(TMyDataModule &dm) : m_dm(dm) {}
    // The patient's family number as stored on his record; below 1 means none.
    qint64 JiaTingSN(qint64 aac001);
    // The members of a family with their record columns and the age text NIANLING.
    fb::DataSet ChengYuan(qint64 jiatingsn);
    // Whether a family already carries the number (also one without members), and then the
    // trimmed name of one of its members (empty when it has none).
    bool BianHaoYiCunZai(const QString &bianhao, QString &chengyuanxingming);

private:
    TMyDataModule &m_dm;
};

class TFrame_JiaTingDangAn : public TFrame_BingRen {
    Q_OBJECT
public:
    explicit TFrame_JiaTingDangAn(QWidget *parent = nullptr);

    void AttachToData(TmyUserSecurityData &usd, const TPatientData &pd) override;
    // Reloads the member list for the patient's family (empty when he has none).
    void ShuaXinXianShi();
    void CornerButton_JiaTingDangAn_ChuangJianClick();  // "创建家庭档案"
    void CornerButton_JiaTingDangAn_JiaChengYuanClick(); // "加成员"
    void CornerButton_JiaTingDangAn_ShanChengYuanClick(); // "删成员"

    TFilteredGrid m_list;
    QPushButton *CornerButton_ChuangJian = nullptr;
    QPushButton *CornerButton_JiaChengYuan = nullptr;
    QPushButton *CornerButton_ShanChengYuan = nullptr;

signals:
    // A member's row was double-clicked: the workbench opens that patient.
    void ChengYuanDaKai(qint64 bingrensn);

private:
    qint64 patientSN() const;
    void openList(qint64 jiatingsn);
    void closeList();
};
