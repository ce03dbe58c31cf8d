// What the pages of the settings menu share: reading and writing values of the Common
// key, filling items, the page title and showing the page.
#pragma once

#include <cstddef>

#include "api/plugin_api.h"

namespace corvane {

void ReadCommonString(const char* name, char* buffer, size_t read_size, const char* default_text);
void ReadCommonInt(const char* name, int* value, int default_value);
void WriteCommonString(const char* name, const char* text);
void WriteCommonInt(const char* name, int value);

// Item contents: numbers as decimal text ("%1d" for the one-digit fields), texts, and
// the number an edited field holds (0 when it holds none).
void FillItemDigit(FarDialogItem* item, int value);
void FillItemNumber(FarDialogItem* item, int value);
void FillItemText(FarDialogItem* item, const char* text);
int ItemNumber(const FarDialogItem& item);
int ItemChecked(const FarDialogItem& item);

// Titles the page's frame (item 0) with message 111, ": " and the menu item's text in
// small letters, and shows the page centred. Gives the item that closed it.
int ShowSettingsPage(const char* item_text, FarDialogItem* items, int count, int width, int height);

}  // namespace corvane
