// The methods that change settings or status away from the loop: the low-flow cutoff mode and
// the display type, chosen from lists that depend on the present setting, the status record and
// the configuration-changed flag. None of them touches the output, so none warns about the loop.
#include "dtm_server/DTMSpecific/Methods.h"

#include <algorithm>
#include <iterator>

using namespace quolan;

namespace
{
constexpr int AnyOther = -1;
constexpr int NoValue = -1;

// The prompt by the present cutoff mode; the option list is the same for all.
struct CutoffPrompt
{
    int present;
    int prompt;
};
constexpr CutoffPrompt cutoffPrompts[] = {
    {0, 10}, {1, 6}, {2, 12}, {3, 8}, {255, 4}, {AnyOther, 14},
};
constexpr int CutoffOptions = 5;
// The mode that each option of "cutoff_mode_method_5" selects.
constexpr int cutoffModes[] = {255, 0, 1, 2, 3};

// Prompt and options by the transfer function and the present display type, and the display
// type that each option selects.
struct DisplayChoice
{
    bool linear;
    int present;
    int prompt;
    int options;
    int values[4];
};
constexpr DisplayChoice displayChoices[] = {
    {true, 27, 3, 4, {29, 27, 255, 253}},
    {true, 29, 5, 6, {29, 27, 255, 253}},
    {true, 253, 7, 8, {29, 27, 255, 253}},
    {true, 255, 9, 10, {29, 27, 255, 253}},
    {true, AnyOther, 11, 12, {29, 27, 255, 253}},
    {false, 27, 13, 14, {29, 27, NoValue, NoValue}},
    {false, 29, 15, 16, {29, 27, NoValue, NoValue}},
    {false, 253, 17, 18, {255, 253, NoValue, NoValue}},
    {false, 255, 19, 20, {255, 253, NoValue, NoValue}},
    {false, AnyOther, 21, 22, {29, 27, NoValue, NoValue}},
};

// The row for `present`, else the row of any other value.
template <class Row, class Matches>
const Row& Lookup(std::span<const Row> rows, int present, Matches&& matches)
{
    const auto exact =
        std::find_if(rows.begin(), rows.end(), [&](const Row& row) { return matches(row) && row.present == present; });
    if (exact != rows.end())
        return *exact;
    return *std::find_if(rows.begin(), rows.end(),
                         [&](const Row& row) { return matches(row) && row.present == AnyOther; });
}

// Bit 0x80 of the type code: the device has a display.
constexpr std::uint32_t HasDisplay = 0x80;
} // namespace

void CMethod_cutoff_mode_method::Body()
{
    CInt16Parameter& transfer = LocalInt16(L"pv_xfer");
    CInt16Parameter& mode = LocalInt16(L"cof_mod");

    ClearAllMasks();
    GuardedSend(command::ReadOutputInformation, PageText(1));
    GuardedSend(command::ReadCutoff, PageText(2));
    transfer.SetValue(static_cast<std::int16_t>(CodeOf(InputTransferFunction)));
    mode.SetValue(static_cast<std::int16_t>(CodeOf(quolan::CutoffMode)));
    // A cutoff belongs to the square-root output only.
    if (transfer.GetValue() == 0)
    {
        PutMessage(PageText(3));
        End();
    }
    const CutoffPrompt& prompt =
        Lookup<CutoffPrompt>(cutoffPrompts, mode.GetValue(), [](const CutoffPrompt&) { return true; });
    const int option = Select(PageText(prompt.prompt), PageText(CutoffOptions));
    if (option >= 0 && option < static_cast<int>(std::size(cutoffModes)))
        Assign(quolan::CutoffMode, cutoffModes[option]);
    Acknowledge(PageText(16));
    // Also without a new mode: the device gets back the mode it had.
    GuardedSend(command::WriteCutoff, PageText(17));
    PutMessage(PageText(18));
    End();
}

void CMethod_display_type_method::Body()
{
    CInt16Parameter& typeCode = LocalInt16(L"type_cd");
    CInt16Parameter& transfer = LocalInt16(L"pv_xfer");
    CInt16Parameter& display = LocalInt16(L"dsp_typ");

    ClearAllMasks();
    GuardedSend(command::ReadOutputInformation, PageText(1));
    GuardedSend(command::ReadDisplay, PageText(2));
    typeCode.SetValue(static_cast<std::int16_t>(CodeOf(TypeCode)));
    transfer.SetValue(static_cast<std::int16_t>(CodeOf(InputTransferFunction)));
    display.SetValue(static_cast<std::int16_t>(CodeOf(quolan::DisplayType)));
    if ((static_cast<std::uint32_t>(typeCode.GetValue()) & HasDisplay) == 0)
    {
        PutMessage(PageText(26));
        End();
    }
    const bool linear = transfer.GetValue() == 0;
    const DisplayChoice& choice = Lookup<DisplayChoice>(displayChoices, display.GetValue(),
                                                        [&](const DisplayChoice& row) { return row.linear == linear; });
    const int option = Select(PageText(choice.prompt), PageText(choice.options));
    if (option >= 0 && option < static_cast<int>(std::size(choice.values)) && choice.values[option] != NoValue)
        Assign(quolan::DisplayType, choice.values[option]);
    Acknowledge(PageText(23));
    GuardedSend(command::WriteDisplay, PageText(24));
    PutMessage(PageText(25));
    End();
}

void CMethod_clear_status_record_method::Body()
{

    ClearAllMasks();
    Acknowledge(PageText(1));
    GuardedSend(command::ClearStatusRecord, PageText(2));
    // Reads the cleared record back; its answer is not judged.
    SendCommand(command::ReadStatusRecord);
    PutMessage(PageText(3));
    End();
}

void CMethod_reset_changflg::Body()
{
    // The masks stay as constructed: the send itself judges the answer.
    Acknowledge(PageText(1));
    SendCommand(command::ResetConfigurationChanged);
    End();
}
