#include "DeviceModel/description/MenuBuilder.h"

#include "DeviceModel/commands/CommandData.h"
#include "DeviceModel/methods/Operations.h"
#include "DeviceModel/parameters/EnumParameter.h"
#include "DeviceModel/parameters/NumericParameter.h"
#include "DeviceModel/parameters/ParameterLock.h"
#include "DeviceModel/parameters/StringParameter.h"
#include "fdt/base/BrandingManager.h"
#include "fdt/documents/UILayoutWriter.h"
#include "fdt/documents/UserInfo.h"
#include "foundation/errors/BaseException.h"
#include "foundation/text/LanguageSupport.h"
#include "foundation/text/TextFormat.h"
#include "foundation/text/Translator.h"
#include "foundation/xml/NamespaceManager.h"
#include "foundation/xml/XMLLoader.h"
#include "foundation/xml/XMLUtilities.h"
#include "foundation/xml/XmlDom.h"
#include "foundation/xml/XmlSelection.h"

namespace
{
constexpr wchar_t DefaultDocument[] =
    L"<UILayoutDescription><NavigationArea/><ApplicationArea enableIconTooltip='1'>\t"
    L"<GenericView viewId='0' layoutManager='SingleColumnLayout'/></ApplicationArea></UILayoutDescription>";

struct LayoutNodes
{
    XmlDocumentPtr document;
    XmlNodePtr root;
    XmlNodePtr navigation;
    XmlNodePtr application;
};

LayoutNodes LoadDefaultDocument()
{
    LayoutNodes nodes;
    nodes.document = GetXMLLoader().LoadFromString(DefaultDocument, false, g_NullNamespaceManager);
    nodes.root = SelectNode(*nodes.document.Get(), L"/UILayoutDescription");
    nodes.navigation = SelectNode(*nodes.document.Get(), L"//NavigationArea");
    nodes.application = SelectNode(*nodes.document.Get(), L"//ApplicationArea");
    XmlDom::Required(nodes.root.Get());
    XmlDom::Required(nodes.navigation.Get());
    XmlDom::Required(nodes.application.Get());
    return nodes;
}

void Set(IXMLDOMNode& node, std::wstring_view name, std::wstring_view value)
{
    CXMLUtilities::SetAttributeValue(&node, L".", name, value);
}

XmlNodePtr Append(IXMLDOMNode& parent, std::wstring_view name)
{
    const XmlDocumentPtr document = XmlDom::OwnerDocument(parent);
    const XmlNodePtr element = XmlDom::CreateNode(*document.Get(), NODE_ELEMENT, name, L"");
    return XmlDom::AppendChild(parent, *element.Get());
}

// The user of a request; a missing user counts as one without user information.
long MaskOf(const CUserInfo* user)
{
    return user ? GetAccessRightsMask(*user) : GetAccessRightsMask(CUserInfo());
}

// Gives an item without rights of its own the root's rights, and so on down the tree.
void ApplyDefaultAccessRights(IMenuItem& item, long rootRights)
{
    if (item.GetAccessRights() == 0)
        item.AddAccessRights(rootRights);
    for (long i = 0; i < item.GetChildCount(); ++i)
        ApplyDefaultAccessRights(*item.GetChild(i), rootRights);
}

// Removes, below `node`, the entries whose view would be empty; true when `node` itself went.
bool RemoveEmptyEntries(IXMLDOMNode& node, IXMLDOMNode& area)
{
    bool allRemoved = true;
    for (XmlNodePtr child = XmlDom::FirstChild(node); child;)
    {
        const XmlNodePtr next = XmlDom::NextSibling(*child.Get());
        allRemoved = RemoveEmptyEntries(*child.Get(), area) && allRemoved;
        child = next;
    }
    const std::wstring id = CXMLUtilities::GetAttributeValue(&node, L".", L"assignedApplicationViewId", false);
    if (id.empty())
        return false;
    const XmlNodePtr view = SelectNode(area, L".//GenericView[@viewId='" + id + L"']");
    if (!allRemoved || !view || XmlDom::FirstChild(*view.Get()))
        return false;
    CXMLUtilities::RemoveXMLElement(&node);
    return true;
}

// A parameter's control as its value type shows it: what the type keeps of the menu record's
// read-only flag, auto size and help context id (-1 for none) is already applied.
struct ParameterControl
{
    IXMLDOMNode& view;
    CPrimitiveParameter& parameter;
    std::wstring tag;
    bool readOnly;
    bool autoSize;
    long helpContextId;
};

// Appends the control to the view; `element` is the row's element name.
using WriteControl = XmlNodePtr (*)(const ParameterControl& control, const wchar_t* element);

XmlNodePtr AppendTagged(const ParameterControl& control, const wchar_t* element)
{
    const XmlNodePtr node = Append(control.view, element);
    Set(*node.Get(), L"tag", control.tag);
    return node;
}

void SetHelp(IXMLDOMNode& node, const ParameterControl& control)
{
    if (control.helpContextId != -1)
        Set(node, L"helpContextID", std::to_wstring(control.helpContextId));
}

void SetReadOnly(IXMLDOMNode& node, const ParameterControl& control)
{
    if (control.readOnly)
        Set(node, L"enabled", L"0");
}

// Text, packed ASCII, date and combo box controls.
XmlNodePtr WritePlain(const ParameterControl& control, const wchar_t* element)
{
    const XmlNodePtr node = AppendTagged(control, element);
    SetHelp(*node.Get(), control);
    if (auto* text = dynamic_cast<CStringParameter*>(&control.parameter); text && control.autoSize)
    {
        Set(*node.Get(), L"autoSize", L"1");
        Set(*node.Get(), L"stringLength", std::to_wstring(text->GetSize()));
    }
    SetReadOnly(*node.Get(), control);
    return node;
}

XmlNodePtr WriteNumeric(const ParameterControl& control, const wchar_t* element)
{
    const XmlNodePtr node = AppendTagged(control, element);
    SetReadOnly(*node.Get(), control);
    SetHelp(*node.Get(), control);
    if (auto* numeric = dynamic_cast<CNumericParameter*>(&control.parameter))
        if (const std::wstring format = numeric->GetNumericOptions().GetEditFormat(); !format.empty())
            Set(*node.Get(), L"editFormat", format);
    return node;
}

// An enumeration whose auxiliary value is 2 shows its values as option buttons; any other is a
// combo box.
XmlNodePtr WriteEnumeration(const ParameterControl& control, const wchar_t* element)
{
    auto* enumeration = dynamic_cast<CEnumParameter*>(&control.parameter);
    if (!enumeration || enumeration->GetAuxiliaryValue() != 2)
        return WritePlain(control, element);
    const XmlNodePtr node = AppendTagged(control, L"FdtOptionControl");
    SetHelp(*node.Get(), control);
    Set(*node.Get(), L"enabled", control.readOnly ? L"0" : L"1");
    // The enumerations of this system keep the defaults: not horizontal, no items per line.
    Set(*node.Get(), L"horizontal", L"0");
    Set(*node.Get(), L"itemsEachLine", L"-1");
    for (const CPossibleEnumValue& entry : enumeration->GetEntries())
        CUILayoutWriter::AddChoiceElement(node.Get(), GetLanguageText(entry.GetDescription()),
                                          std::to_wstring(entry.GetValue()));
    return node;
}

// A bit enumeration whose auxiliary value is 1 shows its bits as LEDs.
XmlNodePtr WriteBits(const ParameterControl& control, const wchar_t* element)
{
    auto* bits = dynamic_cast<CBitEnumParameter*>(&control.parameter);
    const XmlNodePtr node = AppendTagged(control, bits && bits->GetAuxiliaryValue() == 1 ? L"FdtLEDControl" : element);
    SetReadOnly(*node.Get(), control);
    const XmlNodePtr list = Append(*node.Get(), L"BitEnumeratorList");
    if (bits)
        for (const CPossibleEnumValue& bit : bits->GetEntries())
        {
            const XmlNodePtr entry = Append(*list.Get(), L"BitEnumerator");
            Set(*entry.Get(), L"label", L"{" + bit.GetDescription() + L"}");
            Set(*entry.Get(), L"value", std::to_wstring(bit.GetValue()));
            if (!bit.GetHelp().empty())
                Set(*entry.Get(), L"tooltip", L"{" + bit.GetHelp() + L"}");
            Set(*entry.Get(), L"status", L"ok");
        }
    return node;
}

// What a value type keeps of the menu record; the read-only flag always passes on.
enum EKeeps : unsigned
{
    KeepsNothing = 0,
    KeepsAutoSize = 1,
    KeepsHelp = 2,
    AlwaysReadOnly = 4, // read-only whatever the record says
};

struct ValueTypeRow
{
    EValueType first;
    EValueType last;
    const wchar_t* element;
    WriteControl write;
    unsigned keeps;
};

// Value types without a row have no control.
constexpr ValueTypeRow valueTypeRows[] = {
    {EValueType::UInt8, EValueType::UInt32, L"FdtNumericControl", &WriteNumeric, KeepsHelp},
    {EValueType::Int8, EValueType::Int32, L"FdtNumericControl", &WriteNumeric, KeepsHelp},
    {EValueType::Index8, EValueType::Index32, L"FdtCustomComboBoxControl", &WritePlain, KeepsNothing},
    {EValueType::Float, EValueType::Double, L"FdtNumericControl", &WriteNumeric, KeepsHelp},
    {EValueType::Enum8, EValueType::Enum32, L"FdtCustomComboBoxControl", &WriteEnumeration, KeepsHelp},
    {EValueType::BitEnum8, EValueType::BitEnum32, L"FdtBitEnumeratedControl", &WriteBits, KeepsNothing},
    {EValueType::PackedAscii, EValueType::PackedAscii, L"FdtPackedAsciiControl", &WritePlain, KeepsAutoSize},
    {EValueType::Ascii, EValueType::BitString, L"FdtTextControl", &WritePlain, KeepsAutoSize | KeepsHelp},
    {EValueType::OctetString, EValueType::OctetString, L"FdtTextControl", &WritePlain, KeepsAutoSize},
    {EValueType::Date, EValueType::Date, L"FdtDatePickerControl", &WritePlain, KeepsHelp},
    {EValueType::Time, EValueType::Time, L"FdtTextControl", &WritePlain, KeepsAutoSize | KeepsHelp},
    {EValueType::CustomDate, EValueType::CustomDate, L"FdtDatePickerControl", &WritePlain, KeepsHelp},
    {EValueType::FFType100, EValueType::FFType103, L"FdtTextControl", &WritePlain, KeepsAutoSize},
    {EValueType::FFType104, EValueType::FFType104, L"FdtTextControl", &WritePlain, KeepsAutoSize | AlwaysReadOnly},
};

const ValueTypeRow* FindValueTypeRow(EValueType type)
{
    for (const ValueTypeRow& row : valueTypeRows)
        if (IsIn(ToCode(type), ToCode(row.first), ToCode(row.last)))
            return &row;
    return nullptr;
}
} // namespace

