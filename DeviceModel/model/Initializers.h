#pragma once
// The one-shot objects that fill the device model's empty services: each is built with the data
// set or service it fills, asked once to Initialize, and destroyed. The bodies that fill in a
// device family's own parameters, commands, lists, methods, menus and settings belong to the
// family; these are the bases they derive from, the wrappers that run them, the three parameters
// every HART device has, and the updater that does nothing.
#include "DeviceModel/parameters/ParameterInterfaces.h"
#include "DeviceModel/parameters/PrimitiveParameter.h"

#include <memory>

class CCommandAssembler;
class CCommandSelector;
class CHARTMethodEnvironment;
class IDownloadService;
class IMenuBuilder;
class IUploadService;

class IInitializer
{
public:
    virtual ~IInitializer() = default;
    virtual void Initialize() = 0;
};

// The bases hold what they were built with and own none of it.
class CParameterInitializerBase : public IInitializer
{
public:
    CParameterInitializerBase(IVirtualMemory* memory, ICommonServices* services, IOperations* operations)
        : m_memory(memory), m_services(services), m_operations(operations)
    {}
    void Initialize() override {}

protected:
    IVirtualMemory* m_memory;
    ICommonServices* m_services; // none: the names stay out of the name lookup
    IOperations* m_operations;
};

class CCommandInitializerBase : public IInitializer
{
public:
    CCommandInitializerBase(CCommandAssembler* assembler, CCommandSelector* selector)
        : m_assembler(assembler), m_selector(selector)
    {}
    void Initialize() override {}

protected:
    CCommandAssembler* m_assembler;
    CCommandSelector* m_selector;
};

class CCommunicationServiceInitializerBase : public IInitializer
{
public:
    CCommunicationServiceInitializerBase(IUploadService* upload, IDownloadService* download)
        : m_upload(upload), m_download(download)
    {}
    void Initialize() override {}

protected:
    IUploadService* m_upload;
    IDownloadService* m_download;
};

class CMethodInitializerBase : public IInitializer
{
public:
    explicit CMethodInitializerBase(CHARTMethodEnvironment* environment) : m_environment(environment) {}
    void Initialize() override {}

protected:
    CHARTMethodEnvironment* m_environment;
};

class CMenuInitializerBase : public IInitializer
{
public:
    explicit CMenuInitializerBase(IMenuBuilder* builder) : m_builder(builder) {}
    void Initialize() override {}

protected:
    IMenuBuilder* m_builder;
};

// Runs a family's generated parameter catalogue inside a catch-all: what it created before a
// failure stays, the failure is logged, and the device model's start-up goes on.
class CParameterInitializerCustom final : public IInitializer
{
public:
    explicit CParameterInitializerCustom(std::unique_ptr<IInitializer> catalogue);
    ~CParameterInitializerCustom() override;
    void Initialize() override;

private:
    std::unique_ptr<IInitializer> m_catalogue;
};

// The same for a family's generated command table.
class CCommandInitializerCustom final : public IInitializer
{
public:
    explicit CCommandInitializerCustom(std::unique_ptr<IInitializer> table);
    ~CCommandInitializerCustom() override;
    void Initialize() override;

private:
    std::unique_ptr<IInitializer> m_table;
};

// device_status (0), polling_address (1) and tag (2). Their failures end the start-up.
class CStandardHartParameterInitializer final : public CParameterInitializerBase
{
public:
    using CParameterInitializerBase::CParameterInitializerBase;
    void Initialize() override;
};

// The standard HART parameters, then the family's catalogue (which may refer to them) through
// its catch-all wrapper. The catalogue may be none.
class CHARTParameterInitializer final : public CParameterInitializerBase
{
public:
    CHARTParameterInitializer(IVirtualMemory* memory, ICommonServices* services, IOperations* operations,
                              std::unique_ptr<IInitializer> catalogue);
    ~CHARTParameterInitializer() override;
    void Initialize() override;

private:
    std::unique_ptr<IInitializer> m_catalogue;
};

// An updater whose rule does nothing; the DTM core attaches one, built with neither data set nor
// services.
class CDummyUpdater final : public CUpdaterBase
{
public:
    explicit CDummyUpdater(IVirtualMemory* memory = nullptr, ICommonServices* services = nullptr);
    void Update() override {}
};
