#pragma once
// The function objects behind the entries of the functions document: whether an entry is
// enabled, visible and checked, and its label, asked each time the document is handed out.
// Owned by the function manager, which registers each one before it can be asked.
#include "fdt/services/DTMStates.h"

#include <cstdint>
#include <string>
#include <vector>

class IDTMNotification;
class IDTMStatus;

enum class EFunctionAvailability : std::int32_t
{
    FunctionAvailableOnline = 0,  // only while the communication is set
    FunctionAvailableOffline = 1, // only while it is not
    FunctionAvailableAlways = 2,  // any other value counts as this
};

class IFunction
{
public:
    virtual ~IFunction() = default;
    virtual std::int32_t GetFunctionId() const = 0;
    virtual bool IsEnabled(EOperationPhase phase) const = 0;
    virtual bool IsVisible(EOperationPhase phase) const = 0;
    virtual bool IsChecked(EOperationPhase phase) const = 0;
    // The entry's label is rewritten from GetLabel whenever the document is handed out.
    virtual bool HasDynamicLabel() const = 0;
    virtual std::wstring GetLabel() const = 0;
};

// A function whose user interface is an ActiveX control that the frame opens itself.
class IFunctionActiveXInfo
{
public:
    virtual ~IFunctionActiveXInfo() = default;
    virtual std::wstring GetProgId() const = 0;
};

class IFunctionCommand
{
public:
    virtual ~IFunctionCommand() = default;
    // `notification` may be null: then the end is not reported.
    virtual void Execute(const std::wstring& invokeId, IDTMNotification* notification) = 0;
};

// What a function with a user interface needs of the registry of open online UI controls; the
// UI manager of the DTM core implements it.
class IFunctionUIControls
{
public:
    // A key registered as "<key>.<id>=FunctionId" matches the key with that function id; any
    // other registration matches the key exactly.
    virtual bool IsControlRegistered(const std::wstring& key, std::int32_t functionId) = 0;
    // True when the frame accepted the request to open the function's user interface.
    virtual bool OpenControlRequest(const IFunction& function) = 0;

protected:
    ~IFunctionUIControls() = default;
};

class CFunctionBase : public IFunction
{
public:
    explicit CFunctionBase(std::int32_t functionId) : m_functionId(functionId) {}

    void SetStatus(const IDTMStatus* status) { m_status = status; }
    void SetAvailability(EFunctionAvailability availability) { m_availability = availability; }
    // A text key or a literal label; makes the label dynamic.
    void SetLabel(std::wstring label);
    bool IsCommunicationSet() const;

    std::int32_t GetFunctionId() const override { return m_functionId; }
    bool IsEnabled(EOperationPhase phase) const override;
    bool IsVisible(EOperationPhase) const override { return m_visible; }
    bool IsChecked(EOperationPhase) const override { return m_checked; }
    bool HasDynamicLabel() const override { return m_dynamicLabel; }
    // The language text of the label when the language has one, else the label itself.
    std::wstring GetLabel() const override;

private:
    std::int32_t m_functionId;
    std::vector<EOperationPhase> m_enablingPhases; // empty: every phase
    bool m_checked = false;
    bool m_visible = true;
    bool m_active = true;
    const IDTMStatus* m_status = nullptr;
    EFunctionAvailability m_availability = EFunctionAvailability::FunctionAvailableAlways;
    std::wstring m_label;
    bool m_dynamicLabel = false;
};

class CFunctionActiveX : public CFunctionBase, public IFunctionActiveXInfo, public IFunctionCommand
{
public:
    CFunctionActiveX(std::int32_t functionId, std::wstring progId, IFunctionUIControls* controls)
        : CFunctionBase(functionId), m_progId(std::move(progId)), m_controls(controls)
    {}
    // Disabled while its user interface is open.
    bool IsEnabled(EOperationPhase phase) const override;
    std::wstring GetProgId() const override { return m_progId; }
    void Execute(const std::wstring& invokeId, IDTMNotification* notification) override;

private:
    std::wstring m_progId;
    IFunctionUIControls* m_controls;
};