CMenuBuilder::~CMenuBuilder() = default;

CMenuBuilder::CUIControlMenuRecord* CMenuBuilder::FindUIControl(const std::wstring& progId) const
{
    for (const auto& control : m_controls)
        if (control->progId == progId)
            return control.get();
    return nullptr;
}

// ---- building the trees

void CMenuBuilder::AddUIControl(const std::wstring& progId, bool hide)
{
    auto record = std::make_unique<CUIControlMenuRecord>();
    record->progId = progId;
    record->hide = hide;
    record->root = std::make_unique<CMenuItemBase>(CMenuItemBase::RootId, L"", nullptr, true);
    record->root->AddAccessRights(AccessAll);
    m_currentMenu = record->root.get();
    m_controls.push_back(std::move(record));
}

CMenuControlRecord& CMenuBuilder::AddRecord(EMenuControlKind kind)
{
    auto record = std::make_unique<CMenuControlRecord>();
    record->kind = kind;
    CMenuControlRecord& added = *record;
    XmlDom::Required(m_currentMenu).AddControl(std::move(record));
    return added;
}

void CMenuBuilder::AddParameter(long id, bool visible, bool readOnly, bool autoSize, long helpContextId)
{
    CMenuControlRecord& record = AddRecord(EMenuParameter);
    record.id = id;
    record.visible = visible;
    record.readOnly = readOnly;
    record.autoSize = autoSize;
    record.helpContextId = helpContextId;
}

