#pragma once
// What the parameter document needs of a bus information (the HART slave address, the PROFIBUS
// master-slave bus): its BusInformation element, and reading its values back from a document.
#include "foundation/xml/MsXml.h"

#include <string>

class IBusInformation
{
public:
    // A new BusInformation element in a document of the bus information's own, carrying the
    // bus-specific child; the caller may insert it anywhere.
    virtual XmlNodePtr GetNode() = 0;
    // Reads the values from the BusInformation element of a parameter document text.
    virtual void Parse(const std::wstring& parameterDocument) = 0;

protected:
    ~IBusInformation() = default;
};
