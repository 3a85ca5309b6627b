#pragma once
// The DTM's functions document (DTMFunctionsSchema) and the function objects behind its
// entries. The device family fills it once through the adders; each GetXML writes the current
// enabled, visible, checked and label values for the frame's operation phase. No lock: used on
// the frame's thread.
#include "fdt/documents/FdtEnumerations.h"
#include "fdt/documents/Functions.h"
#include "foundation/xml/MsXml.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

class IDTMBaseCallback;
class IDTMNotification;
class IDTMStatus;

class CFunctionManager
{
public:
    virtual ~CFunctionManager() = default;

    // Keeps the four (none owned, any may be null) and starts an empty functions document.
    virtual void Initialize(const IDTMStatus* status, IDTMNotification* notification, IFunctionUIControls* controls,
                            IDTMBaseCallback* hooks) = 0;

    // The adders register the function first: an id that is taken already is 523 and leaves the
    // document as it was. New entries are appended to the first Functions element.
    virtual CFunctionBase& AddFunction(std::int32_t functionId, std::wstring label, EFunctionAvailability availability,
                                       bool printable) = 0;
    virtual CFunctionBase& AddFunctionWithGUI(std::int32_t functionId, std::wstring label, std::wstring progId,
                                              EFunctionAvailability availability, bool printable) = 0;
    virtual CFunctionBase& AddStandardFunction(std::int32_t functionId, EStandardFunction standardFunction,
                                               std::wstring progId, EFunctionAvailability availability,
                                               bool printable) = 0;
    // An entry without a function object; the keys are language text keys.
    virtual void AddDocument(std::wstring_view labelKey, std::wstring_view helpKey, std::wstring_view path,
                             std::wstring_view programName) = 0;
    // 523 for an id that is taken; the registry owns the function from here on.
    virtual IFunction& RegisterFunction(std::unique_ptr<IFunction> function) = 0;

    // 526 for a text that does not parse or lacks the operation-phase namespace; an unknown
    // phase is 0.
    virtual EOperationPhase GetOperationPhase(std::wstring_view operationPhaseDocument) const = 0;
    virtual void UpdateFunctionStates(EOperationPhase phase) = 0;
    // 528 before Initialize.
    virtual std::wstring GetXML(std::wstring_view operationPhaseDocument) = 0;
    // Replace the document (the registry stays); "{KEY}" attribute values become language texts.
    virtual void LoadTemplate(std::wstring_view xml) = 0;
    virtual void LoadTemplateFromFile(std::wstring_view path) = 0;
    virtual XmlDocumentPtr GetDocument() const = 0;

    // Returns when the function may be started (for print: printed); 530 with the id otherwise.
    // Decided by the document as the last GetXML wrote it, so nothing can start before the frame
    // has fetched the functions once.
    virtual void CheckFunctionAvailable(std::int32_t functionId, bool forPrint) const = 0;
    // The function-call document of the function, after the availability check when asked for.
    virtual std::wstring CreateFunctionCall(std::int32_t functionId, bool check, EOperationPhase phase,
                                            EStandardFunction standardFunction) const = 0;
    virtual std::wstring CreatePrintFunctionCall(std::int32_t functionId, bool check, EOperationPhase phase,
                                                 EStandardFunction standardFunction) const = 0;
    // Carries out an invocation of the frame. A function with a user interface is 530: the frame
    // opens those itself. The frame always receives the finished event unless a hook handled it.
    virtual void ExecuteFunction(const std::wstring& invokeId, std::wstring_view functionCall) = 0;
    // 530 with the call as details when the function has no user interface.
    virtual std::wstring FindActiveXProgId(std::wstring_view functionCall) const = 0;
    // The registered class of that ProgID without braces; 535 with the ProgID when there is none.
    virtual std::wstring FindActiveXClassId(std::wstring_view functionCall) const = 0;
};

class CFunctionManagerImpl final : public CFunctionManager
{
public:
    void Initialize(const IDTMStatus* status, IDTMNotification* notification, IFunctionUIControls* controls,
                    IDTMBaseCallback* hooks) override;
    CFunctionBase& AddFunction(std::int32_t functionId, std::wstring label, EFunctionAvailability availability,
                               bool printable) override;
    CFunctionBase& AddFunctionWithGUI(std::int32_t functionId, std::wstring label, std::wstring progId,
                                      EFunctionAvailability availability, bool printable) override;
    CFunctionBase& AddStandardFunction(std::int32_t functionId, EStandardFunction standardFunction, std::wstring progId,
                                       EFunctionAvailability availability, bool printable) override;
    void AddDocument(std::wstring_view labelKey, std::wstring_view helpKey, std::wstring_view path,
                     std::wstring_view programName) override;
    IFunction& RegisterFunction(std::unique_ptr<IFunction> function) override;
    EOperationPhase GetOperationPhase(std::wstring_view operationPhaseDocument) const override;
    void UpdateFunctionStates(EOperationPhase phase) override;
    std::wstring GetXML(std::wstring_view operationPhaseDocument) override;
    void LoadTemplate(std::wstring_view xml) override;
    void LoadTemplateFromFile(std::wstring_view path) override;
    XmlDocumentPtr GetDocument() const override { return m_document; }
    void CheckFunctionAvailable(std::int32_t functionId, bool forPrint) const override;
    std::wstring CreateFunctionCall(std::int32_t functionId, bool check, EOperationPhase phase,
                                    EStandardFunction standardFunction) const override;
    std::wstring CreatePrintFunctionCall(std::int32_t functionId, bool check, EOperationPhase phase,
                                         EStandardFunction standardFunction) const override;
    void ExecuteFunction(const std::wstring& invokeId, std::wstring_view functionCall) override;
    std::wstring FindActiveXProgId(std::wstring_view functionCall) const override;
    std::wstring FindActiveXClassId(std::wstring_view functionCall) const override;

    // The function-call document (DTMFunctionCallSchema); a standard function 0 writes none.
    static std::wstring MakeFunctionCallDocument(std::int32_t functionId, EOperationPhase phase,
                                                 EStandardFunction standardFunction);
    // 526 for a text that does not parse, is not valid or lacks the namespace; 0 without an id.
    static std::int32_t GetFunctionId(std::wstring_view functionCall);

private:
    XmlNodePtr AppendEntry(std::wstring_view name);
    void AppendStatus(IXMLDOMNode& entry);
    // Registers the function, then writes its entry. A duplicate id (523) thus leaves the
    // document as it is; a write that fails takes the registration back.
    template <typename Function, typename WriteEntry>
    Function& Register(std::unique_ptr<Function> function, WriteEntry&& writeEntry);

    std::map<std::int32_t, std::unique_ptr<IFunction>> m_registry;
    XmlDocumentPtr m_document;
    IDTMNotification* m_notification = nullptr;
    const IDTMStatus* m_status = nullptr;
    IDTMBaseCallback* m_hooks = nullptr;
    IFunctionUIControls* m_controls = nullptr;
};