void CMenuBuilder::AddCustomDialog(long id)
{
    AddRecord(EMenuCustomDialog).id = id;
}

void CMenuBuilder::AddFloatBar(long id, bool horizontal, bool visible)
{
    CMenuControlRecord& record = AddRecord(EMenuFloatBar);
    record.id = id;
    record.horizontal = horizontal;
    record.visible = visible;
}

void CMenuBuilder::AddMethod(const std::wstring& name, bool visible)
{
    CMenuControlRecord& record = AddRecord(EMenuMethod);
    record.text = name;
    record.visible = visible;
}

void CMenuBuilder::AddCaption(const std::wstring& text, bool visible)
{
    CMenuControlRecord& record = AddRecord(EMenuCaption);
    record.text = text;
    record.visible = visible;
}

void CMenuBuilder::AddStaticText(const std::wstring& text, bool visible)
{
    CMenuControlRecord& record = AddRecord(EMenuStaticText);
    record.text = text;
    record.visible = visible;
}

void CMenuBuilder::AddIndexedParameter(long id, std::span<const CIndexEntry> indexList, bool visible, bool readOnly)
{
    CMenuControlRecord& record = AddRecord(EMenuIndexedParameter);
    record.id = id;
    record.indexList.assign(indexList.begin(), indexList.end());
    record.visible = visible;
    record.readOnly = readOnly;
}

