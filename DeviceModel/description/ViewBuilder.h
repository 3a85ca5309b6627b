#pragma once
// Writes the ViewData document: the control data of every control of one view, in the view's
// order, so that the online user interface fills a whole view with one request. A tag that is a
// decimal number is a parameter id; any other non-empty tag names a device method, which gets a
// method button description.
//
// One request at a time (the UI service's view requests come on the frame's thread). The
// parameter set's lock is held for each parameter read, never around a method lookup.
#include "DeviceModel/description/ParameterDescriptionBuilder.h"

#include <cstdint>
#include <string>

class IMethodOperations;
class IVirtualMemory;

class IViewBuilder
{
public:
    virtual ~IViewBuilder() = default;
    // From the online user interface's ListOfControls; carries preEditActionFlag.
    virtual std::wstring GetViewData(const std::wstring& listOfControls) = 0;
    // From the view of a UILayoutDescription; no preEditActionFlag.
    virtual std::wstring GetViewData(const std::wstring& layoutDescription, std::int32_t viewId) = 0;
    virtual void SetVirtualMemory(IVirtualMemory* memory) = 0;
    // Not owned.
    virtual void SetParameterDescriptionBuilder(IParameterDescriptionBuilder* builder) = 0;
};

class CViewBuilder final : public IViewBuilder
{
public:
    // None of them is owned; each may be none.
    CViewBuilder(IParameterDescriptionBuilder* describer, IMethodOperations* operations, IVirtualMemory* memory);

    // A request that fails is logged and answers "<ViewData />": never the data of an earlier
    // request, which may belong to another view or data set.
    std::wstring GetViewData(const std::wstring& listOfControls) override;
    std::wstring GetViewData(const std::wstring& layoutDescription, std::int32_t viewId) override;
    void SetVirtualMemory(IVirtualMemory* memory) override;
    void SetParameterDescriptionBuilder(IParameterDescriptionBuilder* builder) override { m_describer = builder; }

private:
    std::wstring BuildFromList(const std::wstring& listOfControls);
    std::wstring BuildFromLayout(const std::wstring& layoutDescription, std::int32_t viewId);
    std::wstring Describe(std::uint32_t id, bool enabled) const;
    bool HasPreEditAction(std::uint32_t id) const;
    std::wstring MethodElement(const std::wstring& name) const;
    std::wstring Finish(const std::wstring& raw);
    using Build = std::wstring (*)(CViewBuilder& self, const std::wstring& text, std::int32_t viewId);
    std::wstring Guard(Build build, const std::wstring& text, std::int32_t viewId);

    IVirtualMemory* m_memory;
    IParameterDescriptionBuilder* m_describer;
    IMethodOperations* m_operations;
};
