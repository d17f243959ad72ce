// Cost of loading a scene file of 1,000 objects: 40 panels, each with 12 plain objects and 4 instances
// of a three-object prefab with overrides, every object with a rectangle and a component of ten fields,
// a third of them holding references.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/Assets.h"
#include "platform/Object.h"
#include "platform/Scene.h"
#include "platform/scenefile/Reflect.h"
#include "platform/scenefile/SceneFile.h"

namespace {

enum class Kind { Plain, Button, Label };

// The ten fields cover ten different value types: string, colour, vector, float, int, bool, enum,
// list, object pointer and component pointer, so one load exercises a conversion for each. The
// text written below leaves both pointers out for most items, and they then keep their null
// defaults.
class Widget : public engine::ComponentT<Widget> {
public:
    std::string text;
    engine::Color color{1, 1, 1, 1};
    engine::Vec2 offset{};
    float alpha = 1;
    int order = 0;
    bool interactable = true;
    Kind kind = Kind::Plain;
    std::vector<int> steps;
    engine::GameObject* target = nullptr;
    Widget* partner = nullptr;
};

// Must stay above the string-building function Widget: from there on the plain name means that
// function, and the template arguments here would no longer find the class.
void Register() {
    engine::RegisterEngineComponents();
    engine::RegisterEnum<Kind>("Kind", {{"Plain", Kind::Plain}, {"Button", Kind::Button}, {"Label", Kind::Label}});
    // These names are the JSON keys used in the scene and prefab texts, so a renamed field has to
    // change in all three places.
    engine::RegisterComponent<Widget>("Widget")
        .Field("text", &Widget::text)
        .Field("color", &Widget::color)
        .Field("offset", &Widget::offset)
        .Field("alpha", &Widget::alpha)
        .Field("order", &Widget::order)
        .Field("interactable", &Widget::interactable)
        .Field("kind", &Widget::kind)
        .Field("steps", &Widget::steps)
        .Field("target", &Widget::target)
        .Field("partner", &Widget::partner);
}

// Returns one component as JSON. The closing brace is added last so that the optional references
// still land inside the object.
std::string Widget(int i, bool refs) {
    std::string w = R"({"type": "Widget", "text": "項目 )" + std::to_string(i) +
                    R"(", "color": "#FFCC8040", "offset": [)" + std::to_string(i % 7) +
                    R"(, 2.5], "alpha": 0.75, "order": )" + std::to_string(i) +
                    R"(, "interactable": false, "kind": "Button", "steps": [1, 2, 3])";
    // Forward and backward references between siblings.
    if (refs) w += R"(, "target": "../Item)" + std::to_string((i + 5) % 12) + R"(", "partner": "../Item)" +
                   std::to_string((i + 11) % 12) + "\"";
    return w + "}";
}

// A bare key and value without braces or commas, to be spliced into an object that supplies both.
const char* kRect = R"("rect": {"anchorMin": [0, 0], "anchorMax": [1, 0], "pivot": [0.5, 0], "anchoredPosition": [4, -8], "sizeDelta": [-16, 48]})";

// Each panel gives 1 + 12 + 4 × 3 = 25 objects once its rows are expanded, so 40 panels make
// 1,000, and the Canvas root is one more.
std::string SceneText(int panels) {
    std::string s = R"({"roots": [{"name": "Canvas", "children": [)";
    for (int p = 0; p < panels; ++p) {
        if (p) s += ",";
        // The panel's own component takes no references, since its siblings are panels and
        // "../Item…" would name nothing there.
        s += R"({"name": "Panel)" + std::to_string(p) + R"(", )" + kRect + R"(, "components": [)" + Widget(p, false) +
             R"(], "children": [)";
        // Every item ends with a comma because the rows always follow in the same array; without
        // rows the JSON would be invalid.
        for (int i = 0; i < 12; ++i)
            s += R"({"name": "Item)" + std::to_string(i) + R"(", )" + kRect + R"(, "components": [)" +
                 Widget(i, i % 3 == 0) + "]},";
        for (int i = 0; i < 4; ++i) {
            if (i) s += ",";
            s += R"({"prefab": "Row", "name": "Row)" + std::to_string(i) +
                 R"(", "rect": {"anchoredPosition": [0, )" + std::to_string(-60 * i) +
                 R"(]}, "Widget": {"text": "行"}, "overrides": {"Label": {"Widget": {"text": "ラベル", "order": 3}}}})";
        }
        s += "]}";
    }
    return s + "]}]}";
}

// Paths are relative to the object holding the component: the root reaches its child as "Label",
// while Icon reaches its sibling as "../Label".
const char* kRowPrefab = R"({"name": "Row", "rect": {"sizeDelta": [300, 56]},
  "components": [{"type": "Widget", "target": "Label", "partner": "Icon", "kind": "Button"}],
  "children": [
    {"name": "Icon", "rect": {"sizeDelta": [48, 48]}, "components": [{"type": "Widget", "partner": "../Label"}]},
    {"name": "Label", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1]}, "components": [{"type": "Widget", "text": "x"}]}
  ]})";

int CountObjects(const engine::GameObject& g) {
    int n = 1;
    for (auto& c : g.children()) n += CountObjects(*c);
    return n;
}

// A temporary asset folder with the scene and the prefab.
struct TempAssets {
    TempAssets() {
        // mkdtemp replaces the X's in place, so the string must be writable and afterwards holds
        // the real path.
        std::string tmpl = (std::filesystem::temp_directory_path() / "slumride-bench-XXXXXX").string();
        if (mkdtemp(tmpl.data())) dir = tmpl;
        std::filesystem::create_directories(dir / "scenes");
        std::filesystem::create_directories(dir / "prefabs");
        // The temporary stream closes at the end of the statement, so the file is complete before
        // anything loads it.
        std::ofstream(dir / "prefabs" / "Row.json") << kRowPrefab;
        std::ofstream(dir / "scenes" / "Big.json") << SceneText(40);
        old = engine::AssetRoot();
        engine::SetAssetRoot(dir);
        Register();
    }
    // Puts the previous asset root back before deleting the folder; the error_code overload keeps
    // a failed removal from throwing out of the destructor.
    ~TempAssets() {
        engine::SetAssetRoot(old);
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    std::filesystem::path dir, old;
};

// The whole load of a scene file: read, parse, build 1,001 objects, resolve references.
void BM_LoadSceneFile1000(benchmark::State& state) {
    TempAssets assets;
    int objects = 0;
    for (auto _ : state) {
        auto scene = std::make_unique<engine::Scene>("Big", 1);
        std::string error;
        if (!engine::LoadSceneFile(*scene, "Big", error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        // Counting and tearing down stay off the clock. Without the explicit reset, the scene
        // would be destroyed at the end of the iteration, after timing had resumed.
        state.PauseTiming();
        objects = CountObjects(*scene->GetRootGameObjects()[0]);
        scene.reset();
        state.ResumeTiming();
    }
    state.counters["objects"] = objects;
}
BENCHMARK(BM_LoadSceneFile1000)->Unit(benchmark::kMillisecond);

// The same from text already in memory (no file read).
void BM_BuildFromText1000(benchmark::State& state) {
    // Needed even though the text is in memory: it registers the components and provides the Row
    // prefab that the text names.
    TempAssets assets;
    const std::string text = SceneText(40);
    for (auto _ : state) {
        std::vector<std::unique_ptr<engine::GameObject>> roots;
        std::string error;
        if (!engine::BuildSceneFromText(text, "Big.json", roots, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        state.PauseTiming();
        roots.clear();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_BuildFromText1000)->Unit(benchmark::kMillisecond);

}  // namespace
