#pragma once
// A frame of the doctor's workbench that shows one patient's records (logs, orders, bills,
// attachments, health measurements, family). The workbench hands it the current patient on
// every change; a frame reloads what it shows from that patient. The base shows nothing, so a
// tab whose frame is not there yet stays empty.

#include "core/UGlobalDefine.h"

#include <QWidget>

class TmyUserSecurityData;

class TFrame_BingRen : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    // Binds the frame to the patient (an empty aac001: no patient) and reloads it.
    virtual void AttachToData(TmyUserSecurityData &usd, const TPatientData &pd)
    {
        m_pUSD = &usd;
        m_pd = pd;
    }
    const TPatientData &Patient() const { return m_pd; }

protected:
    TmyUserSecurityData *m_pUSD = nullptr;
    TPatientData m_pd;
};
