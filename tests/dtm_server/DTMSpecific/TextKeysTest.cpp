// Every text key that the DTM server or the online user interface can look up has an English text
// in the language file that the build installs beside the DLL. Both DLLs read that one file: the
// online user interface asks the DTM for its texts.
//
// The keys come from two places: the literals that the product's sources hand to a lookup, and
// the keys that the family's tables spell or build (parameters, value and bit lists, collection
// members, methods and their pages, menus, response codes). A key without a text would reach the
// user as "##" and the key.
#include "FamilyTablesSupport.h"

#include "DeviceModel/model/Initializers.h"
#include "DeviceModel/parameters/EnumParameter.h"
#include "dtm_server/DTMSpecific/CommandTable.h"
#include "dtm_server/DTMSpecific/MenuInitializer.h"
#include "dtm_server/DTMSpecific/MethodInitializer.h"
#include "dtm_server/DTMSpecific/ParameterEnumerations.h"
#include "foundation/text/LanguageSupport.h"

#include <objbase.h>

#include <cwctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

using namespace quolan;

namespace
{

// Where each key was found, for the failure message.
using KeySources = std::map<std::wstring, std::string>;

void Add(KeySources& keys, std::wstring_view key, const std::string& where)
{
    if (!key.empty())
        keys.emplace(key, where);
}

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

bool IsIdentifier(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// The contents of the wide literals L"..." in `code`, with the offset of each.
std::vector<std::pair<std::size_t, std::string>> WideLiterals(std::string_view code)
{
    std::vector<std::pair<std::size_t, std::string>> literals;
    for (std::size_t at = code.find("L\""); at != std::string_view::npos; at = code.find("L\"", at + 1))
    {
        if (at > 0 && IsIdentifier(code[at - 1]))
            continue;
        std::string text;
        std::size_t end = at + 2;
        for (; end < code.size() && code[end] != '"'; ++end)
            text += code[end] == '\\' ? code[++end] : code[end];
        literals.emplace_back(at, text);
        at = end;
    }
    return literals;
}

// The argument list of the call whose name ends at `open` (the opening parenthesis).
std::string_view Arguments(std::string_view code, std::size_t open)
{
    int depth = 0;
    for (std::size_t at = open; at < code.size(); ++at)
    {
        if (code[at] == '"')
            while (++at < code.size() && code[at] != '"')
                at += code[at] == '\\';
        else if (code[at] == '(')
            ++depth;
        else if (code[at] == ')' && --depth == 0)
            return code.substr(open + 1, at - open - 1);
    }
    return {};
}

// The functions that take a text key as their first argument and show its text.
constexpr std::string_view lookups[] = {"GetLanguageText", "LanguageText", "FormatLanguageText", "GetTextByKey",
                                        "Dictionary"};

// A key written in capitals (ERROR_MISMATCH_COMMAND_0) is a text key wherever it stands: as a
// constant, a default or a map value. These capital literals are not.
const std::set<std::string> notTextKeys = {
    // An item that the online user interface asks the DTM for by name.
    "ABOUT_VIEW_URL",
    // The level names of the settings file.
    "LOG_LEVEL_ERROR", "LOG_LEVEL_WARNING", "LOG_LEVEL_INFO", "LOG_LEVEL_TRACE", "LOG_LEVEL_LIBRARY_TRACE",
    // Texts that a boolean value converts from.
    "VARIANT_TRUE", "VARIANT_FALSE"};

bool IsCapitalKey(const std::string& text)
{
    if (text.size() < 3 || !std::isupper(static_cast<unsigned char>(text.front())) || text.back() == '_' ||
        text.find('_') == std::string::npos || text.find("__") != std::string::npos)
        return false;
    return std::ranges::all_of(text, [](char c) {
        return std::isupper(static_cast<unsigned char>(c)) || std::isdigit(static_cast<unsigned char>(c)) || c == '_';
    });
}

// The family spells its value-list keys in its tables by these endings.
bool HasKeyEnding(const std::string& text)
{
    if (text.empty() || !std::isalpha(static_cast<unsigned char>(text.front())))
        return false; // a suffix that a pattern appends
    for (std::string_view ending : {"_Label", "_Help", "_help", "Descr", "_ButtonText"})
        if (text.size() > ending.size() && text.ends_with(ending))
            return true;
    return false;
}

std::wstring Wide(const std::string& text)
{
    return {text.begin(), text.end()};
}

void AddSourceLiterals(KeySources& keys, const std::filesystem::path& file, const std::string& name)
{
    const std::string code = ReadFile(file);
    const bool family = name.starts_with("dtm_server/DTMSpecific/");
    for (const auto& [at, text] : WideLiterals(code))
        if ((IsCapitalKey(text) && !notTextKeys.contains(text)) || (family && HasKeyEnding(text)))
            Add(keys, Wide(text), name);
    for (std::string_view call : lookups)
        for (std::size_t at = code.find(call); at != std::string::npos; at = code.find(call, at + 1))
        {
            const std::size_t open = at + call.size();
            if ((at > 0 && IsIdentifier(code[at - 1])) || open >= code.size() || code[open] != '(')
                continue;
            for (const auto& [offset, text] : WideLiterals(Arguments(code, open)))
                Add(keys, Wide(text), name);
        }
}

// The product's sources: the two DLLs and every layer below them.
KeySources SourceKeys()
{
    KeySources keys;
    const std::filesystem::path root(QUOLAN_SOURCE_DIR);
    for (const char* folder : {"platform", "foundation", "fdt", "DeviceModel", "dtm_server", "online_ui"})
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root / folder))
        {
            const auto extension = entry.path().extension();
            if (entry.is_regular_file() && (extension == ".cpp" || extension == ".h"))
                AddSourceLiterals(keys, entry.path(), entry.path().lexically_relative(root).generic_string());
        }
    return keys;
}

