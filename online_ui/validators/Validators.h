#pragma once
// The four validators. Bounds are inclusive; an integer step counts from zero (the value itself
// must be a multiple), and the range is tested before the step. Each holds a borrowed text source
// (may be null), which must outlive it.
#include "online_ui/validators/TextResource.h"
#include "online_ui/validators/Validator.h"

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

// Signed and unsigned 64-bit ranges with an optional step.
template <class T>
class CValidatorIntegerRange final : public IValidator
{
public:
    CValidatorIntegerRange(ITextResource* texts, T minimum, T maximum, T step)
        : m_texts(texts), m_minimum(minimum), m_maximum(maximum), m_step(step)
    {}

    bool Validate(std::wstring_view text) override;
    std::wstring GetMessage() const override { return m_message; }

private:
    ITextResource* m_texts;
    std::wstring m_message;
    T m_minimum;
    T m_maximum;
    // Not used when not above 0: a negative step of the signed range disables the step rule.
    T m_step;
};

// Defaults when the attribute is absent or empty: the whole range, no step.
using CValidatorNumericRange = CValidatorIntegerRange<std::int64_t>;
using CValidatorNumericRangeUnsigned = CValidatorIntegerRange<std::uint64_t>;

// A floating range with a tolerance of 0.00001 on both bounds. The bounds in the message are
// written by the control's edit format when it holds exactly one floating conversion (a C
// format such as "%.2f"), otherwise by "%g".
class CValidatorNumericRange_double final : public IValidator
{
public:
    static constexpr double s_Tolerance = 0.00001;

    CValidatorNumericRange_double(ITextResource* texts, double minimum, double maximum, std::wstring editFormat)
        : m_minimum(minimum), m_maximum(maximum), m_editFormat(std::move(editFormat)), m_texts(texts)
    {}

    bool Validate(std::wstring_view text) override;
    std::wstring GetMessage() const override { return m_message; }

    // The edit format when it is one floating conversion with nothing unsafe around it, "%g"
    // otherwise.
    static std::wstring BoundFormat(std::wstring_view editFormat);

private:
    double m_minimum;
    double m_maximum;
    std::wstring m_message;
    std::wstring m_editFormat;
    ITextResource* m_texts;
};

// A 32-bit range over numbers written as binary digits; the message shows the bounds as the
// control data wrote them.
class CValidatorNumericRangeBase2 final : public IValidator
{
public:
    CValidatorNumericRangeBase2(ITextResource* texts, std::uint32_t minimum, std::uint32_t maximum,
                                std::wstring minimumText, std::wstring maximumText)
        : m_minimum(minimum), m_maximum(maximum), m_minimumText(std::move(minimumText)),
          m_maximumText(std::move(maximumText)), m_texts(texts)
    {}

    bool Validate(std::wstring_view text) override;
    std::wstring GetMessage() const override { return m_message; }

private:
    std::uint32_t m_minimum;
    std::uint32_t m_maximum;
    std::wstring m_minimumText;
    std::wstring m_maximumText;
    std::wstring m_message;
    ITextResource* m_texts;
};
