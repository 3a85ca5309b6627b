#pragma once
// The HART device model's export service: the DTM variables of its base, and selected device
// parameters published as FDT process channels. For every registered channel parameter, and for
// every further parameter that the chosen HART commands carry, a channel named after the
// parameter gets the HART protocol and a channel parameter document (FDTHARTChannelParameter
// schema) that describes the value and the commands that read and write it.
//
// Thread: the frame's, while the device model starts. Channels are built once; a later
// FinishChannelParameters removes them all and builds them again.
#include "DeviceModel/services/ExportService.h"
#include "fdt/channels/BusInformationFactory.h"
#include "fdt/channels/ChannelAdministration.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

class CCommandAssembler;
class CCommandSelector;
class ICommandBasedCommunication;

class CHARTExportService final : public CExportServiceBase
{
public:
    // None owned; the channel administration (the DTM base) may be none: then no channel can be made.
    CHARTExportService(ICommonServices* services, IAuditService* audit, IParameters* parameters,
                       IDTMNotification* notification, IChannelAdministration* channels,
                       ICommandBasedCommunication& communication);

    // Registration order; an id already registered is ignored.
    void AddChannelParameter(std::uint32_t id);
    // Rebuilds every channel of the DTM. False when nothing is registered (then nothing changes)
    // or when a channel could not be made (the others are built all the same).
    bool FinishChannelParameters();

private:
    struct CGroup
    {
        int command;
        std::vector<std::uint32_t> ids;
    };

    std::vector<CGroup> GroupByReadCommand() const;
    bool ChannelStep(std::uint32_t id, std::optional<int> preferred);
    std::optional<int> SelectCommand(std::uint32_t id, bool write, std::optional<int> preferred) const;
    bool CreateChannel(std::uint32_t id, std::optional<int> read, std::optional<int> write);
    std::wstring BuildChannelDocument(CPrimitiveParameter& parameter, std::optional<int> read,
                                      std::optional<int> write);
    void FillCommand(IXMLDOMNode& command, int number);
    void FillItems(IXMLDOMNode& list, bool request, int number);

    IChannelAdministration* m_channels;
    CCommandSelector& m_selector;
    CCommandAssembler& m_assembler;
    std::vector<std::uint32_t> m_channelParameters;
    std::vector<std::uint32_t> m_pending;
    std::set<std::uint32_t> m_processed;
    std::set<int> m_usedCommands;
};
