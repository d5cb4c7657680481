#pragma once
// The terms-of-service and privacy dialog on screen: a modal card with the two links and Accept;
// each link opens its text on a page of its own over the card.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/services/ConsentDialog.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Selectable.h"

namespace Platform {

class ConsentDialogCanvas final : public Component, public ConsentDialogView {
 public:
  /// Over the game and the banner; a running ad still draws above it.
  static constexpr int kSortOrder = 31000;

  explicit ConsentDialogCanvas(ConsentDialog& dialog) : dialog_(dialog) {}

  void Show(const std::string& termsUrl, const std::string& privacyUrl) override;
  void Hide() override;

  bool IsVisible() const;
  Ui::Canvas& DialogCanvas() { return *canvas_; }
  Ui::Button& TermsButton() { return *terms_; }
  Ui::Button& PrivacyButton() { return *privacy_; }
  Ui::Button& AcceptButton() { return *accept_; }
  /// The page of the privacy text (true) or of the terms is up.
  bool IsPageOpen(bool privacy) const;
  /// The page of the privacy text (true) or of the terms.
  Object& Page(bool privacy) { return privacy ? *privacyPage_ : *termsPage_; }

 protected:
  void OnCreate() override;
  void OnDestroy() override;

 private:
  void Build();

  Ref<ConsentDialog> dialog_;
  Ui::Canvas* canvas_ = nullptr;  // a child of this component's object: it goes with it
  Ui::Button* terms_ = nullptr;
  Ui::Button* privacy_ = nullptr;
  Ui::Button* accept_ = nullptr;
  Object* termsPage_ = nullptr;
  Object* privacyPage_ = nullptr;
};

}  // namespace Platform
