#pragma once
// The services that every device method reaches, and the store that owns the family's methods.
#include "DeviceModel/methods/MethodServices.h"
#include "DeviceModel/parameters/ParameterInterfaces.h"
#include "foundation/xml/MsXml.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

class CMethodStore;
class CVirtualMemory;
class IMethod;
class IUIService;
class CHARTIdentificationService;

// Writes the description of a parameter into a ControlData element (the UI description's
// parameter description builder). Without one, method pages carry the parameter's tag, label and
// value only.
class IControlDataDescriber
{
public:
    virtual void Describe(IXMLDOMNode& controlData, CPrimitiveParameter& parameter) = 0;

protected:
    ~IControlDataDescriber() = default;
};

// Fills a method's working copy with the family's parameters.
using WorkingCopyInitializer = std::function<void(CVirtualMemory& memory, ICommonServices& services)>;

// Nothing here is owned except the state lock.
class CMethodEnvironment
{
public:
    CMethodEnvironment(IMethodNotifier* notifier, IParameters& parameters, ICommonServices& services);
    virtual ~CMethodEnvironment() = default;
    CMethodEnvironment(const CMethodEnvironment&) = delete;
    CMethodEnvironment& operator=(const CMethodEnvironment&) = delete;

    IMethodNotifier* GetNotifier() const { return m_notifier; }
    IParameters& GetParameters() const { return m_parameters; }
    ICommonServices& GetCommonServices() const { return m_services; }
    // Null unless HART command execution serves the device.
    IMethodCommandChannel* GetCommunicationService() const { return m_communication; }

    // Throws std::runtime_error "No Method Store available" before the operations exist.
    CMethodStore& GetMethodStore() const;
    void SetMethodStore(CMethodStore* store) { m_store = store; }

    CHARTIdentificationService* GetIdentificationService() const { return m_identification; }
    IUIService* GetUIService() const { return m_uiService; }
    void SetUIService(IUIService* service) { m_uiService = service; }
    IControlDataDescriber* GetControlDataDescriber() const { return m_describer; }
    void SetControlDataDescriber(IControlDataDescriber* describer) { m_describer = describer; }
    const WorkingCopyInitializer& GetWorkingCopyInitializer() const { return m_workingCopyInitializer; }
    void SetWorkingCopyInitializer(WorkingCopyInitializer initializer)
    {
        m_workingCopyInitializer = std::move(initializer);
    }

    // The method layer's state lock: guards the operations' running method and every method's
    // abort list and active abort method, which the frame's thread reads while the worker changes
    // them. Held only for those reads and writes, never during a run or a page wait.
    std::recursive_mutex& GetStateLock() const { return m_stateLock; }

    // Logs through the device-model logger.
    void Log(int severity, const std::wstring& text, const std::wstring& detail) const;

protected:
    IMethodCommandChannel* m_communication = nullptr;
    CHARTIdentificationService* m_identification = nullptr;

private:
    IMethodNotifier* m_notifier;
    IParameters& m_parameters;
    ICommonServices& m_services;
    CMethodStore* m_store = nullptr;
    IUIService* m_uiService = nullptr;
    IControlDataDescriber* m_describer = nullptr;
    WorkingCopyInitializer m_workingCopyInitializer;
    mutable std::recursive_mutex m_stateLock;
};

class CHARTMethodEnvironment : public CMethodEnvironment
{
public:
    CHARTMethodEnvironment(IMethodNotifier* notifier, IParameters& parameters, IMethodCommandChannel* communication,
                           ICommonServices& services, CHARTIdentificationService* identification = nullptr);
};

// The family's methods by id. Owns them.
class CMethodStore
{
public:
    explicit CMethodStore(ICommonServices* services);
    virtual ~CMethodStore(); // defined where IMethod is complete
    CMethodStore(const CMethodStore&) = delete;
    CMethodStore& operator=(const CMethodStore&) = delete;

    // A duplicate id is logged and the new method takes the id. The name enters the name lookup.
    void AddMethod(int id, std::unique_ptr<IMethod> method);
    // Null, and a log record, for an unknown id.
    IMethod* GetMethod(int id) const;

private:
    void Log(int severity, const std::wstring& text, const std::wstring& detail) const;

    std::map<int, std::unique_ptr<IMethod>> m_methods;
    // A method displaced by a duplicate id may still be listed as another method's abort method.
    std::vector<std::unique_ptr<IMethod>> m_displaced;
    ICommonServices* m_services;
};
