// The tray item and the menus: created at launch, kept current with what runs, re-titled in a new language.
#include "shell/AppDelegate.h"

namespace lorvane {

void AppDelegate::createMenus() {}
void AppDelegate::updateStatusItem() {}
void AppDelegate::localizeMenus() {}

} // namespace lorvane
