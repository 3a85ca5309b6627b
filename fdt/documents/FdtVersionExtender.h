#pragma once
// Everything that differs between the frame's FDT versions: the version, the tag filter for the
// documents handed out, and whether an outgoing call to the frame is allowed in the current
// state. The FDT 1.2 rules allow every call in every state.
#include "fdt/documents/XMLTagFilter.h"
#include "fdt/services/DTMStates.h"

#include <string>

class IDTMStatus;

class CFdtVersionExtenderBase
{
public:
    virtual ~CFdtVersionExtenderBase() = default;
    virtual EFdtVersion GetFdtVersion() const { return EFdtVersion::Fdt12; }
    // Owned by the extender.
    virtual CXMLTagFilterBase& GetXMLTagFilter() = 0;
    virtual bool IsOutgoingCallAllowed(EOutgoingCall) const { return true; }
    // "? Unknown Condition ?" for a value outside the calls.
    virtual std::wstring GetOutgoingCallName(EOutgoingCall call) const;
};

class CFdtVersionExtender_1_2 : public CFdtVersionExtenderBase
{
public:
    explicit CFdtVersionExtender_1_2(const IDTMStatus* status) : m_status(status), m_filter(status) {}
    CXMLTagFilterBase& GetXMLTagFilter() override { return m_filter; }

protected:
    const IDTMStatus* m_status;

private:
    CXMLTagFilter_1_2 m_filter;
};

// Leaves documents as they are and checks outgoing calls against the state.
class CFdtVersionExtender_1_2_1 : public CFdtVersionExtender_1_2
{
public:
    explicit CFdtVersionExtender_1_2_1(const IDTMStatus* status) : CFdtVersionExtender_1_2(status), m_filter(status) {}
    EFdtVersion GetFdtVersion() const override { return EFdtVersion::Fdt121; }
    CXMLTagFilterBase& GetXMLTagFilter() override { return m_filter; }
    // Needs the status interface given at construction.
    bool IsOutgoingCallAllowed(EOutgoingCall call) const override;

private:
    CXMLTagFilter_1_2_1 m_filter;
};
