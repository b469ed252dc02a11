#pragma once
// What the insurance interface's tests find: the program's database and settings (AppFixture)
// and the stand-in gateway configured for both. Test classes derive from it and open it per case.

#include "tests/support/AppFixture.h"
#include "tests/support/FakeYiBaoGateway.h"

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

} // namespace testsupport
