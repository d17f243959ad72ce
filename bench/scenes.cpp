// The title's own share of start-up (its scene built and laid out for the first frame) and the frame
// times of a page turn in the picture book, on the headless device.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>

#include "app/AppCommon.h"
#include "app/BrinwickSettings.h"
#include "game/SlumUtil.h"
#include "game_registry.h"
#include "platform/Engine.h"
#include "platform/HeadlessDriver.h"
#include "platform/Scene.h"
#include "platform/audio/AudioSystem.h"
#include "platform/render/RenderDevice.h"
#include "platform/scenefile/Reflect.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/UiSystem.h"
#include "scenes/EhonPages.h"
#include "scenes/EhonScene.h"
#include "story/ScenarioData.h"
#include "transitions/SceneChanger.h"

namespace {

bool SmallPages(const engine::art::EmojiSource&, engine::art::DrawnArt& out, std::string&) {
    for (const char* name : {"シナリオ1-1-1", "シナリオ1-1-2", "シナリオ1-1-3", "シナリオ1-1-3a", "シナリオ1-1-4",
                             "シナリオ1-1-5", "シナリオ1-1-6"}) {
        engine::art::ArtSprite s;
        s.name = name;
        s.picture = engine::Image(64, 36);
        out.sprites.push_back(std::move(s));
    }
    out.atlas = engine::art::PackAtlas(out.sprites, 512, 1);
    return true;
}

// The game on the headless device: master data, components, the application root with its services.
struct Game {
    engine::HeadlessDriver driver;
    std::unique_ptr<engine::RenderDevice> device = engine::MakeHeadlessRenderDevice();
    engine::ui::ScopedUi ui{*device};
    Game() {
        static const bool loaded = !SlumUtil::Load().has_value();
        (void)loaded;
        engine::SetAudio(engine::AudioSystem::MakeSilent());
        BrinwickSettings::Set言語("日本語");
        engine::RegisterEngineComponents();
        RegisterGameComponents();
        EhonPages::ResetForTests();
        EhonPages::SetSource(&SmallPages);
        SlumUtil::Install();
        AppCommon::Initialize();
        driver.StepUntil([] { return AppCommon::isInitialized(); }, 5);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!EhonPages::IsLoaded() && std::chrono::steady_clock::now() < until) driver.Step();
    }
    ~Game() {
        AppCommon::ResetForTests();
        EhonPages::ResetForTests();
        EhonPages::SetSource(nullptr);
        SlumUtil::Teardown();
        engine::SetAudio(nullptr);
    }
};

void BM_TitleSceneLoadAndFirstFrame(benchmark::State& state) {
    Game game;
    for (auto _ : state) {
        game.driver.LoadScene("タイトル");  // builds the scene and runs the frame that lays it out
        state.PauseTiming();
        engine::SceneManager::LoadScene("Empty");
        game.driver.Step(2);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TitleSceneLoadAndFirstFrame)->Unit(benchmark::kMillisecond);

// Every frame of a page turn inside the book; "worst_ms" is the longest frame. Arg 1: a story book, which
// also loads the town ahead one second into the turn; arg 0: a conversation's part (the turn alone).
void BM_PictureBookPageTurnFrames(benchmark::State& state) {
    Game game;
    game.driver.LoadScene("絵本");
    auto* book = engine::HeadlessDriver::Find("絵本")->GetComponent<EhonScene>();
    game.driver.StepUntil([book] { return book->_nextButton->enabled(); }, 5);
    if (state.range(0) == 0) ScenarioData::ehonPart = "1章-1";
    double worst = 0;
    int frames = 0;
    for (auto _ : state) {
        book->Mekuri("シナリオ1-1-2", "ページ");
        for (int i = 0; i < 120; ++i) {
            const auto t0 = std::chrono::steady_clock::now();
            game.driver.Step();
            const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
            worst = std::max(worst, ms);
            ++frames;
        }
    }
    state.counters["worst_ms"] = worst;
    ScenarioData::ehonPart.reset();
    state.counters["frames"] = frames;
}
BENCHMARK(BM_PictureBookPageTurnFrames)->Unit(benchmark::kMillisecond)->Iterations(5)->Arg(0)->Arg(1);

}  // namespace