void CMenuBuilder::AddImage(const std::wstring& path)
{
    AddRecord(EMenuImage).text = path;
}

void CMenuBuilder::AddColumnBreak()
{
    AddRecord(EMenuColumnBreak);
    m_currentMenu->SetDoubleColumn(1);
}

void CMenuBuilder::AddNewRow()
{
    AddRecord(EMenuNewRow);
    m_currentMenu->SetDoubleColumn(1);
}

void CMenuBuilder::SetVerticalDivider(bool divider)
{
    XmlDom::Required(m_currentMenu).SetVerticalDivider(divider);
    m_currentMenu->SetDoubleColumn(1);
}

void CMenuBuilder::AddAccessRights(long bits)
{
    XmlDom::Required(m_currentMenu).AddAccessRights(bits);
}

void CMenuBuilder::OpenMenu(std::unique_ptr<CMenuItemBase> item)
{
    IMenuItem* opened = item.get();
    XmlDom::Required(m_currentMenu).AddChild(std::move(item));
    m_currentMenu = opened;
}

void CMenuBuilder::BeginMenu(long id, const std::wstring& name, const std::wstring& label, bool shownInNavigation,
                             long helpContextId)
{
    auto item = std::make_unique<CMenuItemBase>(id, label, m_currentMenu, shownInNavigation);
    item->SetHelpContextId(helpContextId);
    m_menus[id] = item.get();
    OpenMenu(std::move(item));
    if (ICommonServices* services = GetCommonServices())
    {
        INameLookup& names = services->GetNameLookup();
        if (!names.HasID(id))
            names.AddName(id, name);
    }
}

void CMenuBuilder::BeginMenuItem(const std::wstring& label, const std::wstring& name, bool shownInNavigation)
{
    const long id = ++m_automaticId;
    OpenMenu(std::make_unique<CMenuItemBase>(id, label, m_currentMenu, shownInNavigation));
    if (ICommonServices* services = GetCommonServices())
        services->GetNameLookup().AddName(id, name.empty() ? FormatText(L"MenuItem%d", id) : name);
}

void CMenuBuilder::EndMenu()
{
    IMenuItem* parent = XmlDom::Required(m_currentMenu).GetParent();
    if (parent && !parent->GetParent())
        ApplyDefaultAccessRights(*m_currentMenu, parent->GetAccessRights());
    m_currentMenu = parent;
}

