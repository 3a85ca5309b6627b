#pragma once
// The device model's front towards the online user interface: layout descriptions, view data and
// control data as XML, the setting of an edited text with its audit-trail record, and the edit
// actions around an edit session. It chooses the data set of each request and hands it to its
// builders; missing builders answer the empty documents.
//
// Lock: each description request and each value set holds the parameter set's lock for its
// duration, so the worker's updaters never change a list while it is described, and printing on
// the worker never shares a request with the frame's thread. Edit actions run device methods (they
// may wait for a page or exchange HART frames) and so run without it.
#include "DeviceModel/description/LayoutBuilder.h"
#include "DeviceModel/description/ParameterDescriptionBuilder.h"
#include "DeviceModel/description/ViewBuilder.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CBrandingManager;
class CCommunicationService;
class CUserInfo;
class IDocumentationService;
class IDTMNotification;
class IMethodOperations;

// The device model's front to the frame's audit trail (the device model's services implement
// it). Events go out only inside a transaction: StartTransaction, events, StopTransaction. No
// operation throws; failures are logged and the event is lost.
class IAuditService
{
public:
    virtual ~IAuditService() = default;
    virtual void Start() = 0;
    virtual void Stop() = 0;
    virtual bool IsStarted() const = 0;
    // True when the frame opened (closed) the transaction.
    virtual bool StartTransaction() = 0;
    virtual bool StopTransaction() = 0;
    // With `cache` the event waits until the edit is committed or discarded.
    virtual void LogEvent(const std::wstring& eventXml, bool cache) = 0;
    virtual void LogStandardEvent(const std::wstring& eventXml) = 0;
    // Inside an open transaction; the cache is empty afterwards either way.
    virtual void CommitCachedEvents() = 0;
    virtual void DiscardCachedEvents() = 0;
    // The events of one online write that the device took, which the write carried past the
    // cache: sent in a transaction of their own (true when that transaction opened); nothing at
    // all without events.
    virtual bool CommitEvents(const std::vector<std::wstring>& events) = 0;
};

class IUIService
{
public:
    virtual ~IUIService() = default;
    virtual std::wstring GetViewData(int dataSet, const std::wstring& listOfControls) = 0;
    virtual std::wstring GetViewData(const CUserInfo* user, const std::wstring& progId, int dataSet,
                                     std::int32_t viewId) = 0;
    virtual std::wstring GetLayoutDescription(const CUserInfo* user, const std::wstring& progId, int dataSet) = 0;
    virtual std::wstring GetLayoutDescriptionForMenu(const CUserInfo* user, const std::wstring& progId, int dataSet,
                                                     std::int32_t menuId) = 0;
    // Without a type pointer nothing is written; without a builder the type is 5.
    virtual std::wstring GetParameterDescription(int dataSet, std::int32_t id, std::int32_t* typeCode) = 0;
    virtual std::wstring GetParameterDescription(int dataSet, std::int32_t id) = 0;
    // Never throws: the error text, empty exactly when the value was taken. The change's audit
    // event is cached until the data set's edits are applied or discarded, or with `auditEvent`
    // handed to the caller (an online edit, whose write carries it until the device took it).
    virtual std::wstring SetEngineeringValue(int dataSet, std::int32_t id, const std::wstring& text,
                                             std::wstring* auditEvent) = 0;
    // Takes ownership when the service has a view builder; otherwise the builder is dropped.
    virtual void SetCustomParameterDescriptionBuilder(std::unique_ptr<IParameterDescriptionBuilder> builder) = 0;
    virtual void ExecutePreEditActions(int dataSet, const std::wstring& layoutDescription, std::int32_t viewId) = 0;
    virtual void ExecutePreEditActions(int dataSet, const std::wstring& listOfControls) = 0;
    virtual bool ExecutePostEditAction(int dataSet, std::int32_t id) = 0;
    virtual void SetBrandingManager(CBrandingManager* branding) = 0;
    virtual void SetMaximumValueAge(std::int32_t seconds) = 0;
};

