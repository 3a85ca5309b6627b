#include "foundation/xml/XmlSelection.h"

#include "foundation/xml/XmlDom.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cwctype>
#include <vector>

namespace
{
enum class ETokenKind
{
    Space,
    Literal,
    Number,
    Name, // NCName, QName or prefix:*
    Star,
    Symbol // every other operator and punctuation mark
};

struct Token
{
    ETokenKind kind;
    std::wstring_view text;
};

bool IsNameStart(wchar_t c)
{
    return c == L'_' || (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || c >= 0x80;
}

bool IsNameChar(wchar_t c)
{
    return IsNameStart(c) || (c >= L'0' && c <= L'9') || c == L'.' || c == L'-';
}

bool IsDigit(wchar_t c)
{
    return c >= L'0' && c <= L'9';
}

// Splits the query into XPath 1.0 tokens; what it does not know passes on as one-character
// symbols, for the engine to judge.
std::vector<Token> Tokenize(std::wstring_view query)
{
    std::vector<Token> tokens;
    std::size_t i = 0;
    const auto take = [&](ETokenKind kind, std::size_t end) {
        tokens.push_back({kind, query.substr(i, end - i)});
        i = end;
    };
    const auto at = [&](std::size_t k) { return k < query.size() ? query[k] : L'\0'; };
    while (i < query.size())
    {
        const wchar_t c = query[i];
        std::size_t end = i + 1;
        if (c == L' ' || c == L'\t' || c == L'\r' || c == L'\n')
        {
            while (std::wstring_view(L" \t\r\n").find(at(end)) != std::wstring_view::npos && end < query.size())
                ++end;
            take(ETokenKind::Space, end);
        }
        else if (c == L'\'' || c == L'"')
        {
            const std::size_t close = query.find(c, end);
            take(ETokenKind::Literal, close == std::wstring_view::npos ? query.size() : close + 1);
        }
        else if (IsDigit(c) || (c == L'.' && IsDigit(at(end))))
        {
            while (IsDigit(at(end)) || at(end) == L'.')
                ++end;
            take(ETokenKind::Number, end);
        }
        else if (IsNameStart(c))
        {
            while (IsNameChar(at(end)))
                ++end;
            if (at(end) == L':' && at(end + 1) != L':' && (IsNameStart(at(end + 1)) || at(end + 1) == L'*'))
            {
                end += 2;
                while (query[end - 1] != L'*' && IsNameChar(at(end)))
                    ++end;
            }
            take(ETokenKind::Name, end);
        }
        else if (c == L'*')
            take(ETokenKind::Star, end);
        else
        {
            const std::wstring_view pair = query.substr(i, 2);
            const bool twoCharacters =
                pair == L"//" || pair == L".." || pair == L"::" || pair == L"!=" || pair == L"<=" || pair == L">=";
            take(ETokenKind::Symbol, twoCharacters ? i + 2 : end);
        }
    }
    return tokens;
}

bool IsOperatorName(std::wstring_view name)
{
    return name == L"and" || name == L"or" || name == L"div" || name == L"mod";
}

// XPath 1.0, 3.7: after these (or at the start) a name is a name test and * a wildcard;
// after anything else they are the operators and, or, div, mod and *.
bool OperandExpectedAfter(const Token* previous, bool previousWasOperator)
{
    if (!previous || previousWasOperator)
        return true;
    if (previous->kind != ETokenKind::Symbol)
        return false;
    const std::wstring_view s = previous->text;
    return s != L")" && s != L"]" && s != L"." && s != L"..";
}

const Token* NextSolid(const std::vector<Token>& tokens, std::size_t from)
{
    for (std::size_t k = from; k < tokens.size(); ++k)
        if (tokens[k].kind != ETokenKind::Space)
            return &tokens[k];
    return nullptr;
}

// An XPath 1.0 literal of any text: a literal cannot escape its quote, so a text with both
// quotes is put together with concat().
void AppendLiteral(std::wstring& out, std::wstring_view text)
{
    if (text.find(L'\'') == std::wstring_view::npos)
    {
        out.append(L"'").append(text).append(L"'");
        return;
    }
    if (text.find(L'"') == std::wstring_view::npos)
    {
        out.append(L"\"").append(text).append(L"\"");
        return;
    }
    out.append(L"concat(");
    for (std::size_t start = 0; start <= text.size();)
    {
        const std::size_t quote = std::min(text.find(L'\'', start), text.size());
        if (start > 0)
            out.append(L",\"'\",");
        out.append(L"'").append(text.substr(start, quote - start)).append(L"'");
        start = quote + 1;
    }
    out.append(L")");
}

const NamespaceBinding* Find(std::span<const NamespaceBinding> bindings, std::wstring_view prefix)
{
    for (const NamespaceBinding& binding : bindings)
        if (binding.prefix == prefix)
            return &binding;
    return nullptr;
}

void AppendNameTest(std::wstring& out, std::wstring_view name, bool attribute,
                    std::span<const NamespaceBinding> bindings)
{
    const std::size_t colon = name.find(L':');
    if (colon == std::wstring_view::npos)
    {
        if (attribute)
            out.append(name); // unprefixed attributes are in no namespace: plain XPath already agrees
        else
            out.append(L"*[name()='").append(name).append(L"']");
        return;
    }
    const std::wstring_view prefix = name.substr(0, colon);
    const std::wstring_view local = name.substr(colon + 1);
    const NamespaceBinding* bound = Find(bindings, prefix);
    if (!bound)
    {
        if (local == L"*")
            out.append(L"*[starts-with(name(),'").append(name.substr(0, colon + 1)).append(L"')]");
        else
            out.append(L"*[name()='").append(name).append(L"']");
        return;
    }
    // The test of a node that this system made by qualified name alone, and so in no namespace.
    const auto appendMadeByName = [&] {
        out.append(L"namespace-uri()='' and ");
        if (local == L"*")
            out.append(L"starts-with(name(),'").append(name.substr(0, colon + 1)).append(L"')");
        else
            out.append(L"name()='").append(name).append(L"'");
    };
    if (!attribute)
    {
        // The engine resolves the prefix through the same selection namespaces, and a node test
        // costs it no string per node.
        out.append(L"*[self::").append(name).append(L" or ");
        appendMadeByName();
        out.append(L"]");
        return;
    }
    // The self axis holds no attribute, so an attribute is tested by its names; the local name
    // goes first, the cheapest test that most attributes fail. An attribute made by qualified
    // name alone has the whole name as its local name on one engine and the part after the
    // colon on the other.
    out.append(L"*[");
    if (local != L"*")
        out.append(L"(local-name()='").append(local).append(L"' or local-name()='").append(name).append(L"') and ");
    out.append(L"(namespace-uri()=");
    AppendLiteral(out, bound->uri);
    out.append(L" or ");
    appendMadeByName();
    out.append(L")]");
}

// "[n]" with n a bare integer becomes "[n+1]"; returns the tokens consumed, 0 when it is no
// such predicate.
std::size_t AppendPositionPredicate(std::wstring& out, const std::vector<Token>& tokens, std::size_t open)
{
    std::size_t k = open + 1;
    const auto skipSpace = [&] {
        while (k < tokens.size() && tokens[k].kind == ETokenKind::Space)
            ++k;
    };
    skipSpace();
    if (k >= tokens.size() || tokens[k].kind != ETokenKind::Number)
        return 0;
    const std::size_t number = k++;
    skipSpace();
    if (k >= tokens.size() || tokens[k].text != L"]")
        return 0;
    std::string digits;
    for (const wchar_t c : tokens[number].text)
    {
        if (!IsDigit(c))
            return 0;
        digits.push_back(static_cast<char>(c));
    }
    std::uint64_t position = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), position);
    if (error != std::errc() || end != digits.data() + digits.size() || position == UINT64_MAX)
        return 0;
    for (std::size_t t = open; t <= k; ++t)
    {
        if (t == number)
        {
            char buffer[24];
            const auto written = std::to_chars(buffer, buffer + sizeof buffer, position + 1).ptr;
            out.append(buffer, written);
        }
        else
            out.append(tokens[t].text);
    }
    return k - open + 1;
}
} // namespace

