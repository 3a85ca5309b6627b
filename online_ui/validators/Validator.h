#pragma once
// The check of the text that a control is about to commit. A validator keeps the message of its
// last refusal for the control's validation error; the verdict travels on in the UI event, and
// the text is sent all the same (the edit model drops what is not valid).
//
// Validators are built by CValidatorFactory from the Validator child of a control's ControlData
// node and owned by the control that asked. Frame's user-interface thread only.
// windows.h first: it makes GetMessage a macro, and every file must see the same name.
#include <windows.h>

#include <string>
#include <string_view>

class IValidator
{
public:
    virtual ~IValidator() = default;
    // True when the text passes; otherwise false with the message set. The message is cleared at
    // the start of every call, and stays empty when the validator has no text source. A bit mask
    // is validated as its unsigned decimal text. Never throws for any text.
    virtual bool Validate(std::wstring_view text) = 0;
    virtual std::wstring GetMessage() const = 0;
};
