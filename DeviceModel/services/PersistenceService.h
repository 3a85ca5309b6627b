#pragma once
// The device model's state as one XML text, the DeviceModel document, and back:
//
//   <DeviceModel version="1">
//     <OnlineData>value buffer of data set 2, upper-case hex</OnlineData>
//     <OfflineData>value buffer of data set 1 (applied values only)</OfflineData>
//     <AdditionalData><Name Name="object's own WriteToXML text"/>...</AdditionalData>
//   </DeviceModel>
//
// Threads: the frame's (the persistence manager), while the command worker may use the data
// sets; the buffers are read and replaced under the parameter lock only.
#include "foundation/text/StringObject.h"
#include "foundation/xml/MsXml.h"

#include <cstdint>
#include <map>
#include <string>

class ICommonServices;
class IDTMNotification;
class IParameters;

class IPersistenceService
{
public:
    virtual ~IPersistenceService() = default;
    virtual IPersistence& GetPersistence() = 0;
    // Not owned. A name that is registered already keeps its first object.
    virtual void AddAdditionalData(IPersistence* object, const std::wstring& name) = 0;
    // None for an unknown name.
    virtual IPersistence* GetAdditionalData(const std::wstring& name) const = 0;
};

class CPersistenceService final : public IPersistenceService, public IPersistence
{
public:
    static constexpr std::uint32_t DataVersion = 1;

    // All borrowed. `parameters` must hold data sets 1 and 2 when the texts are read or written.
    CPersistenceService(ICommonServices* services, IParameters& parameters, IDTMNotification* dtmBase);

    IPersistence& GetPersistence() override { return *this; }
    void AddAdditionalData(IPersistence* object, const std::wstring& name) override;
    IPersistence* GetAdditionalData(const std::wstring& name) const override;

    // Never fails towards the caller: problems go to the frame and the log. A damaged text, or a
    // data set shorter than either data set's layout, changes nothing.
    void ReadFromXML(const std::wstring& xml) override;
    // The empty text after a failure, which the frame has been told about; register the service
    // with the persistence manager as an item whose empty text means failure.
    std::wstring WriteToXML() const override;
    // The offline data set's modified flag; online changes do not make the data set dirty.
    bool IsModified() const override;
    void ClearModified() override;

private:
    void ReadDataSets(IXMLDOMNode& root);
    void ReadAdditionalData(IXMLDOMNode& root);
    void Log(const std::wstring& text) const;
    void SignalError(const wchar_t* key) const;

    std::map<std::wstring, IPersistence*> m_additional;
    ICommonServices* m_services;
    IParameters& m_parameters;
    IDTMNotification* m_dtmBase;
};
