#pragma once

#include "support/FakeService.h"
#include "support/MemorySecretStore.h"
#include "support/TestPlatform.h"

#include "session/service/APIClient.h"
#include "session/storage/EncryptedStore.h"

#include <QTemporaryDir>
#include <QUrl>

#include <memory>

namespace lorvane {

/// What a test of the state stands on: a temporary home holding the encrypted files, secrets in memory
/// behind the test platform, the fake service when the test talks to one, and a client of it (else of a
/// closed loopback port, so nothing reaches a real service). Make it before the state and let it go after:
/// its end puts the encrypted files' folder and the platform back.
class StateFixture
{
public:
    enum class Service { none, fake };

    explicit StateFixture(Service withService = Service::none)
        : home(std::make_unique<QTemporaryDir>()), secrets(std::make_shared<MemorySecretStore>())
    {
        EncryptedStore::setFolder(home->filePath(QStringLiteral("data")));
        Platform::install(testPlatform(secrets));
        if (withService == Service::fake)
            service = std::make_unique<test::FakeService>();
        client = std::make_unique<APIClient>(service ? service->origin() : QUrl(QStringLiteral("http://127.0.0.1:9")));
    }

    ~StateFixture()
    {
        client.reset();
        service.reset();
        Platform::install({});
        EncryptedStore::setFolder({});
        home.reset();
    }

    StateFixture(const StateFixture&) = delete;
    StateFixture& operator=(const StateFixture&) = delete;

    std::unique_ptr<QTemporaryDir> home;
    std::shared_ptr<MemorySecretStore> secrets;
    std::unique_ptr<test::FakeService> service;
    std::unique_ptr<APIClient> client;
};

} // namespace lorvane
