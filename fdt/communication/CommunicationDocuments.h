#pragma once
// The two documents that the communication provider writes as text, and its reading of answers.
#include "fdt/communication/SchemaVersion.h"

#include <string>
#include <string_view>

// The abort that the provider sends at shutdown: no namespace, the reference as an attribute.
std::wstring BuildPlainAbort(std::wstring_view communicationReference);

// The parent information that an FDT 1.2 connect answer lacks: FDTVersion 0.0.0.0.
std::wstring BuildConnectResponseWrapper();

// The four attributes of //dtmInfo:FDTVersion; a document that does not load or a part that is
// no unsigned number throws.
SchemaVersion ReadParentVersion(std::wstring_view parentInformation);

// The value of the first node the query selects in the document, empty when none.
std::wstring ReadFirstValue(std::wstring_view document, std::wstring_view query);

// The communication reference of a connect answer, with or without its prefix; empty when there
// is none or it is the all-zero GUID. A document that does not load throws.
std::wstring ReadCommunicationReference(std::wstring_view response);
