#pragma once
#include "foundation/errors/BaseException.h"
#include "foundation/xml/MsXml.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

XmlDocumentPtr LoadXml(std::wstring_view xml);
// The code of the CBaseException that the action throws; 0 when it throws none.
std::uint16_t ErrorOf(const std::function<void()>& action);
// The message of a standard exception that the action throws; empty when none.
std::string StandardErrorOf(const std::function<void()>& action);
std::wstring AttributeOf(IXMLDOMNode* context, std::wstring_view xpath, std::wstring_view name);
std::wstring XmlOf(IXMLDOMNode* node);
