#pragma once
// Scene files and prefabs: JSON under the asset folder, built into object trees through the component
// registry. assets/scenes/<name>.json holds a scene, assets/prefabs/<name>.json a prefab; the format is
// described in docs/engine-scenefiles.md.
//
// A load builds the whole tree detached, resolves references after every object exists, and only then
// hands the tree over. A load that fails hands over nothing and answers an error naming the file, the
// object path and the field: "assets/scenes/town.json: Root/Map/Button: Image.color: expected a colour,
// got 12".
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/NotificationList.h"

namespace engine {

class GameObject;
class Scene;

// Registers the engine's components and makes SceneManager load scene files from the asset root
// (Assets.h), so that LoadScene("Town") builds assets/scenes/Town.json.
void InstallSceneFileBuilder();

// Builds the roots of assets/scenes/<name>.json into `scene` (all or nothing).
bool LoadSceneFile(Scene& scene, std::string_view name, std::string& error);

// A prefab by name ("Shop" or "prefabs/Shop"), as a detached, silent tree. Parsed files are cached.
// Null on failure, with the error logged and, when asked, returned.
std::unique_ptr<GameObject> LoadPrefab(std::string_view name, std::string* error = nullptr);
// The same, attached under `parent` (or as a root of the active scene), where it wakes up.
GameObject* InstantiatePrefab(std::string_view name, GameObject* parent = nullptr, std::string* error = nullptr);
// Raised with the error whenever a scene or prefab file fails to load. The game stops on it (main.cpp):
// a scene built without the file would sit there answering nothing.
NotificationList<const std::string&>& SceneFileFailed();

// Told every text value of a scene file and of the prefabs it names (followed further) before the
// scene is built, so that what they name can be loaded together (the baked art decodes the atlas
// pages the scene will look up side by side). Null: nothing is told.
void SetScenePrefetch(std::function<void(const std::vector<std::string>& texts)> prefetch);

// Forgets the parsed prefabs (tools that edit files while running).
void ClearPrefabCache();

// Builds every scene and prefab under the asset root, silently, and answers one error per file that
// fails (content tests and tools, once every component type is registered).
std::vector<std::string> CheckSceneFiles();

// Builds from JSON text; `fileLabel` names the text in errors. For tests and tools.
bool BuildSceneFromText(std::string_view json, std::string_view fileLabel,
                        std::vector<std::unique_ptr<GameObject>>& roots, std::string& error);

}  // namespace engine
