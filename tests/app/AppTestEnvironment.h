#pragma once
// A fresh in-memory preferences store, a fake wall clock and empty global event lists per test, so no
// test touches the user's save folder or waits on real time.
#include <memory>

#include "app/AppConfig.h"
#include "app/BrinwickEvent.h"
#include "platform/Clock.h"
#include "platform/Preferences.h"

struct AppTestEnvironment {
    engine::FakeClock* clock = nullptr;

    AppTestEnvironment() {
        engine::SetPrefs(engine::MakeMemoryPreferences());
        auto c = std::make_unique<engine::FakeClock>();
        clock = c.get();
        engine::SetClock(std::move(c));
        AppConfig::Reset();
        ClearEvents();
    }
    ~AppTestEnvironment() {
        ClearEvents();
        AppConfig::Reset();
        engine::SetClock(nullptr);
        engine::SetPrefs(nullptr);
    }
    static void ClearEvents() {
        Brinwick::Event::OnUserAction.Clear();
        Brinwick::Event::OnGameEvent.Clear();
        Brinwick::Event::OnResetData.Clear();
        Brinwick::Event::OnChangedAudio.Clear();
        Brinwick::Event::OnChangedLanguage.Clear();
    }
    AppTestEnvironment(const AppTestEnvironment&) = delete;
    AppTestEnvironment& operator=(const AppTestEnvironment&) = delete;
};
