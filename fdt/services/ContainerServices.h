#pragma once
// The DTM's requests to the frame's container: user interfaces of functions, the data-set
// lock, other DTMs by system tag, child DTMs below the DTM's channels, user dialogs. Each
// operation fetches the frame interface it needs on the calling thread, makes one call and
// releases it; most first check the call against the outgoing-call rules of the frame's FDT
// version. Operations that answer bool or an empty text log their failures and do not throw;
// the three child operations throw (540 without topology, 582 for an unknown channel, 583 when
// the frame fails or refuses).
#include <windows.h>

#include <wrl/client.h>

#include <string>
#include <vector>

struct IFdtContainer;

class IContainerServices
{
public:
    virtual ~IContainerServices() = default;

    // True when the frame accepted the request to open the user interface of the function that
    // the function-call document names.
    virtual bool OpenActiveXRequest(const std::wstring& functionCall) = 0;
    // Decoupled: posted to the frame's thread, true once posted; otherwise asks the frame now.
    virtual bool CloseActiveXRequest(const std::wstring& invokeId, bool decoupled) = 0;
    virtual bool LockDataSet() = 0;
    virtual bool UnlockDataSet() = 0;
    // Every call, answered or not, must be balanced by ReleaseDTMForSystemTag with the same tag.
    virtual Microsoft::WRL::ComPtr<IUnknown> GetDTMForSystemTag(const std::wstring& systemTag) = 0;
    virtual bool ReleaseDTMForSystemTag(const std::wstring& systemTag) = 0;
    // Whether the child DTM requires the protocol (its bus categories, ignoring case).
    virtual bool IsProtocolRequired(const std::wstring& childSystemTag, const std::wstring& protocolId) = 0;
    // Appends the children's system tags; the list is not emptied first.
    virtual void GetLinkedDTMs(const std::wstring& systemTag, const std::wstring& channelPath,
                               std::vector<std::wstring>& systemTags) = 0;
    // The frame's answer document, or an empty text when there is none.
    virtual std::wstring UserDialog(const std::wstring& userMessage) = 0;
    virtual Microsoft::WRL::ComPtr<IFdtContainer> GetContainer() = 0;
    // Appends the system tags of the children below the named channel.
    virtual void GetChildren(const std::wstring& channelName, std::vector<std::wstring>& systemTags) = 0;
    virtual void DeleteChild(const std::wstring& channelName, const std::wstring& child) = 0;
    // The frame's answer; an empty answer is 583.
    virtual std::wstring CreateChild(const std::wstring& channelName, const std::wstring& childDescription) = 0;
};
