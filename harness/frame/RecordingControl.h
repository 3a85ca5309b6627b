#pragma once
// A stand-in for the online user interface: it registers with the DTM as its control and
// records every notification the DTM sends it, in arrival order. It lives on the test's thread;
// the DTM's notification thread reaches it through the apartment's message loop, so waits pump.
#include "platform/com/Dispatch.h"
#include "platform/com/Object.h"

#include <Fdt.h>
#include <HalvoxSatellite.h>

#include <windows.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

struct Notification
{
    long code;
    std::wstring text;
};

class CRecordingControl final
    : public com::Object<CRecordingControl,
                         com::Dual<IDtmActiveXControl, com::RegisteredTypeLib<&LIBID_Fdt100, 1, 20100>>,
                         com::Dual<IUpdateUI, com::RegisteredTypeLib<&LIBID_HALVOXSATELLITE_01Lib, 1, 0>>>
{
public:
    STDMETHODIMP Init(BSTR, BSTR, IDtm*, VARIANT_BOOL* accepted) override
    {
        if (accepted)
            *accepted = VARIANT_TRUE;
        return S_OK;
    }
    STDMETHODIMP PrepareToRelease(VARIANT_BOOL* ready) override
    {
        if (ready)
            *ready = VARIANT_TRUE;
        return S_OK;
    }
    STDMETHODIMP UpdateUI(long code, VARIANT value) override
    {
        std::wstring text;
        if (V_VT(&value) == VT_BSTR && V_BSTR(&value) != nullptr)
            text.assign(V_BSTR(&value), SysStringLen(V_BSTR(&value)));
        m_received.push_back({code, std::move(text)});
        return S_OK;
    }

    const std::vector<Notification>& Received() const { return m_received; }
    void Clear() { m_received.clear(); }
    std::size_t Count(long code) const
    {
        std::size_t count = 0;
        for (const Notification& notification : m_received)
            count += notification.code == code ? 1 : 0;
        return count;
    }
    // Pumps this thread's messages until the condition holds; false after the deadline.
    bool WaitUntil(const std::function<bool()>& condition, DWORD deadline = 20000) const
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(deadline);
        while (!condition())
        {
            if (std::chrono::steady_clock::now() > end)
                return false;
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
            MSG message;
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            {
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
        }
        return true;
    }
    bool WaitFor(long code, std::size_t count = 1, DWORD deadline = 20000) const
    {
        return WaitUntil([&] { return Count(code) >= count; }, deadline);
    }

    // The text of the last notification with this code; empty when none came.
    std::wstring Last(long code) const
    {
        for (auto it = m_received.rbegin(); it != m_received.rend(); ++it)
            if (it->code == code)
                return it->text;
        return {};
    }

private:
    std::vector<Notification> m_received;
};
