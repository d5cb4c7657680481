#pragma once
// A text of the string table on a screen that outlives a change of language (the banner, the
// advertisement, the consent dialog are built once for the whole run): it follows the new one.
#include "platform/core/Component.h"
#include "platform/core/Texts.h"

namespace Platform::Ui {

class Text;

class TranslatedText final : public Component {
 public:
  explicit TranslatedText(TextId id) : id_(id), revision_(LanguageRevision()) {}

 protected:
  void OnEnable() override { Follow(); }
  void OnUpdate() override { Follow(); }

 private:
  void Follow();

  TextId id_;
  unsigned revision_;
};

/// Sets `text` to `id` in the language shown now, and keeps it so when the language changes.
Text& Translated(Text& text, TextId id);

}  // namespace Platform::Ui
