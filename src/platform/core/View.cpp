/*
 * Holds one shared view state, created with its defaults on first use.
 */
#include "platform/core/View.h"

namespace Platform {

ViewState& CurrentView() {
  static ViewState view;
  return view;
}

}  // namespace Platform
