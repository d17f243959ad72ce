#include "scenes/EhonImage.h"

#include "platform/scenefile/Reflect.h"
#include "platform/ui/Graphic.h"
#include "scenes/EhonPages.h"

void EhonImage::Awake() {
    std::string name = gameObject().name();
    if (auto at = name.find("_Image"); at != std::string::npos) name.erase(at, 6);
    _fileName = "シナリオ" + name;
    SetSprite();
}

void EhonImage::Start() {
    StartTask(Load());
}

engine::Task EhonImage::Load() {
    co_await EhonPages::WaitLoading();
    SetSprite();
}

void EhonImage::SetSprite() {
    if (auto* image = GetComponent<engine::ui::Image>()) image->sprite = EhonPages::GetSprite(_fileName);
}

void EhonImage::Register() {
    engine::RegisterComponent<EhonImage>("EhonImage").Field("_ehonPages", &EhonImage::_ehonPages);
}