std::vector<NamespaceBinding> ParseSelectionNamespaces(std::wstring_view declarations)
{
    std::vector<NamespaceBinding> bindings;
    constexpr std::wstring_view head = L"xmlns:";
    for (std::size_t at = declarations.find(head); at != std::wstring_view::npos; at = declarations.find(head, at))
    {
        at += head.size();
        const std::size_t equals = declarations.find(L'=', at);
        if (equals == std::wstring_view::npos || equals + 1 >= declarations.size())
            break;
        const wchar_t quote = declarations[equals + 1];
        const std::size_t close = declarations.find(quote, equals + 2);
        if ((quote != L'\'' && quote != L'"') || close == std::wstring_view::npos)
            break;
        std::wstring_view prefix = declarations.substr(at, equals - at);
        while (!prefix.empty() && prefix.back() == L' ')
            prefix.remove_suffix(1);
        bindings.push_back({prefix, declarations.substr(equals + 2, close - equals - 2)});
        at = close + 1;
    }
    return bindings;
}

std::wstring RewriteSelection(std::wstring_view query, std::span<const NamespaceBinding> bindings)
{
    const std::vector<Token> tokens = Tokenize(query);
    std::wstring out;
    out.reserve(query.size() * 2);
    const Token* previous = nullptr;
    bool previousWasOperator = false;
    std::wstring_view axis; // the axis named just before "::"
    for (std::size_t k = 0; k < tokens.size(); ++k)
    {
        const Token& token = tokens[k];
        if (token.kind == ETokenKind::Space)
        {
            out.append(token.text);
            continue;
        }
        const bool operand = OperandExpectedAfter(previous, previousWasOperator);
        bool isOperator = false;
        if (token.kind == ETokenKind::Name && operand)
        {
            const Token* next = NextSolid(tokens, k + 1);
            if ((next && (next->text == L"(" || next->text == L"::")) || (previous && previous->text == L"$"))
            {
                if (next->text == L"::")
                    axis = token.text;
                out.append(token.text); // a function, a node type test, an axis or a variable
            }
            else
            {
                const bool afterAxis = previous && previous->text == L"::";
                const bool attribute = (previous && previous->text == L"@") || (afterAxis && axis == L"attribute");
                if (afterAxis && axis == L"namespace")
                    out.append(token.text);
                else
                    AppendNameTest(out, token.text, attribute, bindings);
            }
        }
        else if (token.kind == ETokenKind::Symbol && token.text == L"[")
        {
            const std::size_t consumed = AppendPositionPredicate(out, tokens, k);
            if (consumed > 0)
            {
                k += consumed - 1;
                previous = &tokens[k];
                previousWasOperator = false;
                continue;
            }
            out.append(token.text);
        }
        else
        {
            out.append(token.text);
            isOperator = (token.kind == ETokenKind::Name && !operand && IsOperatorName(token.text)) ||
                         (token.kind == ETokenKind::Star && !operand) ||
                         (token.kind == ETokenKind::Symbol &&
                          (token.text == L"/" || token.text == L"//" || token.text == L"|" || token.text == L"+" ||
                           token.text == L"-" || token.text == L"=" || token.text == L"!=" || token.text == L"<" ||
                           token.text == L"<=" || token.text == L">" || token.text == L">="));
        }
        previous = &token;
        previousWasOperator = isOperator;
    }
    return out;
}