// A top-level function of a method source file: its name and its body.
struct FunctionBlock
{
    std::string name;
    std::string body;
};

std::vector<FunctionBlock> FunctionBlocks(const std::string& code)
{
    std::vector<FunctionBlock> blocks;
    std::istringstream lines(code);
    std::string line, signature;
    FunctionBlock* open = nullptr;
    while (std::getline(lines, line))
    {
        if (open)
        {
            open->body += line + '\n';
            if (line.starts_with('}'))
                open = nullptr;
        }
        else if (line.starts_with('{') && signature.find('(') != std::string::npos)
        {
            const std::string head = signature.substr(0, signature.find('('));
            const auto start = head.find_last_of(" &*");
            blocks.push_back({start == std::string::npos ? head : head.substr(start + 1), {}});
            open = &blocks.back();
        }
        else if (!line.empty() && !std::isspace(static_cast<unsigned char>(line.front())))
            signature = line;
    }
    return blocks;
}

std::set<int> LiteralPages(const std::string& body)
{
    std::set<int> pages;
    constexpr std::string_view call = "PageText(";
    for (std::size_t at = body.find(call); at != std::string::npos; at = body.find(call, at + 1))
        if (std::isdigit(static_cast<unsigned char>(body[at + call.size()])))
            pages.insert(std::stoi(body.substr(at + call.size())));
    return pages;
}

// The page keys "<method>_<n>" of every page number that a method body or a helper it calls
// passes as a literal. Pages chosen from a table of the method are covered by its own run tests.
void AddPageKeys(KeySources& keys)
{
    const std::filesystem::path folder = std::filesystem::path(QUOLAN_SOURCE_DIR) / "dtm_server" / "DTMSpecific";
    for (const char* file : {"LoopMethods.cpp", "SensorMethods.cpp", "SettingsMethods.cpp"})
    {
        const std::vector<FunctionBlock> blocks = FunctionBlocks(ReadFile(folder / file));
        for (const FunctionBlock& block : blocks)
        {
            constexpr std::string_view prefix = "CMethod_", suffix = "::Body";
            if (!block.name.starts_with(prefix) || !block.name.ends_with(suffix))
                continue;
            const std::string method =
                block.name.substr(prefix.size(), block.name.size() - prefix.size() - suffix.size());
            std::set<int> pages;
            std::set<std::string> visited;
            const auto collect = [&](const FunctionBlock& from, const auto& self) -> void {
                if (!visited.insert(from.name).second)
                    return;
                pages.merge(LiteralPages(from.body));
                for (const FunctionBlock& helper : blocks)
                    if (from.body.find(helper.name + "(") != std::string::npos)
                        self(helper, self);
            };
            collect(block, collect);
            for (int page : pages)
                Add(keys, Wide(method + "_" + std::to_string(page)), std::string("page of ") + method);
        }
    }
}

std::wstring Unbraced(std::wstring_view key)
{
    return key.size() >= 2 && key.front() == L'{' && key.back() == L'}' ? std::wstring(key.substr(1, key.size() - 2))
                                                                        : std::wstring(key);
}

