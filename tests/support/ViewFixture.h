#pragma once

#include "support/TestPlatform.h"

#include "core/Preferences.h"
#include "session/service/APIClient.h"
#include "session/state/AppState.h"
#include "views/brand/palette/Brand.h"

#include <QTemporaryDir>
#include <QUrl>

#include <memory>

namespace lorvane::test {

/// What a test of a view stands on: a temporary home with a preferences file of its own, the interface in
/// English and the light scheme, the test platform, and a state whose client talks to a closed loopback port (so
/// nothing reaches a real service). A test class takes it as a second base, sets it up in `init()` and tears it
/// down in `cleanup()` after its views.
class ViewFixture
{
protected:
    void setUpView()
    {
        m_home = std::make_unique<QTemporaryDir>();
        Preferences::useFile(m_home->filePath(QStringLiteral("preferences.ini")));
        Preferences::setUiLanguage(QStringLiteral("en"));
        Platform::install(testPlatform());
        m_client = std::make_unique<APIClient>(QUrl(QStringLiteral("http://127.0.0.1:9")));
        m_state = std::make_unique<AppState>(false, false, m_client.get());
        Brand::setApplicationScheme(ColorScheme::light);
    }

    void tearDownView()
    {
        m_state.reset();
        m_client.reset();
        Platform::install({});
        Preferences::useFile({});
        m_home.reset();
    }

    AppState& state() { return *m_state; }

    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<APIClient> m_client;
    std::unique_ptr<AppState> m_state;
};

} // namespace lorvane::test
