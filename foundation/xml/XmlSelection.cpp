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

void AppendNameTest(std::wstring& out, std::wstring_view name, bool attribute)
{
    if (name.ends_with(L":*"))
    {
        out.append(L"*[starts-with(name(),'").append(name.substr(0, name.size() - 1)).append(L"')]");
        return;
    }
    if (attribute && name.find(L':') == std::wstring_view::npos)
    {
        out.append(name); // unprefixed attributes are in no namespace: plain XPath already agrees
        return;
    }
    out.append(L"*[name()='").append(name).append(L"']");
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

std::wstring RewriteSelection(std::wstring_view query)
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
                    AppendNameTest(out, token.text, attribute);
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
// selection so that no document can slip past the rewritten form.
void UseXPath(IXMLDOMNode& context)
{
    XmlDom::SetProperty(*XmlDom::OwnerDocument(context).Get(), L"SelectionLanguage", L"XPath");
}
} // namespace

XmlNodePtr SelectNode(IXMLDOMNode& context, std::wstring_view query)
{
    UseXPath(context);
    XmlNodePtr node;
    XmlDom::Check(context.selectSingleNode(XmlDom::ToBstr(RewriteSelection(query)), &node));
    return node;
}

XmlNodeListPtr SelectNodes(IXMLDOMNode& context, std::wstring_view query)
{
    UseXPath(context);
    XmlNodeListPtr nodes;
    XmlDom::Check(context.selectNodes(XmlDom::ToBstr(RewriteSelection(query)), &nodes));
    return nodes;
}
