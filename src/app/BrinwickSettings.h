#pragma once
// The user settings (music, sound effects, language), kept directly in the preferences store under the
// keys the configuration names, outside the save store's index, so a new game leaves them alone.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

enum class LANGUAGE : int;  // app/LANGUAGE.h

class BrinwickSettings {
  public:
    // On iff the stored int is exactly 1; a missing key counts as 1. Setters always raise
    // Brinwick::Event::OnChangedAudio, also when the value does not change.
    static bool BGM();
    static void SetBGM(bool on);
    static bool SE();
    static void SetSE(bool on);

    // The name of a language member ("日本語"). A first read with nothing stored asks the starting
    // language of the localization, stores it and answers it. The setter raises
    // Brinwick::Event::OnChangedLanguage only when the stored text changes.
    static std::string 言語();
    static void Set言語(std::string_view language);

    // The language setting as a LANGUAGE value (日本語 when it names none). Its language code comes
    // from the localization: Brinwick::Lang::ToCode(言語Enum()).
    static LANGUAGE 言語Enum();

    // The languages the build offers (the configuration's buildInfo.LANG_LIST).
    static const std::vector<std::string>& LANG_LIST();

    // The starting-language chooser of the localization; without one the starting language is empty,
    // as for a build with a single language.
    static void SetLanguageInitializer(std::function<std::string()> init);

    // The preferences keys in use.
    static const std::string& KeyBGM();
    static const std::string& KeySE();
    static const std::string& KeyLanguage();
};
