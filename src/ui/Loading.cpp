/*
 * Switches the spinner's object on or off before firing the matching trigger, which is skipped
 * without an animator.
 */
#include "ui/Loading.h"

#include "platform/anim/Animator.h"
#include "platform/core/Object.h"

namespace SelvarinKit::Menu {

void Loading::Show() {
  GetObject().SetActive(true);
  if (auto* a = animator.Get()) a->SetTrigger("Start");
}

void Loading::Hide() {
  GetObject().SetActive(false);
  if (auto* a = animator.Get()) a->SetTrigger("Stop");
}

}  // namespace SelvarinKit::Menu
