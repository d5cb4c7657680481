#include "platform/ui/TranslatedText.h"

#include "platform/core/Object.h"
#include "platform/ui/Text.h"

namespace Platform::Ui {

void TranslatedText::Follow() {
  if (revision_ == LanguageRevision()) return;
  revision_ = LanguageRevision();
  // Only on a change of language: the lookup is not paid every frame.
  if (Text* text = GetObject().GetComponent<Text>()) text->SetText(Tr(id_));
}

Text& Translated(Text& text, TextId id) {
  text.SetText(Tr(id));
  text.GetObject().AddComponent<TranslatedText>(id);
  return text;
}

}  // namespace Platform::Ui
