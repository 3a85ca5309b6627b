#pragma once
// Building a validator from a control's ControlData node. The node's one Validator child names
// the kind and the bounds:
//   <ControlData valueType="EUInt16" editFormat="%d"><Validator type="numericRange" min="0"
//                max="100" step="5"/></ControlData>
// "numericRange" gives the binary-digit range under the edit format "%b", the unsigned range for
// value types that begin with "EUInt", the signed range otherwise; "numericRange_double" the
// floating range. Another type goes to the custom validator factory, when one is given.
#include "online_ui/validators/TextResource.h"
#include "online_ui/validators/Validator.h"

#include "foundation/xml/MsXml.h"

#include <memory>

// The hook for validator types that the factory does not know. It is given the control's node,
// not its Validator child.
class ICustomValidatorFactory
{
public:
    virtual ~ICustomValidatorFactory() = default;
    virtual std::unique_ptr<IValidator> CreateValidator(IXMLDOMNode& controlData, ITextResource* texts) = 0;
};

class CValidatorFactory
{
public:
    // The one factory of the module; it holds no state.
    static CValidatorFactory& GetInstance();

    // Null when the node has no Validator child, when a bound does not convert (the DTM checks
    // the value again), or when the type is unknown and no custom factory makes one. COM errors
    // of the document leave as _com_error.
    std::unique_ptr<IValidator> CreateValidator(IXMLDOMNode& controlData, ITextResource* texts,
                                                ICustomValidatorFactory* custom) const;
};
