#pragma once
// The device model's source of documentation documents (DTMDocumentationSchema) and the start of
// print requests. It keeps three kinds of content: ready-made documentation texts per function
// id (the online user interface's user documentation), documentations made of sections of
// parameter ids (printed from the offline data set), and navigation documentations (a
// documentation registered with a data set: printed by walking the navigation tree of the
// function's user interface, after reading the shown parameters from the device when online
// printing is asked for).
//
// Threads: registrations at start-up on the frame's thread; user documentation and printing on
// the command worker, one request at a time. No lock of its own. The layout requests of a walk
// hold the parameter lock, so they never interleave with the frame's layout requests; the
// device reads between them do not hold it.
#include "DeviceModel/services/DocumentationSections.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CDeviceType;
class CDocumentation;
class CFunctionManager;
class CParameterLock;
class CUserInfo;
class ICommonServices;
class ICommunication;
class IDTMNotification;
class IDTMStatus;
class IParameters;
class IUIService;
class IVirtualMemory;
struct IXMLDOMNode;

class IDocumentationService
{
public:
    virtual ~IDocumentationService() = default;
    // Checks that the function exists and may be printed, then asks the frame to print it.
    // Failures are logged, never thrown.
    virtual void RequestPrinting(const std::wstring& functionId) = 0;
    // False when the id holds a text already (the first stays) or on a failure.
    virtual bool RegisterFunctionDocumentation(std::int32_t functionId, const std::wstring& documentation) = 0;
    virtual bool AddDocumentation(std::int32_t id, const std::wstring& title,
                                  const std::wstring& firstSectionTitle) = 0;
    virtual bool AddDocumentSection(std::int32_t sectionId, const std::wstring& title,
                                    std::int32_t documentationId) = 0;
    virtual bool RemoveDocumentSection(std::int32_t sectionId, std::int32_t documentationId) = 0;
    // True whenever the documentation exists, even when the section does not (nothing is added).
    virtual bool AddSectionEntry(std::int32_t parameterId, std::int32_t documentationId, std::int32_t sectionId) = 0;
    virtual bool RemoveSectionEntry(std::int32_t parameterId, std::int32_t documentationId, std::int32_t sectionId) = 0;
    // Function documentation first, then documentations. Empty for an unknown id; a failure is
    // logged, told to the frame and answered empty.
    virtual std::wstring GetDocumentation(std::int32_t id, bool online) = 0;
    // Empty for a function call that cannot be read.
    virtual std::wstring GetFunctionDocumentation(const std::wstring& functionCall, bool online) = 0;
    // The title of section 0; the documentation's own title stays.
    virtual void SetDocumentationTitle(const std::wstring& title, std::int32_t documentationId) = 0;
    virtual bool RemoveFunctionDocumentation(std::int32_t functionId) = 0;
};

// What the documentation service uses of the DTM base and the device model; nothing is owned.
struct CDocumentationServiceContext
{
    IDTMNotification* notification = nullptr; // print, error and progress events
    const IDTMStatus* status = nullptr;       // whether a communication is set
    const CUserInfo* userInfo = nullptr;      // the user whose layouts are printed
    ICommonServices* services = nullptr;
    IParameters* parameters = nullptr;
    const CDeviceType* deviceType = nullptr;
    const CFunctionManager* functionManager = nullptr;
    ICommunication* communication = nullptr;
};

class CDocumentationService final : public IDocumentationService
{
public:
    explicit CDocumentationService(const CDocumentationServiceContext& context);
    ~CDocumentationService() override;

    void RequestPrinting(const std::wstring& functionId) override;
    bool RegisterFunctionDocumentation(std::int32_t functionId, const std::wstring& documentation) override;
    bool AddDocumentation(std::int32_t id, const std::wstring& title, const std::wstring& firstSectionTitle) override;
    bool AddDocumentSection(std::int32_t sectionId, const std::wstring& title, std::int32_t documentationId) override;
    bool RemoveDocumentSection(std::int32_t sectionId, std::int32_t documentationId) override;
    bool AddSectionEntry(std::int32_t parameterId, std::int32_t documentationId, std::int32_t sectionId) override;
    bool RemoveSectionEntry(std::int32_t parameterId, std::int32_t documentationId, std::int32_t sectionId) override;
    std::wstring GetDocumentation(std::int32_t id, bool online) override;
    std::wstring GetFunctionDocumentation(const std::wstring& functionCall, bool online) override;
    void SetDocumentationTitle(const std::wstring& title, std::int32_t documentationId) override;
    bool RemoveFunctionDocumentation(std::int32_t functionId) override;

    // Registered with a data set, the documentation is printed from the navigation tree of the
    // function's user interface in that data set.
    bool AddDocumentation(std::int32_t id, int dataSet, const std::wstring& title,
                          const std::wstring& firstSectionTitle);
    // Not owned; needed by navigation documentations.
    void SetUIService(IUIService* service) { m_uiService = service; }

    // The func:functionId of a function-call document; throws when it cannot be read.
    static std::int32_t GetFunctionCallId(const std::wstring& functionCall);

private:
    struct CWalk;

    std::wstring BuildDocumentation(std::int32_t id, bool online);
    std::wstring WriteSections(CDMDocumentation& documentation, IVirtualMemory& memory, CDocumentation& document);
    std::wstring WalkNavigation(std::int32_t id, bool online, CDocumentation& document);
    void DocumentEntry(IXMLDOMNode& entry, CWalk& walk);
    // False once the device no longer answers; a refused read is reported and the walk reads on.
    bool UploadParametersForOnlinePrinting(const std::vector<std::int32_t>& ids, CWalk& walk);
    void InsertDocumentVariable(std::int32_t id, IVirtualMemory* memory, CDocumentation& document);
    IVirtualMemory* FindVirtualMemory(int dataSet) const;
    // The layout requests of a walk hold the parameter lock, as the frame's own requests do, so
    // the menu builder's working state is never shared between the two threads.
    CParameterLock* LayoutLock() const;
    void LogError(const std::wstring& text, const std::wstring& details) const;

    std::map<std::int32_t, std::wstring> m_functionDocumentation;
    std::map<std::int32_t, std::unique_ptr<CDMDocumentation>> m_documentations;
    std::map<std::int32_t, int> m_navigationDataSets;
    CDocumentationServiceContext m_context;
    IUIService* m_uiService = nullptr;
};
