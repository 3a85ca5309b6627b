#pragma once
#include "foundation/errors/BaseException.h"
#include "foundation/xml/MsXml.h"
#include "tests/support/ErrorOf.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

XmlDocumentPtr LoadXml(std::wstring_view xml);
// The message of a standard exception that the action throws; empty when none.
std::string StandardErrorOf(const std::function<void()>& action);
std::wstring AttributeOf(IXMLDOMNode* context, std::wstring_view xpath, std::wstring_view name);
std::wstring XmlOf(IXMLDOMNode* node);
