#include "DeviceModel/commands/HartTransport.h"

#include "fdt/HART/HartAccessSynchron.h"
#include "foundation/errors/BaseException.h"

bool CHartAccessTransport::ObtainOwnership(DWORD milliseconds)
{
    return m_access.ObtainOwnership(milliseconds);
}

void CHartAccessTransport::ReleaseOwnership()
{
    m_access.ReleaseOwnership();
}

bool CHartAccessTransport::IsConnected()
{
    return m_access.IsConnected();
}

void CHartAccessTransport::Reconnect()
{
    m_access.Reconnect();
}

std::wstring CHartAccessTransport::DataExchange(std::uint8_t commandNumber, const std::wstring& requestData,
                                                CHARTDataExchangeResult& result)
{
    return m_access.DataExchange(commandNumber, requestData, result);
}

CAutoHARTAccessRelease::CAutoHARTAccessRelease(IHartTransport& access, DWORD milliseconds) : m_access(access)
{
    if (!m_access.ObtainOwnership(milliseconds))
        throw CBaseException(L"CAutoHARTAccessRelease::CAutoHARTAccessRelease",
                             L"Timeout on Device Access object occured.", L"");
    m_owned = true;
}

void CAutoHARTAccessRelease::Release()
{
    if (!m_owned)
        return;
    m_owned = false;
    m_access.ReleaseOwnership();
}
