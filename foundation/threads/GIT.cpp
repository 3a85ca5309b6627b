#include "foundation/threads/GIT.h"

#include "foundation/errors/BaseException.h"
#include "platform/threads/HandOver.h"

#include <comdef.h>

CGIT& CGIT::GetInstance()
{
    // Built at first use; its destructor makes no COM call (see m_table).
    static CGIT instance;
    return instance;
}

IGlobalInterfaceTable& CGIT::Table()
{
    if (auto* table = m_table.load(std::memory_order_acquire))
    {
        return *table;
    }
    std::lock_guard creation(m_creation);
    if (auto* table = m_table.load(std::memory_order_acquire))
    {
        return *table;
    }
    IGlobalInterfaceTable* table = nullptr;
    if (FAILED(CoCreateInstance(CLSID_StdGlobalInterfaceTable, nullptr, CLSCTX_INPROC_SERVER, IID_IGlobalInterfaceTable,
                                reinterpret_cast<void**>(&table))) ||
        !table)
    {
        // Failing now (COM not initialized on this thread, say) leaves the next use to try again.
        throw _com_error(E_POINTER);
    }
    m_table.store(table, std::memory_order_release);
    return *table;
}

DWORD CGIT::RegisterInterface(IUnknown* object, REFIID iid)
{
    DWORD cookie = 0;
    if (!object || FAILED(Table().RegisterInterfaceInGlobal(object, iid, &cookie)) || cookie == 0)
    {
        ThrowError(EFrameworkError::GitRegistrationFailed);
    }
    std::lock_guard lock(m_cookiesLock);
    m_cookies.insert(cookie);
    return cookie;
}

HRESULT CGIT::GetInterface(DWORD cookie, REFIID iid, void** result)
{
    *result = nullptr;
    if (cookie == 0)
    {
        return E_INVALIDARG;
    }
    handover::At(handover::EPoint::GlobalTableFetch);
    const HRESULT hr = Table().GetInterfaceFromGlobal(cookie, iid, result);
    if (FAILED(hr) && *result)
    {
        static_cast<IUnknown*>(*result)->Release();
        *result = nullptr;
    }
    return hr;
}

HRESULT CGIT::RevokeInterface(DWORD cookie)
{
    auto* table = m_table.load(std::memory_order_acquire);
    if (cookie == 0 || !table)
    {
        return S_OK;
    }
    const HRESULT hr = table->RevokeInterfaceFromGlobal(cookie);
    if (SUCCEEDED(hr))
    {
        std::lock_guard lock(m_cookiesLock);
        m_cookies.erase(cookie);
    }
    return hr;
}

bool CGIT::IsRegistered(DWORD cookie) const
{
    std::lock_guard lock(m_cookiesLock);
    return m_cookies.contains(cookie);
}

std::size_t CGIT::GetRegistrationCount() const
{
    std::lock_guard lock(m_cookiesLock);
    return m_cookies.size();
}
