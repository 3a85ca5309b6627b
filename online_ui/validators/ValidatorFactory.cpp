/*
 * Turns the Validator child of a control's node into a validator object, or into null.
 * CreateValidator reads the attributes into one ValidatorElement and picks the integer or floating
 * builder by the type text; the builder converts the bounds and then constructs the validator.
 * Conversion errors travel from Bound up to the one handler in CreateValidator, so the builders
 * have no error paths of their own. Other types go to the custom factory, if there is one.
 */
#include "online_ui/validators/ValidatorFactory.h"

#include "online_ui/validators/ControlDataXml.h"
#include "online_ui/validators/Conversions64.h"
#include "online_ui/validators/Validators.h"

#include "foundation/text/Conversions.h"
#include "foundation/text/StringUtilities.h"
#include "foundation/xml/XmlSelection.h"

#include <exception>
#include <limits>

namespace
{
// The attributes of a Validator element, and of its ControlData parent, as texts.
struct ValidatorElement
{
    std::wstring type;
    std::wstring minimum;
    std::wstring maximum;
    std::wstring step;
    std::wstring editFormat;
};

// An empty text keeps the default; a text that does not convert throws.
template <class T, class Convert>
T Bound(const std::wstring& text, T defaultValue, Convert convert)
{
    return text.empty() ? defaultValue : convert(text);
}

std::unique_ptr<IValidator> CreateIntegerRange(IXMLDOMNode& validator, const ValidatorElement& element,
                                               ITextResource* texts)
{
    // The edit format is tested before the value type, so a %b control gets the binary range even
    // when its value type is EUInt16. The step attribute is not used in this case.
    if (element.editFormat == L"%b")
    {
        // Bounds are read in base 2, like the text typed later: a max of 1111 becomes 15.
        const auto binary = [](const std::wstring& text) { return CConversions::to_unsigned_int(text, 2); };
        return std::make_unique<CValidatorNumericRangeBase2>(
            texts, Bound<std::uint32_t>(element.minimum, 0, binary),
            Bound<std::uint32_t>(element.maximum, std::numeric_limits<std::uint32_t>::max(), binary), element.minimum,
            element.maximum);
    }
    // valueType sits on the ControlData parent, hence the step up from the Validator node. It is a
    // prefix test: EUInt8 and EUInt16 both take the unsigned range.
    if (CStringUtilities::StartsWith(ControlDataXml::Value(validator, L"../@valueType"), L"EUInt"))
    {
        const auto convert = [](const std::wstring& text) { return CConversions64::to_unsigned_int64(text); };
        return std::make_unique<CValidatorNumericRangeUnsigned>(
            texts, Bound<std::uint64_t>(element.minimum, 0, convert),
            Bound<std::uint64_t>(element.maximum, std::numeric_limits<std::uint64_t>::max(), convert),
            Bound<std::uint64_t>(element.step, 0, convert));
    }
    const auto convert = [](const std::wstring& text) { return CConversions64::to_int64(text); };
    return std::make_unique<CValidatorNumericRange>(
        texts, Bound<std::int64_t>(element.minimum, std::numeric_limits<std::int64_t>::min(), convert),
        Bound<std::int64_t>(element.maximum, std::numeric_limits<std::int64_t>::max(), convert),
        Bound<std::int64_t>(element.step, 0, convert));
}

std::unique_ptr<IValidator> CreateFloatingRange(const ValidatorElement& element, ITextResource* texts)
{
    const auto convert = [](const std::wstring& text) { return CConversions::to_double(text); };
    // Infinite defaults leave a side open: without a max, value <= infinity holds for every finite
    // value.
    return std::make_unique<CValidatorNumericRange_double>(
        texts, Bound(element.minimum, -std::numeric_limits<double>::infinity(), convert),
        Bound(element.maximum, std::numeric_limits<double>::infinity(), convert), element.editFormat);
}
} // namespace

CValidatorFactory& CValidatorFactory::GetInstance()
{
    static CValidatorFactory factory;
    return factory;
}

std::unique_ptr<IValidator> CValidatorFactory::CreateValidator(IXMLDOMNode& controlData, ITextResource* texts,
                                                               ICustomValidatorFactory* custom) const
{
    const XmlNodePtr validator = SelectNode(controlData, L"./Validator");
    if (!validator)
        return nullptr;
    IXMLDOMNode& node = *validator.Get();
    const ValidatorElement element{ControlDataXml::Value(node, L"./@type"), ControlDataXml::Value(node, L"./@min"),
                                   ControlDataXml::Value(node, L"./@max"), ControlDataXml::Value(node, L"./@step"),
                                   ControlDataXml::Value(node, L"../@editFormat")};
    const bool integer = element.type == L"numericRange";
    // Outside the try block, so an exception of the custom factory reaches the caller instead of
    // becoming null.
    if (!integer && element.type != L"numericRange_double")
        return custom ? custom->CreateValidator(controlData, texts) : nullptr;
    try
    {
        // The valueType query in the integer builder can raise _com_error, which is not a
        // std::exception and so passes the handler below.
        return integer ? CreateIntegerRange(node, element, texts) : CreateFloatingRange(element, texts);
    }
    catch (const std::exception&)
    {
        // A bound that does not convert: no validator.
        return nullptr;
    }
}