IMenuItem* CMenuBuilder::GetMenu(long id) const
{
    const auto found = m_menus.find(id);
    return found != m_menus.end() ? found->second : nullptr;
}

IMenuItem* CMenuBuilder::FindMenuItem(long userMask, IMenuItem* item, long id)
{
    if (!item)
        return nullptr;
    if (item->GetId() == id && IsPermitted(*item, userMask))
        return item;
    for (long i = 0; i < item->GetChildCount(); ++i)
        if (IMenuItem* found = FindMenuItem(userMask, item->GetChild(i), id))
            return found;
    return nullptr;
}

IMenuItem* CMenuBuilder::FindMenuItemByName(long userMask, const std::wstring& progId, const std::wstring& name) const
{
    const CUIControlMenuRecord* control = FindUIControl(progId);
    ICommonServices* services = GetCommonServices();
    if (!control || !services)
        return nullptr;
    try
    {
        return FindMenuItem(userMask, control->root.get(), services->GetNameLookup().GetIDForName(name));
    }
    catch (...)
    {
        return nullptr; // a name the lookup does not hold
    }
}

CPrimitiveParameter* CMenuBuilder::GetPrimitiveParameter(long dataSet, long id) const
{
    IParameters* parameters = GetParameters();
    if (!parameters)
        return nullptr;
    CParameterLockHold hold(GetLock());
    CParameterBase* parameter = parameters->GetVirtualMemory(dataSet).GetParameter(id);
    return parameter && parameter->GetKind() == EParameterKind::Primitive ? static_cast<CPrimitiveParameter*>(parameter)
                                                                          : nullptr;
}

// ---- the navigation tree

std::wstring CMenuBuilder::GetLayoutDescription(const CUserInfo* user, const std::wstring& progId, int dataSet)
{
    CParameterLockHold hold(GetLock());
    m_currentMemory = &XmlDom::Required(GetParameters()).GetVirtualMemory(dataSet);
    m_userMask = MaskOf(user);
    const LayoutNodes nodes = LoadDefaultDocument();
    if (const CUIControlMenuRecord* control = FindUIControl(progId))
    {
        Set(*nodes.root.Get(), L"progId", control->progId);
        Set(*nodes.navigation.Get(), L"hide", control->hide ? L"1" : L"0");
        try
        {
            IMenuItem& root = *control->root;
            for (long i = 0; i < root.GetChildCount(); ++i)
            {
                IMenuItem& child = *root.GetChild(i);
                if (child.IsShownInNavigation() && IsPermitted(child, m_userMask))
                    BuildEntryXml(child, *nodes.navigation.Get());
            }
        }
        catch (...)
        {
            LogCurrent(L"Error in CMenuBuilder::GetLayoutDescription()", FormatSourceLocation());
        }
    }
    RemoveEmptyEntries(*nodes.navigation.Get(), *nodes.application.Get());
    CTranslator().TranslateAttributeValues(nodes.document.Get());
    return XmlDom::Xml(*nodes.document.Get());
}

void CMenuBuilder::BuildEntryXml(IMenuItem& item, IXMLDOMNode& parent)
{
    const XmlNodePtr entry = Append(parent, L"Entry");
    Set(*entry.Get(), L"label", item.GetLabel());
    Set(*entry.Get(), L"assignedApplicationViewId", std::to_wstring(item.GetId()));
    if (item.GetParent() && item.GetParent()->GetId() == CMenuItemBase::RootId)
        Set(*entry.Get(), L"tag", L"RootItem");
    for (long i = 0; i < item.GetChildCount(); ++i)
    {
        IMenuItem& child = *item.GetChild(i);
        if (child.IsShownInNavigation() && IsPermitted(child, m_userMask))
            BuildEntryXml(child, *entry.Get());
    }
}

// ---- the view of one menu

