#pragma once
// Puts the current language's texts into a document before it leaves the DTM: every attribute
// value of the form "{KEY}" becomes the text of KEY. Element contents stay as they are.
#include <windows.h>

#include <msxml2.h>

class CTranslator
{
public:
    virtual ~CTranslator() = default;
    // Translates every attribute of the node's whole document, in document order, whichever node of
    // it is passed. Everything between the first "{" and the last "}" is the key, and there is no
    // escape: a literal value in braces is translated as well. A null node is error 551.
    void TranslateAttributeValues(IXMLDOMNode* node) const;
};
