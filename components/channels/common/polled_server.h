// A component that reads server channels through a server control of its own, which the library's polls keep in
// use: the control made and connected at creation, the window on the poll list, and both let go at closing.
#pragma once

#include "base/component.h"
#include "components/channels/common/poll_list.h"
#include "components/channels/common/server_client.h"

namespace jov::channels {

class CPolledServerCtrl : public CJovBasicOle {
protected:
    // From OnCreate: the server control made (events to this component) and the window polled at the given period.
    void ConnectServer(tv::Clock::Ms pollMs = kPollPeriodMs) {
        CreateServerControl(*this, server_, this, this);
        RegisterForPolls(Handle(), pollMs);
    }
    // A poll for this window: the component keeps its channels in use.
    virtual void OnPoll() = 0;

    // A member's own closing steps come first, then this.
    void OnClose() override {
        server_.Disconnect();
        UnregisterFromPolls(Handle());
        CJovBasicOle::OnClose();
    }
    tv::LResult WindowProc(tv::Message message, tv::WParam wParam, tv::LParam lParam) override {
        if (message != kServerPoll) return CJovBasicOle::WindowProc(message, wParam, lParam);
        if (IsPollFor(wParam, Handle())) OnPoll();
        return 0;
    }

    tv::CDOstrel server_;
};

}  // namespace jov::channels
