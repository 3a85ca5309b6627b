#include "fdt/documents/XMLTagFilter.h"

#include "fdt/documents/DocumentXml.h"

#include "fdt/services/DTMStatus.h"
#include "foundation/errors/BaseException.h"
#include "foundation/xml/NamespaceManager.h"
#include "foundation/xml/XMLLoader.h"
#include "foundation/xml/XMLUtilities.h"
#include "foundation/xml/XmlDom.h"
#include "foundation/xml/XmlSelection.h"

#include <algorithm>
#include <array>
#include <vector>

namespace
{
constexpr std::wstring_view parameterDocument = L"ParameterDocument";
constexpr std::wstring_view informationDocument = L"InformationDocument";
constexpr std::wstring_view functionsDocument = L"FunctionsDocument";
constexpr std::wstring_view deviceTypeDocument = L"fdt:DtmDeviceType";

constexpr std::array<std::wstring_view, 4> newerStandardFunctions = {L"fdtIdentify", L"fdtCalibration",
                                                                     L"fdtMainOperation", L"fdtNetworkManagement"};

constexpr std::array<std::wstring_view, 44> newerClassificationIds = {
    L"universal",
    L"analyser",
    L"remoteIO",
    L"analogCombinedIO",
    L"digitalCombinedIO",
    L"recorder",
    L"controller",
    L"angle",
    L"limitSwitch",
    L"converter",
    L"motor",
    L"switchboard",
    L"circuitBreaker",
    L"powerMonitoring",
    L"distributionPanel",
    L"contactor",
    L"protectionStarter",
    L"softStarter",
    L"drive",
    L"axisControl",
    L"motorControlCenter",
    L"controlValve",
    L"electrical",
    L"density",
    L"quality",
    L"speedOrRotaryFrequency",
    L"radiation",
    L"weightMass",
    L"distanceOrPositionPresence",
    L"pushButton",
    L"joystick",
    L"keypad",
    L"pilotLight",
    L"stackLight",
    L"display",
    L"combinedButtonsAndLights",
    L"operatorStation",
    L"generalInput",
    L"generalOutput",
    L"combinedInputOutput",
    L"relay",
    L"timer",
    L"scanner",
    L"programmableController",
};

template <std::size_t N>
bool IsOneOf(const std::array<std::wstring_view, N>& list, std::wstring_view value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

using DocumentXml::SelectAll;

std::wstring Attribute(IXMLDOMNode* node, std::wstring_view name)
{
    return DocumentXml::Attribute(XmlDom::Required(node), name);
}

std::wstring Quoted(std::wstring_view text)
{
    return L"\"" + std::wstring(text) + L"\"";
}

XmlDocumentPtr Parse(const std::wstring& text)
{
    return GetXMLLoader().LoadFromString(text, false, g_NullNamespaceManager);
}
} // namespace

std::wstring CXMLTagFilterBase::Tag() const
{
    return m_status ? m_status->GetTag() : std::wstring();
}

void CXMLTagFilterBase::RemoveXMLAttribute(IXMLDOMNode* node, std::wstring_view attribute,
                                           std::wstring_view documentName, ELogLevel level)
{
    try
    {
        CXMLUtilities::RemoveXMLAttribute(node, attribute);
        GetLogger().Log(level, Tag(), [&] {
            return CLogRecord{FormatSourceLocation(),
                              L"Removed attribute " + Quoted(attribute) + L" from node " +
                                  Quoted(XmlDom::NodeName(*node)) + L" in " + std::wstring(documentName),
                              {}};
        });
    }
    catch (...)
    {
        LogCurrent(Tag(), FormatSourceLocation());
    }
}

void CXMLTagFilterBase::RemoveXMLElement(IXMLDOMNode* node, std::wstring_view documentName, ELogLevel level)
{
    try
    {
        CXMLUtilities::RemoveXMLElement(node);
        GetLogger().Log(level, Tag(), [&] {
            return CLogRecord{FormatSourceLocation(),
                              L"Removed element " + Quoted(XmlDom::NodeName(*node)) + L" from " +
                                  std::wstring(documentName),
                              {}};
        });
    }
    catch (...)
    {
        LogCurrent(Tag(), FormatSourceLocation());
    }
}

void CXMLTagFilterBase::ReplaceXMLElement(IXMLDOMNode* oldNode, IXMLDOMNode* newNode, std::wstring_view documentName,
                                          ELogLevel level)
{
    try
    {
        CXMLUtilities::ReplaceXMLElement(oldNode, newNode);
        GetLogger().Log(level, Tag(), [&] {
            return CLogRecord{FormatSourceLocation(),
                              L"Replaced element " + Quoted(XmlDom::NodeName(*oldNode)) + L" with " +
                                  Quoted(XmlDom::NodeName(*newNode)) + L" from " + std::wstring(documentName),
                              {}};
        });
    }
    catch (...)
    {
        LogCurrent(Tag(), FormatSourceLocation());
    }
}

void CXMLTagFilter_1_2::RemoveAll(IXMLDOMNode& context, std::wstring_view query, std::wstring_view documentName,
                                  ELogLevel level)
{
    for (const auto& node : SelectAll(context, query))
        RemoveXMLElement(node.Get(), documentName, level);
}

void CXMLTagFilter_1_2::RemoveFirst(IXMLDOMNode& context, std::wstring_view query, std::wstring_view documentName,
                                    ELogLevel level)
{
    if (const XmlNodePtr node = SelectNode(context, query))
        RemoveXMLElement(node.Get(), documentName, level);
}

void CXMLTagFilter_1_2::KeepFirst(IXMLDOMNode& context, std::wstring_view query, std::wstring_view documentName)
{
    const auto nodes = SelectAll(context, query);
    for (std::size_t i = 1; i < nodes.size(); ++i)
        RemoveXMLElement(nodes[i].Get(), documentName, ELogLevel::LOG_LEVEL_WARNING);
}

void CXMLTagFilter_1_2::FilterParameterDocument(std::wstring& document)
{
    try
    {
        const XmlDocumentPtr dom = Parse(document);
        IXMLDOMNode& root = *dom.Get();
        if (const XmlNodePtr fdt = SelectNode(root, L"//FDT"))
            RemoveXMLAttribute(fdt.Get(), L"fdt:modifiedInDevice", parameterDocument);
        if (const XmlNodePtr deviceType = SelectNode(root, L"//FDT/fdt:DtmDeviceType"))
            FilterDeviceType(deviceType.Get());
        RemoveAll(root, L"//fdt:ChannelInformation", parameterDocument);
        KeepFirst(root, L"//DtmDevice/BusInformation", parameterDocument);
        for (const auto& bus : SelectAll(root, L"//BusInformation"))
        {
            RemoveXMLAttribute(bus.Get(), L"fdt:busCategory", parameterDocument);
            RemoveFirst(*bus.Get(), L"fdt:BusRedundancy", parameterDocument);
            KeepFirst(*bus.Get(), L"(SlaveAddress|MasterSlaveBus|UserDefinedBus)", parameterDocument);
        }
        RemoveAll(root, L"//fdt:SemanticInformation", parameterDocument);
        RemoveAll(root, L"(//fdt:LowerRawValue|//fdt:UpperRawValue)", parameterDocument);
        RemoveAll(root,
                  L"(//fdt:LowerRange/fdt:StringData|//fdt:LowerRange/fdt:TimeData|//fdt:UpperRange/fdt:StringData|"
                  L"//fdt:UpperRange/fdt:TimeData)",
                  parameterDocument);
        document = XmlDom::Xml(root);
        m_next.FilterParameterDocument(document);
    }
    catch (...)
    {
        LogCurrent(Tag(), FormatSourceLocation());
    }
}

void CXMLTagFilter_1_2::FilterInformationDocument(std::wstring& document)
{
    try
    {
        const XmlDocumentPtr dom = Parse(document);
        IXMLDOMNode& root = *dom.Get();
        RemoveFirst(root, L"//DtmSchemaPaths", informationDocument);
        const XmlNodePtr version = SelectNode(root, L"//FDTVersion");
        RemoveXMLAttribute(version.Get(), L"release", informationDocument);
        RemoveXMLAttribute(version.Get(), L"build", informationDocument);
        for (const auto& deviceType : SelectAll(root, L"//DtmDeviceTypes/fdt:DtmDeviceType"))
            FilterDeviceType(deviceType.Get());
        document = XmlDom::Xml(root);
        m_next.FilterInformationDocument(document);
    }
    catch (...)
    {
        LogCurrent(Tag(), FormatSourceLocation());
    }
}

// Standard functions that only FDT 1.2.1 knows become plain functions labelled with their id.
void CXMLTagFilter_1_2::ConvertStandardFunctions(IXMLDOMNode& document, std::wstring_view query,
                                                 std::wstring_view newName, bool renameFlags)
{
    for (const auto& node : SelectAll(document, query))
    {
        const std::wstring id = DocumentXml::Attribute(*node.Get(), L"./appId:ApplicationId", L"applicationId");
        if (!IsOneOf(newerStandardFunctions, id) || !SelectNode(*node.Get(), L"./appId:ApplicationId"))
            continue;
        const XmlNodePtr copy = CXMLUtilities::CloneNode(node.Get(), newName);
        CXMLUtilities::SetAttributeValue(copy.Get(), L".", L"label", id);
        RemoveFirst(*copy.Get(), L"./appId:ApplicationId", functionsDocument, ELogLevel::LOG_LEVEL_WARNING);
        if (renameFlags)
        {
            for (const auto& [from, to] : {std::pair{L"printableStandardFunction", L"printable"},
                                           std::pair{L"resizableStandardFunction", L"resizable"}})
            {
                if (!SelectNode(*copy.Get(), std::wstring(L"./@") + from))
                    continue;
                CXMLUtilities::SetAttributeValue(copy.Get(), L".", to, Attribute(copy.Get(), from));
                RemoveXMLAttribute(copy.Get(), from, functionsDocument, ELogLevel::LOG_LEVEL_WARNING);
            }
        }
        ReplaceXMLElement(node.Get(), copy.Get(), functionsDocument, ELogLevel::LOG_LEVEL_WARNING);
    }
}

void CXMLTagFilter_1_2::FilterFunctionsDocument(std::wstring& document)
{
    try
    {
        const XmlDocumentPtr dom = Parse(document);
        IXMLDOMNode& root = *dom.Get();
        if (const XmlNodePtr fdt = SelectNode(root, L"//FDT"))
            RemoveXMLAttribute(fdt.Get(), L"defaultFunctionId", functionsDocument);
        for (const auto& group : SelectAll(root, L"(//Functions|//StandardFunctions)"))
            RemoveXMLAttribute(group.Get(), L"moduleId", functionsDocument);
        ConvertStandardFunctions(root, L"//StandardFunctions", L"Functions", false);
        ConvertStandardFunctions(root, L"//StandardFunction", L"Function", true);
        for (const auto& id : SelectAll(root, L"//Function/appId:FDTApplicationIds/appId:ApplicationId"))
            if (IsOneOf(newerStandardFunctions, Attribute(id.Get(), L"applicationId")))
                RemoveXMLElement(id.Get(), functionsDocument, ELogLevel::LOG_LEVEL_WARNING);
        document = XmlDom::Xml(root);
        m_next.FilterFunctionsDocument(document);
    }
    catch (...)
    {
        LogCurrent(Tag(), FormatSourceLocation());
    }
}

void CXMLTagFilter_1_2::FilterDeviceType(IXMLDOMNode* deviceType)
{
    if (!deviceType)
        return;
    try
    {
        IXMLDOMNode& node = *deviceType;
        RemoveXMLAttribute(deviceType, L"deviceTypeInformationPath", deviceTypeDocument);
        if (IsOneOf(newerClassificationIds, Attribute(deviceType, L"classificationId")))
            RemoveXMLAttribute(deviceType, L"classificationId", deviceTypeDocument);
        RemoveXMLAttribute(deviceType, L"dtmDevTypeID", deviceTypeDocument);
        RemoveXMLAttribute(deviceType, L"dtmDevTypeIDVersion", deviceTypeDocument);
        RemoveAll(node, L".//fdt:BusCategories/fdt:BusCategory/fdt:PhysicalLayer", deviceTypeDocument);

        // FDT 1.2 knows one icon without a graphic state: the plain one, or else the first.
        const auto icons = SelectAll(node, L".//fdt:DeviceIcon");
        const auto plain = std::find_if(icons.begin(), icons.end(), [](const XmlNodePtr& icon) {
            return !SelectNode(*icon.Get(), L"@deviceGraphicState");
        });
        const auto kept = plain != icons.end() ? plain : icons.begin();
        if (kept == icons.begin() && plain == icons.end() && !icons.empty())
            RemoveXMLAttribute(kept->Get(), L"deviceGraphicState", deviceTypeDocument);
        for (auto icon = icons.begin(); icon != icons.end(); ++icon)
            if (icon != kept)
                RemoveXMLElement(icon->Get(), deviceTypeDocument);

        RemoveFirst(node, L".//fdt:DtmDocuments", deviceTypeDocument);
        RemoveAll(node, L".//fdt:DeviceBitmap", deviceTypeDocument);
        RemoveFirst(node, L".//fdt:ClassificationIds", deviceTypeDocument);
        RemoveFirst(node, L".//fdt:DataSetFormats", deviceTypeDocument);
        RemoveFirst(node, L"(.//fdt:DeviceTypeVariants|.//fdt:DeviceTypeVariant)", deviceTypeDocument);
    }
    catch (...)
    {
        LogCurrent(Tag(), FormatSourceLocation());
    }
}
