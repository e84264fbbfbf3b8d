// The window menu: its items and which of them are enabled.
#pragma once

#include <string>

enum class MenuText { Save, Load, Settings, Quit, GameQuit, EndRecollection, BackToTitle, StandardSize, Maximise };

// The item's text in Shift-JIS ("セーブ", "ロード" ...).
const std::string& menuText(MenuText which);
// Platform id of the item, -1 when the menu does not hold it.
int menuItem(MenuText which);
// Builds the menu, with its items when withItems, and disables them by the game's state.
void buildWindowMenu(bool withItems);
// Enables and disables every item for the current state; kind 0 ordinary, 1 to 3 narrower.
void refreshWindowMenu(int kind);
// What the screen mode and the configuration screen owe the window menu and the timing after a
// switch, an opening or a closing: the menu built or refreshed, the refresh rate measured again.
void settleScreenRequests();
// Carries out the refresh a game screen asked for (game/menu_request.h); kind 4 also adds and
// enables "タイトルへ戻る" unless the menu is disabled.
void applyGameMenuRequest();
