#pragma once
// The Quolan family's method table: the seventeen compiled methods with their ids, names and text
// keys, as rows that one loop creates and registers in the method store.
#include "dtm_server/DTMSpecific/MethodSteps.h"

#include <memory>
#include <span>

class CHARTMethodEnvironment;

namespace quolan
{

// Which texts a method gets, in which order; the order matters because a label set while the
// page title follows the label becomes the page title.
enum class EMethodTexts : std::int32_t
{
    LabelHelpButton, // label, help, show help, button text, then the title from the button text
    TitleLabelHelp,  // the title from the (empty) button text first, then label, help, show help
    LabelHelp,       // label, help, show help; the title stays the label
};

using MethodFactory = std::unique_ptr<CQuolanMethod> (*)(CMethodEnvironment* environment, int id, const wchar_t* name);

struct MethodRow
{
    std::int32_t id;
    const wchar_t* name;
    EMethodTexts texts;
    const wchar_t* label;
    const wchar_t* help;       // none for no help text
    const wchar_t* buttonText; // none for no button text
    MethodFactory create;
};

std::span<const MethodRow> FamilyMethodTable();

// Creates and registers every row in order. Throws what creation or the store throws; the rows
// before the failure stay registered.
void BuildMethodTable(std::span<const MethodRow> rows, CMethodEnvironment& environment);

} // namespace quolan

// The family's method initializer: runs once while the device model starts the method layer,
// after the operations have given the environment its method store.
class CMethodInitializer
{
public:
    explicit CMethodInitializer(CHARTMethodEnvironment* environment) : m_environment(environment) {}
    virtual ~CMethodInitializer() = default;
    CMethodInitializer(const CMethodInitializer&) = delete;
    CMethodInitializer& operator=(const CMethodInitializer&) = delete;

    // Never throws: a failure ends the registration where it happened and is logged at level 1.
    virtual void Initialize();

private:
    CHARTMethodEnvironment* m_environment;
};