namespace
{
// Documents made outside the loader start in the old dialect; the property is set on every
// selection so that no document can slip past the rewritten form. The prefixes of the query
// are read from the document's selection namespaces, fetched only when the query has a prefix.
_bstr_t Prepare(IXMLDOMNode& context, std::wstring_view query)
{
    const XmlDocumentPtr document = XmlDom::OwnerDocument(context);
    XmlDom::SetProperty(*document.Get(), L"SelectionLanguage", L"XPath");
    if (query.find(L':') == std::wstring_view::npos)
        return XmlDom::ToBstr(RewriteSelection(query));
    _variant_t declarations;
    if (FAILED(document->getProperty(_bstr_t(L"SelectionNamespaces"), &declarations)) || declarations.vt != VT_BSTR)
        return XmlDom::ToBstr(RewriteSelection(query));
    const std::wstring text = XmlDom::ToText(declarations.bstrVal);
    const std::vector<NamespaceBinding> bindings = ParseSelectionNamespaces(text);
    return XmlDom::ToBstr(RewriteSelection(query, bindings));
}
} // namespace

XmlNodePtr SelectNode(IXMLDOMNode& context, std::wstring_view query)
{
    XmlNodePtr node;
    XmlDom::Check(context.selectSingleNode(Prepare(context, query), &node));
    return node;
}

XmlNodeListPtr SelectNodes(IXMLDOMNode& context, std::wstring_view query)
{
    XmlNodeListPtr nodes;
    XmlDom::Check(context.selectNodes(Prepare(context, query), &nodes));
    return nodes;
}
