/*
 * Gives each device method its own class that supplies just a body, while the base CQuolanMethod
 * supplies the steps, pages and sends that a body is written with. The constructor is inherited,
 * so id, name and label come from whoever creates the object and are not fixed by the class. None
 * of the classes adds data members. All are final, so steps that two methods share belong in the
 * base.
 */
#pragma once
// The Quolan family's compiled device methods, one class per method, named after the method.
#include "dtm_server/DTMSpecific/MethodSteps.h"

// The current loop and the output trims.
class CMethod_return_to_normal final : public quolan::CQuolanMethod
{
public:
    using CQuolanMethod::CQuolanMethod;

private:
    // Pure virtual in the base: without this override the class could not be instantiated. It is
    // private, so it cannot be called directly through this type.
    void Body() override;
};

// SendFixedCurrent() in the base hands the abort over to leave_fixed_current_mode, so this method
// also matters to runs of other methods.
class CMethod_leave_fixed_current_mode final : public quolan::CQuolanMethod
{
public:
    using CQuolanMethod::CQuolanMethod;

private:
    void Body() override;
};

class CMethod_loop_test final : public quolan::CQuolanMethod
{
public:
    using CQuolanMethod::CQuolanMethod;

private:
    void Body() override;
};

class CMethod_dac_trim final : public quolan::CQuolanMethod
{
public:
    using CQuolanMethod::CQuolanMethod;

private:
    void Body() override;
};

class CMethod_scaled_dac_trim final : public quolan::CQuolanMethod
{
public:
    using CQuolanMethod::CQuolanMethod;

private:
    void Body() override;
};

// The sensor trim, the range and the input correction.
class CMethod_zero_trim final : public quolan::CQuolanMethod
{
public:
    using CQuolanMethod::CQuolanMethod;

private:
    void Body() override;
};

// PageText() builds its keys from the name given to the constructor, not from the class name, so
// that name has to match the language keys.
class CMethod_applied_zero_method final : public quolan::CQuolanMethod
{
public:
    using CQuolanMethod::CQuolanMethod;

private:
    void Body() override;
};

class CMethod_applied_span_method final : public quolan::CQuolanMethod
{
public:
    using CQuolanMethod::CQuolanMethod;

private:
    void Body() override;
};

class CMethod_set_lrv_actual_method final : public quolan::CQuolanMethod
{
public:
    using CQuolanMethod::CQuolanMethod;

private:
    void Body() override;
};

class CMethod_correct_inp_lrv_method final : public quolan::CQuolanMethod
{
public:
    using CQuolanMethod::CQuolanMethod;

private:
    void Body() override;
};

class CMethod_correct_inp_urv_method final : public quolan::CQuolanMethod
{
public:
    using CQuolanMethod::CQuolanMethod;

private:
    void Body() override;
};

class CMethod_reset_correct_method final : public quolan::CQuolanMethod
{
public:
    using CQuolanMethod::CQuolanMethod;

private:
    void Body() override;
};

class CMethod_restore_factory_setting_method final : public quolan::CQuolanMethod
{
public:
    using CQuolanMethod::CQuolanMethod;

private:
    void Body() override;
};

// Settings and status, away from the loop.
class CMethod_cutoff_mode_method final : public quolan::CQuolanMethod
{
public:
    using CQuolanMethod::CQuolanMethod;

private:
    void Body() override;
};

class CMethod_display_type_method final : public quolan::CQuolanMethod
{
public:
    using CQuolanMethod::CQuolanMethod;

private:
    void Body() override;
};

class CMethod_clear_status_record_method final : public quolan::CQuolanMethod
{
public:
    using CQuolanMethod::CQuolanMethod;

private:
    void Body() override;
};

class CMethod_reset_changflg final : public quolan::CQuolanMethod
{
public:
    using CQuolanMethod::CQuolanMethod;

private:
    void Body() override;
};
