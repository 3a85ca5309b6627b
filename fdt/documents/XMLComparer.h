#pragma once
// Whether two elements describe the same thing: every attribute of each subtree becomes one key
// "path/attribute:value", and the sorted key lists must be equal. So the order of attributes and
// of siblings does not matter, namespace declarations, text and comments are ignored, and an
// element without attributes counts for nothing. Names and values compare case-sensitively.
#include "foundation/xml/MsXml.h"

class CXMLComparer
{
public:
    virtual ~CXMLComparer() = default;
    // A null element is the invalid-pointer COM wrapper error.
    bool Compare(IXMLDOMNode* first, IXMLDOMNode* second) const;
};