std::wstring CMenuBuilder::GetLayoutDescriptionForMenu(const CUserInfo* user, const std::wstring& progId, int dataSet,
                                                       std::int32_t menuId)
{
    std::wstring result = DefaultDocument;
    CParameterLockHold hold(GetLock());
    m_currentMemory = &XmlDom::Required(GetParameters()).GetVirtualMemory(dataSet);
    const long mask = MaskOf(user);
    const CUIControlMenuRecord* control = FindUIControl(progId);
    if (!control)
        return result;
    const LayoutNodes nodes = LoadDefaultDocument();
    try
    {
        Set(*nodes.root.Get(), L"progId", control->progId);
        Set(*nodes.navigation.Get(), L"hide", control->hide ? L"1" : L"0");
        if (IMenuItem* item = FindMenuItem(mask, control->root.get(), menuId))
        {
            BuildViewXml(*item, *nodes.application.Get());
            CTranslator().TranslateAttributeValues(nodes.document.Get());
            result = XmlDom::Xml(*nodes.document.Get());
        }
    }
    catch (...)
    {
        LogCurrent(L"Error in CMenuBuilder::GetLayoutDescriptionForMenu()", FormatSourceLocation());
    }
    return result;
}

void CMenuBuilder::BuildViewXml(IMenuItem& item, IXMLDOMNode& area)
{
    m_newRow = L"1";
    m_column = L"0";
    if (!m_currentMemory)
        return;
    const std::wstring id = std::to_wstring(item.GetId());
    XmlNodePtr view = SelectNode(area, L"GenericView[@viewId='" + id + L"']");
    if (!view)
    {
        view = Append(area, L"GenericView");
        Set(*view.Get(), L"viewId", id);
        Set(*view.Get(), L"layoutManager", item.IsDoubleColumn() != 0 ? L"DoubleColumnLayout" : L"SingleColumnLayout");
        if (item.IsDoubleColumn() == 1)
            Set(*view.Get(), L"verticalDivider", item.HasVerticalDivider() ? L"1" : L"0");
        if (item.GetHelpContextId() >= 0)
            Set(*view.Get(), L"helpContextId", std::to_wstring(item.GetHelpContextId()));
    }
    const bool doubleColumn = item.IsDoubleColumn() == 1;
    const auto place = [&](const XmlNodePtr& element) {
        if (!element || !doubleColumn)
            return;
        XmlNodePtr location = SelectNode(*element.Get(), L"Location");
        if (!location)
            location = Append(*element.Get(), L"Location");
        Set(*location.Get(), L"newRow", m_newRow);
        Set(*location.Get(), L"column", m_column);
    };

    const long count = item.GetControlCount();
    for (long i = 0; i < count; ++i)
    {
        const CMenuControlRecord& record = *item.GetControl(i);
        if (!record.visible)
            continue;
        switch (record.kind)
        {
        case EMenuColumnBreak: m_column = L"1"; continue;
        case EMenuNewRow:
            m_newRow = L"1";
            m_column = L"0";
            continue;
        case EMenuParameter:
        case EMenuMethod:
        case EMenuCaption:
        case EMenuStaticText:
        case EMenuIndexedParameter:
        case EMenuImage:
        case EMenuFloatBar:
        case EMenuCustomDialog: break;
        default: continue;
        }
        place(BuildControlXml(*view.Get(), record));
        m_newRow = L"0";
        if (count == 1 && record.kind == EMenuCaption && m_devicePictureForEmptyViews)
            place(BuildDevicePicture(*view.Get()));
    }
    if (count == 0 && m_devicePictureForEmptyViews)
        place(BuildDevicePicture(*view.Get()));
}