std::string Narrow(std::wstring_view text)
{
    return {text.begin(), text.end()};
}

void AddTableKeys(KeySources& keys)
{
    const ParameterTable table = FamilyParameterTable();
    for (const ParameterRow& row : table.rows)
    {
        const std::string where = "parameter " + Narrow(row.name);
        const auto keyOf = [&](const TextKey& key, const wchar_t* suffix) {
            return key.kind == ETextKey::Standard ? std::wstring(row.name) + suffix
                   : key.kind == ETextKey::Given  ? std::wstring(key.key ? key.key : L"")
                                                  : std::wstring();
        };
        Add(keys, keyOf(row.label, L"_Label"), where);
        Add(keys, keyOf(row.help, L"_Help"), where);
        Add(keys, row.unit ? row.unit : L"", where);
        for (const EnumValue& value : FindEnumeration(row.id))
        {
            Add(keys, DescriptionKeyOf(row.name, value), where);
            Add(keys, HelpKeyOf(value), where);
        }
        for (const BitValue& bit : FindBitList(row.id))
        {
            Add(keys, DescriptionKeyOf(row.name, bit), where);
            Add(keys, HelpKeyOf(row.name, bit), where);
        }
    }
    for (const CollectionRow& collection : table.collections)
        for (const CollectionMember& member : collection.members)
        {
            Add(keys, member.description, "collection " + Narrow(collection.name));
            Add(keys, member.help, "collection " + Narrow(collection.name));
        }
    for (const MethodRow& method : FamilyMethodTable())
        for (const wchar_t* key : {method.label, method.help, method.buttonText})
            Add(keys, key ? key : L"", "method " + Narrow(method.name));
    for (const MenuTree& tree : FamilyMenuTrees())
        for (const MenuRow& menu : tree.menus)
            Add(keys, Unbraced(menu.label), "menu " + Narrow(menu.name));
    for (const CommandRow& command : FamilyCommandTable())
        for (const ResponseCodeRow& code : command.responseCodes)
            Add(keys, code.description, "response codes of command " + std::to_string(command.number));
}

// The standard HART parameters that the device model creates before the family's table.
void AddStandardParameterKeys(KeySources& keys)
{
    CCommonServices services;
    CVirtualMemory memory{nullptr, &services, L"OnlineParameters", true};
    CParameters parameters;
    parameters.AddVirtualMemory(&memory, 2);
    CStandardHartParameterInitializer(&memory, &services, nullptr).Initialize();
    for (const int id : {DeviceStatus, PollingAddress, Tag})
    {
        const CPrimitiveParameter& primitive = memory.GetPrimitiveParameter(id);
        const std::string where = "standard parameter " + Narrow(primitive.GetName());
        Add(keys, primitive.GetLabel(), where);
        Add(keys, primitive.GetHelp(), where);
        if (const auto* list = dynamic_cast<const CEnumParameterBase*>(&primitive))
            for (const CPossibleEnumValue& entry : list->GetEntries())
            {
                Add(keys, entry.GetDescription(), where);
                Add(keys, entry.GetHelp(), where);
            }
    }
}

class TextKeysTest : public testing::Test
{
protected:
    TextKeysTest() { CoInitializeEx(nullptr, COINIT_MULTITHREADED); }
    ~TextKeysTest() override { CoUninitialize(); }
};

TEST_F(TextKeysTest, EveryKeyTheProductLooksUpHasAnEnglishTextInTheInstalledFile)
{
    KeySources keys = SourceKeys();
    AddPageKeys(keys);
    AddTableKeys(keys);
    AddStandardParameterKeys(keys);
    // The scan itself must have found the keys it is meant to find.
    for (const wchar_t* known :
         {L"ERROR_MISMATCH_COMMAND_0", L"BUTTON_LABEL_HELP", L"UNKNOWN_VALUE", L"sensor_units_4_EnumDescr",
          L"zero_trim_4", L"applied_zero_method_1", L"STANDARD_HART_TAG_LABEL"})
        EXPECT_TRUE(keys.contains(known)) << Narrow(known);

    CLanguageSupportImpl texts;
    texts.SetLanguageFromFile(QUOLAN_INSTALLED_LANGUAGE_FILE, L"1033", false);
    std::string missing;
    for (const auto& [key, where] : keys)
        if (!texts.HasText(key))
            missing += "\n  " + Narrow(key) + " (" + where + ")";
    EXPECT_TRUE(missing.empty()) << "keys without an English text:" << missing;
}

} // namespace
