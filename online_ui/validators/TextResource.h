#pragma once
// The text source of the online user interface: display texts by language-text key or by UI text
// id, the DTM's translation first and the built-in English text after it. Borrowed by every user;
// it lives as long as the online user interface. Frame's user-interface thread only.
#include <string>
#include <string_view>

class ITextResource
{
public:
    virtual ~ITextResource() = default;
    virtual std::wstring GetTextByKey(std::wstring_view key) = 0;
    virtual std::wstring GetTextById(int id) = 0;
};

// The UI text ids of the validation messages. Their placeholders stay in the text; the caller
// replaces them.
namespace UiTextId
{
constexpr int NumericRange = 20;      // "Numeric value must be within {min} and {max}"
constexpr int NotWholeNumber = 22;    // "Input is not a valid whole number"
constexpr int NotFloatingNumber = 23; // "Input is not a valid floating number"
constexpr int NotDivisible = 24;      // "Input value must be divisible by {step}"
} // namespace UiTextId