class CUIServiceBase : public IUIService
{
public:
    // Every argument is borrowed and may be none; without parameters the service has no builders.
    CUIServiceBase(IParameters* parameters, CCommunicationService* communication, ICommonServices* services,
                   IDocumentationService* documentation, IDTMNotification* notification, IAuditService* audit,
                   IMethodOperations* operations);
    ~CUIServiceBase() override;

    std::wstring GetViewData(int dataSet, const std::wstring& listOfControls) override;
    std::wstring GetViewData(const CUserInfo* user, const std::wstring& progId, int dataSet,
                             std::int32_t viewId) override;
    std::wstring GetParameterDescription(int dataSet, std::int32_t id, std::int32_t* typeCode) override;
    std::wstring GetParameterDescription(int dataSet, std::int32_t id) override;
    std::wstring SetEngineeringValue(int dataSet, std::int32_t id, const std::wstring& text,
                                     std::wstring* auditEvent) override;
    void SetCustomParameterDescriptionBuilder(std::unique_ptr<IParameterDescriptionBuilder> builder) override;
    void ExecutePreEditActions(int dataSet, const std::wstring& layoutDescription, std::int32_t viewId) override;
    void ExecutePreEditActions(int dataSet, const std::wstring& listOfControls) override;
    bool ExecutePostEditAction(int dataSet, std::int32_t id) override;
    void SetBrandingManager(CBrandingManager* branding) override { m_branding = branding; }
    void SetMaximumValueAge(std::int32_t seconds) override;

    // The describer of the method pages (CMethodEnvironment::SetControlDataDescriber). It has no
    // data set of its own: a page describes a parameter of the method's working copy.
    IControlDataDescriber& GetControlDataDescriber() { return m_pageDescriber; }

protected:
    // Leaves the service without builders; the description requests then answer empty documents.
    void ReleaseBuilders();
    IParameters* GetParameters() const { return m_parameters; }
    IDTMNotification* GetNotification() const { return m_notification; }
    ICommonServices* GetCommonServices() const { return m_services; }
    IMethodOperations* GetOperations() const { return m_operations; }
    CBrandingManager* GetBrandingManager() const { return m_branding; }
    // The lock of the parameter set, or none without parameters.
    CParameterLock* GetLock() const;
    // Severity 0 with an empty detail, when there is a logger.
    void LogError(const std::wstring& text, const std::wstring& detail = {}) const;

private:
    void RunPreEditAction(int dataSet, const std::wstring& tag);

    IParameters* m_parameters;
    CCommunicationService* m_communication;
    ICommonServices* m_services;
    IDocumentationService* m_documentation;
    IDTMNotification* m_notification;
    IAuditService* m_audit;
    IMethodOperations* m_operations;
    CBrandingManager* m_branding = nullptr;
    std::unique_ptr<IParameterDescriptionBuilder> m_describer;
    std::unique_ptr<CViewBuilder> m_views;
    CParameterDescriptionBuilder m_pageDescriber{nullptr};
};

// The kind whose layouts come from a UI layout file. A file that does not load leaves the service
// without builders: the frame is told once, and every description request answers empty documents.
class CUIService final : public CUIServiceBase
{
public:
    CUIService(IParameters* parameters, CCommunicationService* communication, ICommonServices* services,
               IDocumentationService* documentation, IDTMNotification* notification, IAuditService* audit,
               IMethodOperations* operations, const std::wstring& layoutFile);
    ~CUIService() override;

    std::wstring GetLayoutDescription(const CUserInfo* user, const std::wstring& progId, int dataSet) override;
    // A layout file has no menus: always "<UILayoutDescription />".
    std::wstring GetLayoutDescriptionForMenu(const CUserInfo* user, const std::wstring& progId, int dataSet,
                                             std::int32_t menuId) override;

private:
    std::unique_ptr<ILayoutBuilder> m_layouts;
};
