#pragma once
// Shows one picture-book page on the image of its object: the object "1-1-1_Image" shows
// "シナリオ1-1-1", once its page is loaded; held while the object is active, let go when it is not.
#include <string>

#include "platform/Object.h"
#include "platform/Task.h"

class EhonPages;

class EhonImage : public engine::ComponentT<EhonImage> {
  public:
    EhonPages* _ehonPages = nullptr;

    const std::string& fileName() const { return _fileName; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    std::string_view TypeName() const override { return "EhonImage"; }
    static void Register();

  private:
    void SetSprite();
    engine::Task Load();
    std::string _fileName;
    bool _held = false;
};
