#pragma once
// What the insurance interface's tests find: the program's database and settings (AppFixture)
// and the stand-in gateway configured for both. Test classes derive from it and open it per case;
// the window tests from GatewayWindowFixture, which adds the main window.

#include "app/UMainFrm.h"
#include "core/UmyUserSecurityData.h"
#include "insurance/gateway/UYBJK_HuNan.h"
#include "tests/support/AppFixture.h"
#include "tests/support/FakeYiBaoGateway.h"

#include <QCoreApplication>
#include <QTest>

namespace testsupport {

class GatewayFixture : public AppFixture {
protected:
    std::unique_ptr<FakeYiBaoGateway> gw;

    void openGateway()
    {
        openApp();
        gw = std::make_unique<FakeYiBaoGateway>();
        gw->configure(*dm, *ini);
    }
    void closeGateway()
    {
        gw.reset();
        closeApp();
    }
};

// The program as an insurance window's user meets it: signed in as a fresh operator (the
// program started as the administrator), gateway calls cut short so a failure shows quickly.
// A case opens the gateway, adds its rows, then shows the main window.
class GatewayWindowFixture : public GatewayFixture {
protected:
    std::unique_ptr<TMainFrm> main;

    void openGatewayWindows()
    {
        openGateway();
        UserSecurityData() = TmyUserSecurityData();
        THuNanYB::SheZhiChaoShiHaoMiao(5000);
    }
    void showMainWindow()
    {
        main = std::make_unique<TMainFrm>(UserSecurityData());
        QVERIFY(main->IsSignedIn());
    }
    void closeGatewayWindows()
    {
        main.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        THuNanYB::SheZhiChaoShiHaoMiao(THuNanYB::DefaultTimeoutMs);
        closeGateway();
    }
};

} // namespace testsupport
