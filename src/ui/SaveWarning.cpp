#include "ui/SaveWarning.h"

#include "platform/core/Object.h"
#include "platform/core/SaveHealth.h"
#include "platform/core/Scene.h"
#include "platform/core/Texts.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiBuilder.h"

namespace SelvarinKit::Menu {

using namespace Platform::Ui;

void SaveWarning::OnCreate() {
  Canvas& canvas = CreateCanvas(GetObject().GetScene(), "SaveWarningCanvas", {.sortOrder = kSortOrder}, {}, &GetTransform());
  // Just above the banner: clear of the top's counters and of "Tap to play"; it takes no taps.
  Image& strip = CreateImage(canvas.GetTransform(), "SaveWarningStrip",
                             {.anchorMin = {0, 0}, .anchorMax = {1, 0}, .pivot = {0.5f, 0}, .position = {0, 80}, .size = {0, 110}},
                             {.color = {0.78f, 0.16f, 0.2f, 0.92f}, .raycastTarget = false});
  Text& text = CreateText(strip.GetTransform(), "Text", {.anchorMin = {0, 0}, .anchorMax = {1, 1}, .size = {-60, -16}},
                          {.fontSize = 50, .color = {1, 1, 1, 1}, .bestFit = true, .minFontSize = 30});
  strip_ = &strip.GetObject();
  text_ = &text;
  strip.GetObject().SetActive(false);
}

void SaveWarning::OnUpdate() {
  const bool failing = !Platform::SaveHealth::ProgressSaved();
  if (failing == showing_) return;
  showing_ = failing;
  // The language may have changed since the strip was built.
  if (auto* text = text_.Get(); text && failing) text->SetText(Platform::Tr(Platform::TextId::ProgressNotSaved));
  if (auto* strip = strip_.Get()) strip->SetActive(failing);
}

}  // namespace SelvarinKit::Menu