XmlNodePtr CMenuBuilder::BuildControlXml(IXMLDOMNode& view, const CMenuControlRecord& record)
{
    switch (record.kind)
    {
    case EMenuParameter:
        return BuildParameterControlXml(view, record.id, record.readOnly, record.autoSize, record.helpContextId);
    case EMenuMethod: return BuildMethodControlXml(view, record.text);
    case EMenuCaption:
    case EMenuStaticText:
    {
        const XmlNodePtr element =
            Append(view, record.kind == EMenuCaption ? L"FdtCaptionControl" : L"FdtStaticTextControl");
        Set(*element.Get(), L"label", record.text);
        return element;
    }
    case EMenuImage:
    {
        const XmlNodePtr element = Append(view, L"FdtImageControl");
        Set(*element.Get(), L"tag", L"");
        Set(*element.Get(), L"imagePath", record.text);
        return element;
    }
    case EMenuFloatBar:
    {
        if (!dynamic_cast<CNumericParameter*>(m_currentMemory->GetParameter(record.id)))
            return nullptr;
        const XmlNodePtr element = Append(view, L"FdtFloatBarControl");
        Set(*element.Get(), L"tag", std::to_wstring(record.id));
        Set(*element.Get(), L"horizontalBar", record.horizontal ? L"1" : L"0");
        return element;
    }
    case EMenuCustomDialog:
    {
        const XmlNodePtr element = Append(view, L"FdtCustomDialogControl");
        Set(*element.Get(), L"tag", std::to_wstring(record.id));
        return element;
    }
    case EMenuIndexedParameter:
    {
        const CParameterBase* element = ResolveLocalVariable(record.id, *m_currentMemory, record.indexList);
        return element ? BuildParameterControlXml(view, element->GetId(), record.readOnly, false, -1) : nullptr;
    }
    default: return nullptr;
    }
}

XmlNodePtr CMenuBuilder::BuildDevicePicture(IXMLDOMNode& view)
{
    CBrandingManager* branding = GetBrandingManager();
    if (!branding)
        return nullptr;
    const std::wstring path = branding->GetLargeDevicePicturePath(L"");
    const XmlNodePtr element = Append(view, L"FdtImageControl");
    Set(*element.Get(), L"tag", L"");
    Set(*element.Get(), L"imagePath", path);
    return element;
}

XmlNodePtr CMenuBuilder::BuildMethodControlXml(IXMLDOMNode& view, const std::wstring& name)
{
    IMethodOperations* operations = GetOperations();
    IMethod* method = operations ? operations->GetMethodByName(name) : nullptr;
    if (!method || !method->IsEnabled())
        return nullptr;
    long actionId = 0;
    try
    {
        try
        {
            actionId = XmlDom::Required(GetCommonServices()).GetNameLookup().GetIDForName(name);
        }
        catch (...)
        {
            RethrowCurrent(FormatSourceLocation("CMenuBuilder::BuildMethodControlXml", "MenuBuilder", 1232));
        }
    }
    catch (const CBaseException& error)
    {
        error.Rethrow(FormatSourceLocation("CMenuBuilder::BuildMethodControlXml", "MenuBuilder", 1237));
    }
    const bool plain = !method->HasIcon() && !method->HasButtonText();
    const XmlNodePtr element = Append(view, plain ? L"FdtButtonControl" : L"FdtLabelButtonControl");
    Set(*element.Get(), L"tag", name);
    if (method->HasIcon())
        Set(*element.Get(), L"icon", MakeAbsolutePath(GetLanguageText(method->GetIcon())));
    if (method->HasButtonText())
        Set(*element.Get(), L"buttonText", GetLanguageText(method->GetButtonText()));
    Set(*element.Get(), L"actionId", std::to_wstring(actionId));
    return element;
}

XmlNodePtr CMenuBuilder::BuildParameterControlXml(IXMLDOMNode& view, long id, bool readOnly, bool autoSize,
                                                  long helpContextId)
{
    CParameterBase* base = m_currentMemory->GetParameter(id);
    if (!base || base->GetKind() != EParameterKind::Primitive)
        return nullptr;
    auto& parameter = static_cast<CPrimitiveParameter&>(*base);
    if (!parameter.IsVisible())
        return nullptr;
    const ValueTypeRow* row = FindValueTypeRow(parameter.GetValueType());
    if (!row)
        return nullptr;
    const ParameterControl control{view,
                                   parameter,
                                   std::to_wstring(id),
                                   readOnly || (row->keeps & AlwaysReadOnly) != 0,
                                   autoSize && (row->keeps & KeepsAutoSize) != 0,
                                   (row->keeps & KeepsHelp) != 0 ? helpContextId : -1};
    return row->write(control, row->element);
}
