/*
 * Asks fontconfig for the installed sans-serif font that best matches simplified Chinese and
 * returns its file path and face index, throwing when fontconfig cannot start or the match does
 * not cover the language.
 */
#include <stdexcept>

#include <fontconfig/fontconfig.h>

#include "platform/ui/Font.h"

namespace Platform::Ui {

FontFile FindUiFontFile() {
  // A plain "sans-serif" gives a face without Chinese; asking for the language finds one that has it.
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (!config) throw std::runtime_error("fontconfig could not be initialised");
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif:lang=zh-cn"));
  // FcFontMatch expects a pattern that has been through both substitutions: the configuration's
  // rules, then defaults for whatever is still unset.
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(config, pattern, &result);
  FontFile file;
  bool coversChinese = false;
  if (match) {
    FcChar8* path = nullptr;
    // The string belongs to `match`, so it must be read before FcPatternDestroy.
    if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch) file.path = reinterpret_cast<const char*>(path);
    FcPatternGetInteger(match, FC_INDEX, 0, &file.faceIndex);
    FcLangSet* langs = nullptr;
    if (FcPatternGetLangSet(match, FC_LANG, 0, &langs) == FcResultMatch)
      coversChinese = FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>("zh-cn")) == FcLangEqual;
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  FcConfigDestroy(config);
  // Fontconfig returns its nearest font even when that lacks the language, hence the separate
  // coverage test.
  if (file.path.empty() || !coversChinese)
    throw std::runtime_error("no font with Chinese characters was found (install fonts-wqy-microhei)");
  return file;
}

}  // namespace Platform::Ui
